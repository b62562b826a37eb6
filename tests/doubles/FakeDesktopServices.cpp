/*
 * Each dialog appends a Request with the arguments as they came in, then takes its result from the
 * paths the test queued. The filter index and check boxes are written back only after that, and
 * only when the path is not empty, so a cancelled dialog leaves the caller's values alone. The
 * dialog with two check boxes runs through the one with a single box and adds to its request, so
 * it too records just one.
 */
#include "tests/doubles/FakeDesktopServices.h"

#include <utility>

namespace velmora::test {

QString FakeFileDialogs::answer(int *filterIndex)
{
    // An empty entry is used up like a path: with "" and "/a" queued, the first dialog is
    // cancelled and the second returns "/a".
    const QString path = nextPaths.isEmpty() ? QString() : nextPaths.takeFirst();
    // Unlike a path, nextFilterIndex is not used up; it applies to later accepted dialogs until
    // the test changes it.
    if (!path.isEmpty() && filterIndex && nextFilterIndex > 0)
        *filterIndex = nextFilterIndex;
    return path;
}

QString FakeFileDialogs::getOpenFileName(const QString &title, const QString &dir, const QString &filter,
                                         int *filterIndex)
{
    requests.append({QStringLiteral("open"), title, dir, filter, filterIndex ? *filterIndex : 0, false, QString(), false,
                     QString(), false});
    return answer(filterIndex);
}

QString FakeFileDialogs::getSaveFileName(const QString &title, const QString &dir, const QString &filter,
                                         int *filterIndex, bool confirmOverwrite)
{
    requests.append({QStringLiteral("save"), title, dir, filter, filterIndex ? *filterIndex : 0, confirmOverwrite, QString(),
                     false, QString(), false});
    return answer(filterIndex);
}

QString FakeFileDialogs::getSaveFileNameWithOption(const QString &title, const QString &dir, const QString &filter,
                                                   int *filterIndex, bool confirmOverwrite,
                                                   const QString &optionCaption, bool *checked)
{
    requests.append({QStringLiteral("save"), title, dir, filter, filterIndex ? *filterIndex : 0, confirmOverwrite,
                     optionCaption, checked && *checked, QString(), false});
    const QString path = answer(filterIndex);
    // Reading the answer also clears it, so it serves one accepted dialog. A cancelled dialog, or
    // one without a check box, leaves it for the next.
    if (checked && !path.isEmpty() && nextOption)
        *checked = *std::exchange(nextOption, std::nullopt);
    return path;
}

QString FakeFileDialogs::getSaveFileNameWithOptions(const QString &title, const QString &dir, const QString &filter,
                                                    int *filterIndex, bool confirmOverwrite,
                                                    const QString &optionCaption, bool *checked,
                                                    const QString &secondCaption, bool *secondChecked)
{
    const QString path = getSaveFileNameWithOption(title, dir, filter, filterIndex, confirmOverwrite, optionCaption, checked);
    // The call above has just appended this dialog's request, so last() is the right one. The
    // second box must be recorded before the answer overwrites it.
    requests.last().secondCaption = secondCaption;
    requests.last().secondShownChecked = secondChecked && *secondChecked;
    if (secondChecked && !path.isEmpty() && nextSecondOption)
        *secondChecked = *std::exchange(nextSecondOption, std::nullopt);
    return path;
}

QString FakeFileDialogs::getExistingDirectory(const QString &title, const QString &dir)
{
    requests.append({QStringLiteral("folder"), title, dir, QString(), 0, false, QString(), false, QString(), false});
    return answer(nullptr);
}

} // namespace velmora::test
