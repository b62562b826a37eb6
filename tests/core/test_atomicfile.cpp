// Replacing files on a full or read-only disk, and the leftovers of a writer that was killed.
#include "core/AtomicFile.h"
#include "core/HeldFiles.h"
#include "core/IniFile.h"
#include "tests/doubles/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// The Volume key is here so that a test can write another section and then read 80 back, which
// shows that the rewrite kept what it did not touch.
const QByteArray kOld = "[Vocarn]\r\nVolume=80\r\n";

// A failed ASSERT leaves only this helper, not the test that called it, so the test runs on and
// later checks fail too.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Hidden is needed because temporary names such as .draft.txt.Zz0aa1.velmora-new begin with a dot,
// and without it a leftover would go unnoticed. The name filler is taken out so that the lists
// compare only the files under test.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

} // namespace

TEST(AtomicFile, AFullDiskReportsTheFailureAndKeepsTheOldFile)
{
    FullDisk disk;
    // The old file has to be written before fill(), since afterwards there is no room for it.
    const QString path = disk.file(QStringLiteral("setinfo.ini"));
    put(path, kOld);
    disk.fill();
    // Sizes that fit in a write buffer as well as larger ones: none may be taken for a success.
    for (const qsizetype size : {qsizetype(1), qsizetype(100), qsizetype(4000), qsizetype(16384)}) {
        SCOPED_TRACE(size);
        QString error;
        EXPECT_FALSE(AtomicFile::writeAll(path, QByteArray(size, 'n'), &error));
        // In the user's words: a full tmpfs, or the file size limit where we may not mount one.
        EXPECT_TRUE(error == QStringLiteral("磁盘已满") || error == QStringLiteral("文件太大")) << error.toStdString();
        // IniFile reports the same condition by throwing, where writeAll returns false and sets
        // the error text.
        EXPECT_THROW(IniFile(path).writeString(QStringLiteral("Memo"), QStringLiteral("Text"),
                                               QString(size, QLatin1Char('n'))),
                     IniWriteError);
        EXPECT_EQ(fileBytes(path), kOld);
        // A failed attempt must also clear away its temporary file, so the old file is the sole
        // entry after every size.
        EXPECT_EQ(entries(disk.path()), QStringList{QStringLiteral("setinfo.ini")});
    }
    // With room again the largest size goes through on the same path, and Volume still reads 80
    // from the section that was not written.
    disk.release();
    IniFile(path).writeString(QStringLiteral("Memo"), QStringLiteral("Text"), QString(16384, QLatin1Char('n')));
    EXPECT_EQ(IniFile(path).readString(QStringLiteral("Memo"), QStringLiteral("Text"), QString()).size(), 16384);
    EXPECT_EQ(IniFile(path).readInteger(QStringLiteral("Vocarn"), QStringLiteral("Volume"), 0), 80);
    EXPECT_EQ(entries(disk.path()), QStringList{QStringLiteral("setinfo.ini")});
}

TEST(AtomicFile, AReadOnlyDiskReportsTheFailureAndKeepsTheOldFile)
{
    FullDisk disk;
    const QString path = disk.file(QStringLiteral("doc.txt"));
    put(path, kOld);
    disk.makeReadOnly();
    QString error;
    EXPECT_FALSE(AtomicFile::writeAll(path, "new", &error));
    EXPECT_TRUE(error == QStringLiteral("磁盘是只读的") || error == QStringLiteral("权限不够")) << error.toStdString();
    // A name that does not exist yet must fail as well, and the listing below shows that neither
    // attempt left a file.
    EXPECT_FALSE(AtomicFile::writeAll(disk.file(QStringLiteral("new.txt")), "new", &error));
    EXPECT_EQ(fileBytes(path), kOld);
    EXPECT_EQ(entries(disk.path()), QStringList{QStringLiteral("doc.txt")});
}

TEST(AtomicFile, ReplacesTheTargetOfALinkAndKeepsThePermissions)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    put(real, kOld);
    // Owner read and write plus group read make 0400 + 0200 + 0040 = 0640, the mode expected again
    // after the replacement.
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));

    // Renaming a new file onto the link's own name would turn the link into a plain file and leave
    // real.ini old, so both are checked.
    ASSERT_TRUE(AtomicFile::writeAll(link, "replaced"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(real), QByteArray("replaced"));
    struct stat st {};
    // The mask 07777 drops the file type bits that stat puts in the same field.
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A folder under the name is never replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(AtomicFile::writeAll(dir.filePath(QStringLiteral("sub")), "x"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
}

TEST(AtomicFile, AStreamIsSeenOnlyOnceCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.wav"));
    put(path, kOld);
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("....body"));
        EXPECT_EQ(fileBytes(path), kOld); // the old file while the new one is written
        // Dropped without commit: the old file stays and the new one goes.
    }
    EXPECT_EQ(fileBytes(path), kOld);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.wav")});

    AtomicFile file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("....body"));
    ASSERT_TRUE(file.writeAt(0, "HEAD", 4));
    // The first write gives 8 bytes, writeAt covers the four dots, and this byte must land at the
    // end and not at offset 4, which gives "HEADbody!".
    ASSERT_TRUE(file.write("!"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(fileBytes(path), QByteArray("HEADbody!"));
    EXPECT_FALSE(file.write("late"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("out.wav")});
}

TEST(AtomicFile, LeftoversOfAKilledWriterAreRemovedAndNothingElse)
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    put(at("setinfo.ini"), kOld);
    put(at("setinfo.ini.Ab3xQ9"), "left by an earlier version");
    put(at("setinfo.ini.bak"), "the user's own copy");
    // "backup" has six characters just like "Ab3xQ9" above, so the length of the ending alone
    // cannot decide what is a leftover.
    put(at("setinfo.ini.backup"), "the user's own copy too");
    // This name has the ending but neither the leading dot nor the six-character part before it.
    put(at("notes.txt.velmora-new"), "not our naming");
    put(at(".draft.txt.Zz0aa1.velmora-new"), "dropped when its writer died");
    // The link has the shape of a temporary name but points to a real file: it must stay, and so
    // must its target.
    ASSERT_TRUE(QFile::link(at("setinfo.ini"), at(".link.ini.Qq1234.velmora-new")));

    // A writer still at work, in a process of its own that is then killed mid-write.
    const QByteArray killed = QFile::encodeName(at(".report.txt.K1ll3d.velmora-new"));
    // The child sends one byte through this pipe once it has called flock, so removeStale below
    // cannot run before that.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The descriptor stays open for as long as the child lives, and the lock goes with it when
        // the process is killed.
        const int fd = ::open(killed.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ::flock(fd, LOCK_EX);
        (void)::write(ready[1], "1", 1);
        // The child must not get past this loop, or it would run the rest of the test and delete
        // the shared folder through its copy of dir.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // This blocks until the child's byte comes. The parent has closed its own write end, so a
    // child that died early gives end of file here and not an endless wait.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    // A second live writer, this time in the calling process. Its name is checked to be a
    // temporary one, so it is not spared below merely for being unrecognised.
    AtomicFile ours(at("open.txt"));
    ASSERT_TRUE(ours.open());
    const QString oursName = QFileInfo(ours.temporaryPath()).fileName();
    EXPECT_TRUE(AtomicFile::isTemporaryName(oursName)) << oursName.toStdString();

    // The names are sorted because the order of the result is not part of the check. The files of
    // the two live writers must be missing from it.
    QStringList removed = AtomicFile::removeStale(dir.path());
    removed.sort();
    EXPECT_EQ(removed, (QStringList{QStringLiteral(".draft.txt.Zz0aa1.velmora-new"), QStringLiteral("setinfo.ini.Ab3xQ9")}));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has returned, so the child and its lock are gone, and the file that was spared a
    // moment ago now counts as stale.
    EXPECT_EQ(AtomicFile::removeStale(dir.path()), QStringList{QStringLiteral(".report.txt.K1ll3d.velmora-new")});

    QStringList left = entries(dir.path());
    left.sort();
    QStringList expected{QStringLiteral(".link.ini.Qq1234.velmora-new"), oursName, QStringLiteral("notes.txt.velmora-new"),
                         QStringLiteral("setinfo.ini"), QStringLiteral("setinfo.ini.bak"), QStringLiteral("setinfo.ini.backup")};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(fileBytes(at("setinfo.ini")), kOld); // the link was not followed
    // Neither cleanup may have disturbed our open file: it still takes data and can be committed.
    ASSERT_TRUE(ours.write("still writing"));
    EXPECT_TRUE(ours.commit());
}

TEST(AtomicFile, LongNamesAreReplacedAndLeaveNothingBeside)
{
    // Longer than the part of the name the new file keeps, so that the cut falls inside a
    // character: three-byte characters after zero or one ASCII letter, and four-byte ones.
    QTemporaryDir dir;
    const QString han = QStringLiteral("长");
    const QString far = QString::fromUtf8("\xF0\xA0\x80\x80"); // U+20000, two UTF-16 units
    const QString names[] = {han.repeated(70) + QStringLiteral(".txt"), QStringLiteral("a") + han.repeated(70) + QStringLiteral(".srt"),
                             han.repeated(83) + QStringLiteral(".lrc"), far.repeated(60) + QStringLiteral(".wav")};
    for (const QString &name : names) {
        SCOPED_TRACE(QFile::encodeName(name).size());
        const QString path = dir.filePath(name);
        put(path, "old");
        QString error;
        EXPECT_TRUE(AtomicFile::writeAll(path, "new bytes", &error)) << error.toStdString();
        EXPECT_EQ(fileBytes(path), QByteArray("new bytes"));

        // Written by another program that is given the new file's name, as the encoder is.
        AtomicFile stream(path);
        ASSERT_TRUE(stream.open());
        const QString temporary = stream.temporaryPath();
        EXPECT_TRUE(AtomicFile::isTemporaryName(QFileInfo(temporary).fileName()));
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(temporary)), temporary);
        {
            QFile other(temporary);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate)) << other.errorString().toStdString();
            other.write("from the encoder");
        }
        EXPECT_EQ(stream.temporarySize(), 16);
        EXPECT_TRUE(stream.commit()) << stream.errorString().toStdString();
        EXPECT_EQ(fileBytes(path), QByteArray("from the encoder"));

        // Dropped: nothing of it stays.
        AtomicFile dropped(path);
        ASSERT_TRUE(dropped.open());
        ASSERT_TRUE(dropped.write("never committed"));
        dropped.discard();
        EXPECT_EQ(entries(dir.path()), QStringList{name});
        QFile::remove(path);
    }
    // Past the system's limit of 255 bytes: refused in the user's words, nothing made.
    const QString tooLong = dir.filePath(han.repeated(84) + QStringLiteral(".txt"));
    QString error;
    EXPECT_FALSE(AtomicFile::writeAll(tooLong, "x", &error));
    EXPECT_EQ(error, QStringLiteral("文件名太长"));
    EXPECT_TRUE(entries(dir.path()).isEmpty()) << entries(dir.path()).join(u' ').toStdString();
}

TEST(HeldFiles, WhatNoProcessHoldsIsRemovedAndNothingElse)
{
    QTemporaryDir dir, outside;
    const auto at = [&](const char *name) { return dir.filePath(QString::fromUtf8(name)); };
    put(outside.filePath(QStringLiteral("precious")), "not ours to remove");
    // Held by this process, as a running export holds its pieces and its encoder's log.
    QString heldLog, heldFolder;
    const int log = createWorkFile(dir.path(), QStringLiteral("lame-"), QStringLiteral(".log"), &heldLog);
    const int folder = createWorkFolder(dir.path(), QStringLiteral("parallel-"), &heldFolder);
    ASSERT_GE(log, 0);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(QFileInfo(heldLog).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    put(heldFolder + QStringLiteral("/0.wav"), "a piece");
    // Left by killed ones: a log, a folder of pieces with a link out of it.
    put(at("lame-Ab12Cd.log"), "encoder output");
    ASSERT_TRUE(QDir().mkpath(at("parallel-Zz9Yy8")));
    put(at("parallel-Zz9Yy8/3.mp3"), "a piece");
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("precious")), at("parallel-Zz9Yy8/link")));
    // Not ours to judge: a link under our name, a name of another pattern.
    ASSERT_TRUE(QFile::link(outside.path(), at("parallel-link")));
    put(at("other.log"), "someone's");

    EXPECT_EQ(removeUnheldWorkFiles(dir.path(), QStringLiteral("parallel-")), QStringList{QStringLiteral("parallel-Zz9Yy8")});
    EXPECT_EQ(removeUnheldWorkFiles(dir.path(), QStringLiteral("lame-"), QStringLiteral(".log")),
              QStringList{QStringLiteral("lame-Ab12Cd.log")});
    EXPECT_EQ(fileBytes(outside.filePath(QStringLiteral("precious"))), QByteArray("not ours to remove"));
    EXPECT_TRUE(QFileInfo::exists(heldLog));
    EXPECT_TRUE(QFileInfo::exists(heldFolder + QStringLiteral("/0.wav")));
    EXPECT_TRUE(QFileInfo(at("parallel-link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(at("other.log")));

    // Once its maker lets go, it is a leftover too.
    ::close(log);
    ::close(folder);
    EXPECT_EQ(removeUnheldWorkFiles(dir.path(), QStringLiteral("lame-"), QStringLiteral(".log")), QStringList{QFileInfo(heldLog).fileName()});
    EXPECT_EQ(removeUnheldWorkFiles(dir.path(), QStringLiteral("parallel-")), QStringList{QFileInfo(heldFolder).fileName()});

    // A folder others may write in is no place for them.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    QString path;
    EXPECT_EQ(createWorkFile(dir.path(), QStringLiteral("lame-"), QStringLiteral(".log"), &path), -1);
    EXPECT_EQ(createWorkFolder(dir.path(), QStringLiteral("parallel-"), &path), -1);
}
