#pragma once
// Desktop services that logic code may ask for without depending on the widget toolkit: the common
// file and folder dialogs and opening a file or page with the desktop's default handler. The real
// implementations live with the windows (app/ui); tests use doubles that answer without a window.

#include <QString>
#include <QUrl>

namespace velmora {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // filter: Qt form, "文本文件(*.txt);;Word文件(*.doc)". filterIndex (may be null): on entry the
    // 1-based filter to preselect, on return the 1-based filter the user chose. An empty result
    // means the user cancelled.
    virtual QString getOpenFileName(const QString &title, const QString &dir, const QString &filter,
                                    int *filterIndex) = 0;
    // confirmOverwrite false: the dialog asks nothing about an existing file; the caller decides.
    virtual QString getSaveFileName(const QString &title, const QString &dir, const QString &filter,
                                    int *filterIndex, bool confirmOverwrite) = 0;
    virtual QString getExistingDirectory(const QString &title, const QString &dir) = 0;

    // A save dialog with one check box of the caller's below its fields: *checked is the box's
    // state as the dialog opens and, when a file was chosen, as the user left it.
    virtual QString getSaveFileNameWithOption(const QString &title, const QString &dir, const QString &filter,
                                              int *filterIndex, bool confirmOverwrite,
                                              const QString &optionCaption, bool *checked)
    {
        Q_UNUSED(optionCaption);
        Q_UNUSED(checked);
        return getSaveFileName(title, dir, filter, filterIndex, confirmOverwrite);
    }
    // The same with a second check box of the caller's under the first.
    virtual QString getSaveFileNameWithOptions(const QString &title, const QString &dir, const QString &filter,
                                               int *filterIndex, bool confirmOverwrite,
                                               const QString &optionCaption, bool *checked,
                                               const QString &secondCaption, bool *secondChecked)
    {
        Q_UNUSED(secondCaption);
        Q_UNUSED(secondChecked);
        return getSaveFileNameWithOption(title, dir, filter, filterIndex, confirmOverwrite, optionCaption, checked);
    }
};

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Hands the file or page to its default handler; false when none could take it.
    virtual bool openUrl(const QUrl &url) = 0;
    bool openFile(const QString &path) { return openUrl(QUrl::fromLocalFile(path)); }
};

} // namespace velmora
