#pragma once
// Makes sure that only one copy of the program runs for a user: a lock file named after the
// program in one fixed folder private to the user. The lock of a copy that died is taken over; the
// lock of a running copy never is, however old it is.

#include <QLockFile>
#include <QString>

#include <memory>

namespace velmora {

class SingleInstanceLock {
public:
    // The folder that holds the lock, with a trailing '/': XDG_RUNTIME_DIR when it names a folder
    // of this user's that nobody else may enter, otherwise "velmora-<uid>" in the temporary folder,
    // made private when missing. That one is never followed through a symbolic link and never used
    // when somebody else owns it: empty, with the reason in *error, when no private folder is to
    // be had (two copies must not each pick a folder of their own).
    static QString runtimeFolder(QString *error = nullptr);

    // folder empty: runtimeFolder().
    explicit SingleInstanceLock(const QString &name = QStringLiteral("Velmora"), const QString &folder = QString());
    ~SingleInstanceLock();

    // True when this process now holds the lock; false when another running copy does, or when
    // the lock cannot be kept at all (then error() says why).
    bool tryAcquire();
    bool isHeld() const;
    void release();
    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace velmora
