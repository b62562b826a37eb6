/*
 * Chooses a private folder, then guards a QLockFile in it. The constructor fixes the path but
 * takes no lock; tryAcquire() does that and may be called again. Without a usable folder m_lock
 * stays null, so tryAcquire() and isHeld() give false and error() keeps the reason.
 */
#include "app/desktop/SingleInstanceLock.h"

#include "core/FunctionUnit.h"
#include "core/SystemErrorText.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// 077 covers every group and other permission bit: mode 0700 leaves 0 and passes, 0755 leaves 055
// and is refused.
bool isPrivateFolder(const struct stat &st) { return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && !(st.st_mode & 077); }

// The folder itself, never what a link of that name points to; made when missing.
QString checkedUserFolder(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    // A folder that already exists is no error here; its owner and mode are checked below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = cannotCreateText(path, systemErrorText(errno));
        return QString();
    }
    // The checks and the mode change below go through this one descriptor, so they concern the
    // same folder even if the name is replaced meanwhile. O_NOFOLLOW makes a link fail here.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = errno == ELOOP || errno == ENOTDIR
            ? QStringLiteral("\"%1\"不是本用户自己的文件夹（是链接或文件）").arg(path)
            : QStringLiteral("无法打开\"%1\"：%2").arg(path, systemErrorText(errno));
        return QString();
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (!ok)
        *error = QStringLiteral("\"%1\"属于另一个用户").arg(path);
    else if ((st.st_mode & 077) && ::fchmod(fd, 0700) != 0) {
        *error = QStringLiteral("无法把\"%1\"设为私有：%2").arg(path, systemErrorText(errno));
        ok = false;
    }
    ::close(fd);
    return ok ? AddBackslash(path) : QString();
}

} // namespace

QString SingleInstanceLock::runtimeFolder(QString *error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    // lstat() does not follow a link, so a link fails the folder test and the temporary folder is
    // used instead.
    if (!runtime.isEmpty() && ::lstat(QFile::encodeName(runtime).constData(), &st) == 0 && isPrivateFolder(st))
        return AddBackslash(QDir(runtime).absolutePath());
    QString reason;
    const QString folder = checkedUserFolder(QDir::tempPath() + QStringLiteral("/velmora-%1").arg(::geteuid()), &reason);
    if (error)
        *error = reason;
    return folder;
}

SingleInstanceLock::SingleInstanceLock(const QString &name, const QString &folder)
{
    const QString where = folder.isEmpty() ? runtimeFolder(&m_error) : folder;
    if (where.isEmpty())
        return;
    m_path = AddBackslash(where) + name + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(m_path);
    // Age alone never makes the lock stale: a copy may run for weeks. Only a holder that is no
    // longer running gives its lock up.
    m_lock->setStaleLockTime(0);
}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::tryAcquire()
{
    if (!m_lock)
        return false;
    // A repeated call while the lock is held succeeds without trying to lock again.
    if (m_lock->isLocked())
        return true;
    if (m_lock->tryLock(0))
        return true;
    // LockFailedError means that another holder has the lock and sets no text; the other failures
    // fill m_error.
    if (m_lock->error() == QLockFile::PermissionError)
        m_error = cannotCreateText(m_path, systemErrorText(EACCES));
    else if (m_lock->error() != QLockFile::LockFailedError)
        m_error = cannotCreateText(m_path, QString());
    return false;
}

bool SingleInstanceLock::isHeld() const { return m_lock && m_lock->isLocked(); }

void SingleInstanceLock::release()
{
    if (m_lock)
        m_lock->unlock();
}

} // namespace velmora
