#pragma once
// Reading a file the program keeps for itself (the settings, the user's pronunciation list, the
// head of the database) without trusting what lies at its name: opened without waiting for a
// writer, taken only when it is a regular file, and read only up to a bound. A FIFO would block
// the open or the read for good, a device such as /dev/zero never end the read, and a huge file
// would fill the memory, all before the window could say a word.

#include <QByteArray>
#include <QString>

namespace velmora {

// Larger than any settings file or pronunciation list a person writes, small enough to read at once.
inline constexpr qint64 kOwnFileMaxBytes = 4 * 1024 * 1024;

struct RegularFileRead {
    enum class Status {
        Read,       // bytes holds the file (or its first bytes, see readRegularFileHead)
        Missing,    // nothing at that name
        NotRegular, // a FIFO, a device, a socket or a folder
        TooLarge,   // more than the bound
        Failed,     // the system refused the open or the read; error holds errno
    };
    Status status = Status::Failed;
    QByteArray bytes;
    int error = 0;      // errno of a failure
    qint64 limit = 0;   // the bound a file too large went over

    bool ok() const { return status == Status::Read; }
    // Why it was not read, in Chinese ("不是普通文件（而是管道、设备或套接字）", "文件太大（超过 4 MB）",
    // the system's reason); empty when it was read.
    QString reason() const;
};

// The whole file; a file larger than maxBytes is refused, not cut.
RegularFileRead readRegularFile(const QString &path, qint64 maxBytes = kOwnFileMaxBytes);
// At most the first count bytes of a regular file of any size.
RegularFileRead readRegularFileHead(const QString &path, qint64 count);

// What lies at path, following links, without opening it: true for a regular file and for
// nothing at all; false for a FIFO, a device, a socket or a folder.
bool isRegularFileOrMissing(const QString &path);

} // namespace velmora
