#pragma once
// The commands that fill and empty the main editor: New, Open (text files in any of the encodings
// the program reads, word-processor documents through the converter), opening from the history and
// deleting a history record. Save and Save as are DocumentFiles'; these commands use its current
// file name.

#include "documents/files/DialogFolders.h"
#include "documents/files/DocumentFiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace velmora {

class BackgroundWork;
class FileDialogs;
class HistoryStore;
class WordConverter;

// The editor as these commands fill it.
class DocumentEditor : public DocumentText {
public:
    virtual bool isModified() const = 0;
    // The whole text replaced, caret at the start. Marks the document modified like any change.
    virtual void setText(const QString &text) = 0;
};

struct OpenServices {
    DocumentFiles &files;
    DocumentEditor &editor;
    FileDialogs &dialogs;
    HistoryStore &history;
    WordConverter &converter;
    BackgroundWork &work;
    std::function<void()> requestStop;
    std::function<bool()> readingActive;
    std::function<void(const QString &)> showFileName; // status bar panel 2
};

class DocumentCommands {
public:
    static constexpr qint64 kDefaultLargeFile = 200LL * 1024 * 1024;
    // Open's filter; the Word entry takes every kind of document the converter reads, the last one
    // every file.
    static QString openFilter();

    explicit DocumentCommands(OpenServices services);
    ~DocumentCommands();

    // New (SB_new, N35).
    void N35Click();
    // Open (SB_open, N11). Like every opening of a file it returns while the file loads or
    // converts (the background work) and ends in the work's continuation; the commands are busy
    // until then.
    void SB_openClick();
    void N11Click() { SB_openClick(); }
    // Open without the dialog: a file given on the command line or handed over by a second start.
    // While another of these commands runs (one of its boxes is open, a file loads) the file
    // waits and is opened once that command has ended.
    void openFile(const QString &path);
    // Opening the selected history entry (double click, O1); nullopt: nothing selected.
    void openFromHistory(const std::optional<QString> &selected);
    // D2, after the entry left the list: removes the record of that name.
    void deleteHistoryRecord(const QString &fileName);
    // Opening a draft: text that is no file's replaces the editor's, after the save question;
    // the current file name stays, so Save still goes where it went.
    void openDraft(const QString &body);

    // A file larger than this asks before it is opened.
    void setLargeFileLimit(qint64 bytes) { m_largeFile = bytes; }
    // Where the open dialog starts and where the last folder is kept.
    void setDialogFolders(DialogFolders folders) { m_folders = std::move(folders); }
    // A command is under way: one of its boxes is open, or its file loads.
    bool isBusy() const { return m_busy; }

private:
    class BusyScope;
    // Shared by the steps still to come of one command; the last one gone ends the command.
    using Busy = std::shared_ptr<BusyScope>;
    Busy holdBusy();

    enum class Kind { Text, Word, Other };
    static Kind kindForOpen(const QString &path);
    static Kind kindForHistory(const QString &path);
    bool askAboutSize(const QString &path) const;
    void openAfterAsking(const std::function<QString()> &choose);
    void openChosen(const QString &path, Busy busy);
    // The save question before the text is replaced: false when the user wanted the text saved
    // and it was not (the dialog cancelled, an overwrite refused, the write failed).
    bool mayReplaceText();
    enum class Loaded { Done, Failed, Cancelled };
    // Loads path into the editor in the background work, which is empty when that failed and
    // unchanged when the user cancelled a conversion, then calls then, holding busy until it has
    // returned. Not called when the commands went away meanwhile.
    void load(const QString &path, Kind kind, Busy busy, std::function<void(Loaded)> then);
    Loaded loaded(const QString &path);
    void openedFromHistory(const QString &name);

    void openPendingLater();

    OpenServices m_services;
    qint64 m_largeFile = kDefaultLargeFile;
    DialogFolders m_folders;
    bool m_busy = false;
    // Held beyond a command's return by its continuation.
    std::weak_ptr<BusyScope> m_held;
    QStringList m_pending;
    // Context of the queued opening of pending files and of the continuations of the background
    // work: they go with the commands.
    std::unique_ptr<QObject> m_queue;
};

} // namespace velmora
