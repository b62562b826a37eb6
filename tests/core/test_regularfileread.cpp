// Reading the program's own small files without trusting what lies at their names.
#include "core/RegularFileRead.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace velmora;
using Status = RegularFileRead::Status;

namespace {

// Opening with WriteOnly truncates, so a second write to the same name leaves nothing of the
// first. The ASSERT macros return from this helper alone: a failed write marks the test failed,
// yet the caller goes on.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(RegularFileRead, OnlyARegularFileWithinTheBoundIsRead)
{
    test::ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("own.txt"));
    // Each case makes its own kind of object at one shared path, so it depends on the removal that
    // ends the previous turn. The bound is inclusive: 1000 bytes are read, 1001 are TooLarge.
    const struct Case {
        const char *what;
        std::function<void()> make;
        Status status;
        const char *reason;
    } cases[] = {
        {"regular", [&] { writeRaw(path, "abc"); }, Status::Read, ""},
        {"at the bound", [&] { writeRaw(path, QByteArray(1000, 'x')); }, Status::Read, ""},
        {"over the bound", [&] { writeRaw(path, QByteArray(1001, 'x')); }, Status::TooLarge, "文件太大（超过 1000 字节）"},
        {"empty", [&] { writeRaw(path, QByteArray()); }, Status::Read, ""},
        {"missing", [] {}, Status::Missing, "文件或文件夹不存在"},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }, Status::NotRegular,
         "不是普通文件（而是管道、设备或套接字）"},
        {"device", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }, Status::NotRegular,
         "不是普通文件（而是管道、设备或套接字）"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, Status::NotRegular, "这是一个文件夹"},
        {"link to a file", [&] {
             writeRaw(folder.file(QStringLiteral("target")), "abc");
             ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("target")), path));
         }, Status::Read, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const RegularFileRead read = readRegularFile(path, 1000);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.reason(), QString::fromUtf8(c.reason));
        // The expected bytes follow from the size: 3 means "abc", any other size that many 'x', so
        // the empty file expects none. QFileInfo follows links, so the link case sees its target's
        // 3 bytes.
        if (read.ok())
            EXPECT_EQ(read.bytes, QFileInfo(path).size() == 3 ? QByteArray("abc") : QByteArray(int(QFileInfo(path).size()), 'x'));
        else
            EXPECT_TRUE(read.bytes.isEmpty());
        // A folder needs rmdir, since QFile::remove does not take directories. isDir() follows
        // links, so the second test keeps a link to a folder on the remove() branch.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir().rmdir(path);
        else
            QFile::remove(path);
    }
    // A name whose folder is a file names nothing.
    writeRaw(folder.file(QStringLiteral("plain")), "x");
    EXPECT_EQ(readRegularFile(folder.file(QStringLiteral("plain/own.txt"))).status, Status::Missing);
    EXPECT_EQ(readRegularFile(QStringLiteral("/dev/zero")).status, Status::NotRegular);
    EXPECT_EQ(readRegularFile(QStringLiteral("/")).reason(), QStringLiteral("这是一个文件夹"));
}

TEST(RegularFileRead, TheBoundHoldsWhateverTheSizeSaidAndAHeadIsCut)
{
    // The kernel's files say 0 bytes and hold more.
    const RegularFileRead status = readRegularFile(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.ok()) << status.reason().toStdString();
    EXPECT_TRUE(status.bytes.contains("VmRSS")) << status.bytes.size();
    // The stated size of 0 is below 10, so TooLarge has to come from counting the bytes as they
    // are read.
    EXPECT_EQ(readRegularFile(QStringLiteral("/proc/self/status"), 10).status, Status::TooLarge);

    test::ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("big"));
    writeRaw(path, QByteArray(100'000, 'y'));
    // Here 16 is a cut and not a bound: a file of 100,000 bytes still reads as ok, with its first
    // 16 bytes, and a limit above the size returns the whole file.
    const RegularFileRead head = readRegularFileHead(path, 16);
    ASSERT_TRUE(head.ok());
    EXPECT_EQ(head.bytes, QByteArray(16, 'y'));
    EXPECT_EQ(readRegularFileHead(path, 200'000).bytes.size(), 100'000);
    EXPECT_EQ(readRegularFileHead(QStringLiteral("/dev/zero"), 16).status, Status::NotRegular);

    // A name with nothing at it passes like a regular file does; a device or a folder there fails.
    EXPECT_TRUE(isRegularFileOrMissing(path));
    EXPECT_TRUE(isRegularFileOrMissing(folder.file(QStringLiteral("none"))));
    EXPECT_FALSE(isRegularFileOrMissing(QStringLiteral("/dev/zero")));
    EXPECT_FALSE(isRegularFileOrMissing(folder.path()));
}
