#pragma once
// Replacing a file so that a crash, a full disk or a read-only disk leaves either the old file or
// the complete new one, never a truncated mix: the bytes go to a new file beside the old one, every
// write and the final sync are checked, and only then is the new file renamed over the old one.
// Every file the program replaces (settings, documents, sound exports) goes through here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

// Six random letters and digits, for the name of a new file that must not meet an existing one.
QByteArray randomNamePart();

class AtomicFile {
public:
    // The file to replace. A symbolic link is followed: its target is replaced, the link stays.
    explicit AtomicFile(const QString &path);
    // Drops the new file when commit() was not reached; the old one stays as it was.
    ~AtomicFile();

    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the new file beside the old one. False when the folder takes no new file or the old
    // file may not be written.
    bool open();
    // Unbuffered: a true result means the kernel has the bytes.
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes at an offset without moving the write position (for headers completed at the end).
    bool writeAt(qint64 offset, const char *data, qint64 size);
    // Syncs the new file to the disk and renames it over the old one. False, with the old file
    // kept, when any step up to the rename failed, or when an earlier write did. Another program
    // may have written the new file by its name (temporaryPath()): what is there then is synced.
    bool commit();
    // Syncs the new file to the disk and keeps it beside the old one: the step of commit() that
    // needs space and can fail on a full disk. False, with the new file dropped, as commit().
    bool sync();
    void discard();

    // Files that belong together (a sound and its subtitles): each is synced before any is renamed
    // over its old one, so that a full disk leaves every old file as it was. nullptr when all took
    // their places; else the file that failed (its errorString() says why), and every one not yet
    // renamed is dropped.
    static AtomicFile *commitAll(const QList<AtomicFile *> &files);

    bool isOpen() const { return m_fd >= 0; }
    bool failed() const { return !m_error.isEmpty(); }
    // Why the last step failed, in words for the user ("磁盘已满", "权限不够", ...).
    QString errorString() const { return m_error; }
    QString targetPath() const { return m_target; }
    QString temporaryPath() const { return m_temporary; }
    // The size of what is at temporaryPath() now; -1 when nothing is.
    qint64 temporarySize() const;

    // The whole cycle for bytes already in memory. On failure the old file is untouched and
    // *error (when given) says why.
    static bool writeAll(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // Whether a file name is one of our new files (".name.XXXXXX.velmora-new"), or the temporary
    // that earlier versions left beside the settings file ("setinfo.ini.XXXXXX").
    static bool isTemporaryName(const QString &fileName);
    // Removes, in one folder (not below it), the new files of ours that no running writer holds
    // any more: left behind by a program that was killed or lost its power mid-write. Returns the
    // names removed.
    static QStringList removeStale(const QString &folder);

private:
    bool fail(const QString &step, int error);

    QString m_target;
    QString m_temporary;
    QByteArray m_native; // m_temporary as the system has it: what our own calls use
    int m_fd = -1;
    QString m_error;
};

} // namespace velmora
