/*
 * Makes writes fail on demand, by one of two routes. The constructor settles the route in
 * m_mounted, and the other methods branch on it. What fill() changes, release() undoes, and
 * m_filled lets a repeated call of either return at once.
 */
#include "tests/doubles/FullDisk.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace velmora::test {

FullDisk::FullDisk()
{
    // Mounting needs root; when it fails, m_mounted stays false and the process limit is used
    // instead.
    if (::geteuid() == 0 && m_dir.isValid()) {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                            MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
    }
}

FullDisk::~FullDisk()
{
    // The folder must be writable and unmounted before m_dir, destroyed after this body, removes
    // it.
    release();
    if (m_readOnly && !m_mounted)
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

QString FullDisk::path() const { return m_dir.path() + QLatin1Char('/'); }

void FullDisk::fill()
{
    if (m_filled)
        return;
    m_filled = true;
    if (m_mounted) {
        const int fd = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(512, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        ::close(fd);
        return;
    }
    getrlimit(RLIMIT_FSIZE, &m_oldLimit);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write return an error.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = m_oldLimit;
    // Only the soft limit drops, since an unprivileged process could not raise a lowered hard
    // limit again.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
}

void FullDisk::release()
{
    if (!m_filled)
        return;
    m_filled = false;
    if (m_mounted) {
        QFile::remove(file(QStringLiteral("filler")));
        return;
    }
    // Limit first, so that no write meets it with the old handler back.
    setrlimit(RLIMIT_FSIZE, &m_oldLimit);
    std::signal(SIGXFSZ, m_oldHandler);
}

void FullDisk::makeReadOnly()
{
    m_readOnly = true;
    if (m_mounted) {
        ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k,mode=0700");
        return;
    }
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace velmora::test
