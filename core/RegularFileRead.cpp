/*
 * Reads a file through one descriptor: it is opened without waiting, checked with fstat, then read
 * up to a bound. Checking the descriptor rather than the name means that what was judged is what
 * is read. Both public readers share readBounded and differ in whether going past the bound is an
 * error or simply the end. Every outcome comes back as a status, which reason() turns into text.
 */
#include "core/RegularFileRead.h"

#include "core/SystemErrorText.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

RegularFileRead failed(RegularFileRead::Status status, int error = 0)
{
    RegularFileRead r;
    r.status = status;
    r.error = error;
    return r;
}

// count < 0: the whole file, refused when it holds more than limit bytes.
RegularFileRead readBounded(const QString &path, qint64 limit, bool headOnly)
{
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer; O_NOCTTY: a
    // terminal at that name does not become ours.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means that a part of the path before the last is not a folder, so nothing can
        // lie at the name either.
        return failed(error == ENOENT || error == ENOTDIR ? RegularFileRead::Status::Missing : RegularFileRead::Status::Failed, error);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may change errno, so it is saved first.
        const int error = errno;
        ::close(fd);
        return failed(RegularFileRead::Status::Failed, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(RegularFileRead::Status::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : 0);
    }
    if (!headOnly && st.st_size > limit) {
        ::close(fd);
        RegularFileRead r = failed(RegularFileRead::Status::TooLarge);
        r.limit = limit;
        return r;
    }

    // The size is only a hint: the file may grow while it is read, and files of the kernel's own
    // (/proc) say 0. The bound holds whatever the size said.
    RegularFileRead r;
    // For a whole file one byte more than the limit is wanted: getting it proves the file too
    // large, while a file of exactly the limit still passes.
    const qint64 want = headOnly ? limit : limit + 1;
    // The extra byte leaves room for the read that reports the end: a 100-byte file gets 101
    // bytes, and the second read returns 0 without the buffer growing.
    r.bytes.resize(qsizetype(std::min<qint64>(want, std::max<qint64>(st.st_size, 0) + 1)));
    qint64 have = 0;
    while (have < want) {
        // A file that says size 0 starts with 1 byte, then grows to 1 * 2 + 4096 = 4098, and so on
        // up to want.
        if (have == r.bytes.size())
            r.bytes.resize(qsizetype(std::min<qint64>(want, r.bytes.size() * 2 + 4096)));
        const ssize_t n = ::read(fd, r.bytes.data() + have, size_t(r.bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failed(RegularFileRead::Status::Failed, error);
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (!headOnly && have > limit) {
        RegularFileRead tooLarge = failed(RegularFileRead::Status::TooLarge);
        tooLarge.limit = limit;
        return tooLarge;
    }
    // Drops the unused tail, so that bytes holds just what was read.
    r.bytes.resize(qsizetype(have));
    r.status = RegularFileRead::Status::Read;
    return r;
}

} // namespace

QString RegularFileRead::reason() const
{
    switch (status) {
    case Status::Read:
        return QString();
    case Status::Missing:
        return systemErrorText(ENOENT);
    case Status::NotRegular:
        if (error == EISDIR)
            return systemErrorText(EISDIR);
        return QStringLiteral("不是普通文件（而是管道、设备或套接字）");
    case Status::TooLarge:
        // Whole megabytes are shown as such: 4194304 gives 4 MB, while 1572864 is not a multiple
        // of 1048576 and is shown in bytes.
        if (limit >= 1024 * 1024 && limit % (1024 * 1024) == 0)
            return QStringLiteral("文件太大（超过 %1 MB）").arg(limit / (1024 * 1024));
        return QStringLiteral("文件太大（超过 %1 字节）").arg(limit);
    case Status::Failed:
        break;
    }
    return systemErrorText(error);
}

RegularFileRead readRegularFile(const QString &path, qint64 maxBytes) { return readBounded(path, maxBytes, false); }

RegularFileRead readRegularFileHead(const QString &path, qint64 count) { return readBounded(path, count, true); }

bool isRegularFileOrMissing(const QString &path)
{
    struct stat st {};
    // stat follows links, so a link whose target does not exist counts as missing.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return S_ISREG(st.st_mode);
}

} // namespace velmora
