/*
 * Keeps two plain string lists, each with its own selected index, in place of the window's voice
 * lists. Each override calls touch() first, so calls from a foreign thread are counted. Moving one
 * selection leaves the other alone.
 */
#include "tests/doubles/FakeVoiceSelection.h"

#include <QThread>

namespace velmora::test {

FakeVoiceSelection::FakeVoiceSelection()
    : FakeVoiceSelection({QStringLiteral("男声 国语 - Chinese (Mandarin, latin as Pinyin)"),
                          QStringLiteral("男声 粤语 - Chinese (Cantonese)"), QStringLiteral("English (America)")},
                         {QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("Chinese (Cantonese)"),
                          QStringLiteral("English (America)")})
{
}

FakeVoiceSelection::FakeVoiceSelection(QStringList shownList, QStringList rawList, int selected)
    : shown(std::move(shownList))
    , raw(std::move(rawList))
    , shownSelected(selected)
    , rawSelected(selected)
    , m_owner(QThread::currentThread())
{
}

void FakeVoiceSelection::touch() const
{
    // The constructing thread is the owner; a foreign call is only counted and still gets its
    // answer.
    if (QThread::currentThread() != m_owner)
        ++m_offThread;
}

int FakeVoiceSelection::shownIndex() const
{
    touch();
    return shownSelected;
}

QString FakeVoiceSelection::shownText() const
{
    touch();
    return shown.value(shownSelected);
}

int FakeVoiceSelection::rawCount() const
{
    touch();
    return int(raw.size());
}

QString FakeVoiceSelection::rawEntry(int index) const
{
    touch();
    return raw.value(index);
}

int FakeVoiceSelection::rawIndex() const
{
    touch();
    return rawSelected;
}

void FakeVoiceSelection::selectRaw(int index)
{
    touch();
    rawSelections.append(index);
    // The request is logged above even when refused: with three entries, 3 leaves rawSelected as
    // it was, while -1 clears the choice.
    if (index >= -1 && index < raw.size())
        rawSelected = index;
}

} // namespace velmora::test
