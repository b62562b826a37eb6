#pragma once
// File dialogs and a default-handler opener that answer without a window and record the calls.

#include "core/DesktopServices.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace velmora::test {

class FakeFileDialogs final : public FileDialogs {
public:
    struct Request {
        QString kind; // "open", "save", "folder"
        QString title;
        QString dir;
        QString filter;
        int filterIndex = 0; // as passed in
        bool confirmOverwrite = false;
        QString optionCaption; // of a save dialog's check box
        bool optionShownChecked = false;
        QString secondCaption; // of its second check box
        bool secondShownChecked = false;
    };

    QString getOpenFileName(const QString &title, const QString &dir, const QString &filter,
                            int *filterIndex) override;
    QString getSaveFileName(const QString &title, const QString &dir, const QString &filter,
                            int *filterIndex, bool confirmOverwrite) override;
    QString getExistingDirectory(const QString &title, const QString &dir) override;
    QString getSaveFileNameWithOption(const QString &title, const QString &dir, const QString &filter,
                                      int *filterIndex, bool confirmOverwrite, const QString &optionCaption,
                                      bool *checked) override;
    QString getSaveFileNameWithOptions(const QString &title, const QString &dir, const QString &filter,
                                       int *filterIndex, bool confirmOverwrite, const QString &optionCaption,
                                       bool *checked, const QString &secondCaption, bool *secondChecked) override;

    // Answers of the next dialogs, in order: a path, or empty for Cancel (also when none is left).
    QList<QString> nextPaths;
    // The 1-based filter the "user" picks (0: leave the caller's).
    int nextFilterIndex = 0;
    // How the "user" leaves the next save dialog's check box (unset: as it was shown).
    std::optional<bool> nextOption;
    std::optional<bool> nextSecondOption; // the same for its second box
    QList<Request> requests;

private:
    QString answer(int *filterIndex);
};

class FakeDesktopOpener final : public DesktopOpener {
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
};

} // namespace velmora::test
