#pragma once
// The document's file: the current file name, shared by the whole program, and the commands that
// store the editor's text (Save, Save as).

#include "documents/files/DialogFolders.h"
#include "documents/files/TextDecoding.h"
#include "documents/files/TextFile.h"

#include <QString>

#include <functional>

namespace velmora {

class FileDialogs;

// The main editor as the file commands see it.
class DocumentText {
public:
    virtual ~DocumentText() = default;
    // The whole text exactly as the editor holds it, '\n' between lines.
    virtual QString text() const = 0;
    virtual void setModified(bool modified) = 0;
};

struct DocumentServices {
    DocumentText &editor;
    FileDialogs &dialogs;
    std::function<void()> requestStop; // tells a running reading to stop
};

// Only a ".txt" name, in any letter case, may be written over by Save; any other document keeps
// its own file out of reach of the plain text.
bool isSaveTarget(const QString &fileName);

class DocumentFiles {
public:
    explicit DocumentFiles(DocumentServices services);

    // Empty while the document is untitled.
    QString currentFileName() const { return m_fileName; }
    // The editor now holds the text of fileName, read in encoding.
    void setCurrentFileName(const QString &fileName, const FileEncoding &encoding = TextFileEncoding::Gb18030);
    // The editor now holds decoded, read from fileName. When some of its bytes could not be read,
    // Save gives the file back as it was while the text is unchanged, and asks before it writes
    // the replacement characters over the file.
    void setLoadedFile(const QString &fileName, const DecodedText &decoded);
    // fileName becomes the current file name although its text was never put into the editor (the
    // first run names the sample file this way): Save asks for a file rather than overwrite it.
    void setNameOfUnloadedFile(const QString &fileName);
    const FileEncoding &encoding() const { return m_encoding; }
    // How the document's file breaks its lines; Save keeps it (CR LF for a new document).
    LineBreak lineBreak() const { return m_lineBreak; }
    // Whether Save writes to the current file name without asking.
    bool hasSaveTarget() const { return m_textIsFromFile && isSaveTarget(m_fileName); }

    // Bytes of the current file that its text could not hold (0 once written over).
    qsizetype unreadableBytes() const { return m_unreadable; }

    // Save. A file that cannot be written throws FileWriteError and leaves the modified flag set;
    // cancelling the dialog or refusing to overwrite saves nothing and is no error. A text that its
    // legacy character set (Big5 ...) cannot hold is written as UTF-8 only when the user agrees. True when the
    // text was written (the exit command keeps the program open otherwise).
    bool SB_saveClick();
    bool N12Click() { return SB_saveClick(); }
    // Save as: to exactly the chosen name; an existing file is replaced only when the user agrees.
    void N21Click();

    // Where the save dialog starts and where the last folder is kept.
    void setDialogFolders(DialogFolders folders) { m_folders = std::move(folders); }

private:
    QString askForFile() const;
    bool saveOverUnreadable();
    void forgetUnreadable();
    // False when nothing was written (the user kept the text from an encoding that loses part of it).
    bool write(const QString &path);

    DocumentServices m_services;
    QString m_fileName;
    FileEncoding m_encoding = TextFileEncoding::Gb18030;
    LineBreak m_lineBreak = LineBreak::CrLf;
    bool m_textIsFromFile = false;
    DialogFolders m_folders;
    // The file's bytes and a digest of the text read from them, while some bytes were unreadable.
    qsizetype m_unreadable = 0;
    QByteArray m_original;
    QByteArray m_loadedDigest;
};

} // namespace velmora
