#pragma once
// Makes sure that only one copy of the program runs for a user: a lock file named after the
// program in the user's runtime folder. The lock of a copy that died is taken over; the lock of a
// running copy never is, however old it is.

#include <QLockFile>
#include <QString>

#include <memory>

namespace velmora {

class SingleInstanceLock {
public:
    // The folder that holds the lock: XDG_RUNTIME_DIR when it names a usable folder, otherwise the
    // user's private temporary folder.
    static QString runtimeFolder();

    explicit SingleInstanceLock(const QString &name = QStringLiteral("Velmora"),
                                const QString &folder = runtimeFolder());
    ~SingleInstanceLock();

    // True when this process now holds the lock; false when another running copy does.
    bool tryAcquire();
    bool isHeld() const;
    void release();
    QString path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace velmora
