/*
 * Makes uniquely named work files and folders and holds each through an exclusive flock on the
 * returned descriptor; the kernel drops that lock when the descriptor is closed or its process
 * ends. The clean-up uses the same lock as its test: an entry it can lock has no living holder and
 * is deleted. Both sides lock first and then act, which lets a maker and a clean-up run at the
 * same time.
 */
#include "core/HeldFiles.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kAttempts = 100;


int openNoFollow(const QByteArray &path, bool folder)
{
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the name in the meantime.
    // O_CLOEXEC keeps a program started later from inheriting the descriptor, and with it the
    // lock.
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
}

// Nobody but us may make or replace an entry in it.
bool isPrivateFolder(const QByteArray &folder)
{
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0)
        return false;
    // lstat has succeeded here, so errno is set by hand for the callers that report through it.
    // Mode 0750 passes; 0770 is refused for the group's write bit.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        errno = EACCES;
        return false;
    }
    return true;
}

// Locks fd for its maker's life. Another export's clean-up may have found the entry in the moment
// before the lock and removed it as a leftover: then what is held is no longer at the name.
bool hold(int fd, const QByteArray &path)
{
    struct stat held {}, there {};
    // The lock must come before the comparison: once it is held, a clean-up can no longer take the
    // entry, so a match stays true.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::lstat(path.constData(), &there) != 0)
        return false;
    return held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

QByteArray entryPath(const QString &folder, const QString &prefix, const QString &suffix)
{
    return QFile::encodeName(QDir(folder).filePath(prefix)) + randomNamePart() + QFile::encodeName(suffix);
}

} // namespace

int createWorkFile(const QString &folder, const QString &prefix, const QString &suffix, QString *path)
{
    if (!isPrivateFolder(QFile::encodeName(folder)))
        return -1;
    // A name already taken and an entry lost to a clean-up each cost one attempt; any other
    // failure to create ends the loop with its own errno.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray candidate = entryPath(folder, prefix, suffix);
        const int fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (hold(fd, candidate)) {
            *path = QFile::decodeName(candidate);
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

int createWorkFolder(const QString &folder, const QString &prefix, QString *path)
{
    if (!isPrivateFolder(QFile::encodeName(folder)))
        return -1;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray candidate = entryPath(folder, prefix, QString());
        if (::mkdir(candidate.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        const int fd = openNoFollow(candidate, true);
        if (fd >= 0 && hold(fd, candidate)) {
            *path = QFile::decodeName(candidate);
            return fd;
        }
        // rmdir takes only an empty folder, so one that has gained content meanwhile stays.
        if (fd >= 0)
            ::close(fd);
        ::rmdir(candidate.constData());
    }
    errno = EEXIST;
    return -1;
}

QStringList removeUnheldWorkFiles(const QString &folder, const QString &prefix, const QString &suffix)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // Something must stand between prefix and suffix: with "ab" and "bc", the name "abc"
        // matches both ends but has 3 characters, not more than 4, and is skipped.
        if (!name.startsWith(prefix) || !name.endsWith(suffix) || name.size() <= prefix.size() + suffix.size())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode))
            continue;
        const int fd = openNoFollow(path, isFolder);
        if (fd < 0)
            continue;
        // The owner and type were judged by name before the open; equal device and inode show that
        // the descriptor is that same entry.
        struct stat opened {};
        // A free lock: its maker has ended.
        if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // removeRecursively removes a link inside, never what it points to.
            const bool gone = isFolder ? QDir(dir.filePath(name)).removeRecursively() : ::unlink(path.constData()) == 0;
            if (gone)
                removed << name;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace velmora
