#include "core/GbkText.h"
#include "core/IniFile.h"
#include "core/RegularFileRead.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace velmora;

namespace {

// Expected bytes are built with the same encoder the file uses, which turns a line feed into CR
// LF.
QByteArray gbk(const QString &s) { return GbkText::encode(s); }

// The ASSERT macros need a function returning void, and they leave only this helper: a test goes
// on after a failed write, already marked as failed.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file, so tests that care
// about the difference use QFile::exists.
QByteArray readRaw(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built in the order they stand: the folder has to exist before path is derived from
// it, and ini needs path.
class IniFileTest : public ::testing::Test {
protected:
    test::ProgramFolder folder;
    QString path = folder.file(QStringLiteral("setinfo.ini"));
    IniFile ini{path};
    QString s(const char *text) { return QString::fromUtf8(text); }
};

} // namespace

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString(s("Memo"), s("fontname"), s("dflt")), s("dflt"));
    EXPECT_EQ(ini.readInteger(s("Vocarn"), s("Volume"), 120), 120);
    EXPECT_TRUE(ini.readBool(s("System"), s("Showgrid"), true));
    EXPECT_FALSE(QFile::exists(path)); // reading never creates the file

    writeRaw(path, "[Memo]\r\nfontname=\r\nother=1\r\n");
    EXPECT_EQ(ini.readString(s("Memo"), s("fontname"), s("dflt")), QString()); // present but empty
    EXPECT_EQ(ini.readString(s("Memo"), s("fontsize"), s("dflt")), s("dflt"));
    EXPECT_EQ(ini.readString(s("Vocarn"), s("other"), s("dflt")), s("dflt"));
}

TEST_F(IniFileTest, NamesIgnoreLetterCase)
{
    // The third line also has blanks before the name and around the equals sign; they belong to
    // neither name nor value, so the read gives 7.
    writeRaw(path, "[SyStem]\r\nPROMPT_TONE=0\r\n  readTimes = 7 \r\n");
    EXPECT_FALSE(ini.readBool(s("System"), s("Prompt_tone"), true));
    EXPECT_EQ(ini.readInteger(s("SYSTEM"), s("Readtimes"), 2), 7);

    ini.writeBool(s("system"), s("prompt_tone"), true);
    EXPECT_TRUE(ini.readBool(s("System"), s("Prompt_tone"), false));
    // The existing line was rewritten, not a second key added.
    EXPECT_EQ(readRaw(path), QByteArray("[SyStem]\r\nPROMPT_TONE=1\r\n  readTimes = 7 \r\n"));
}

TEST_F(IniFileTest, ChineseNamesAreComparedByCharacterNotByTrailByte)
{
    // 丄 is 81 41 and 乤 is 81 61 in GBK: their trail bytes are 'A' and 'a'. 乚 (81 5D) ends in ']'.
    writeRaw(path, gbk(s("[丄]\n键=1\n[乤]\n键=2\n[乚节]\n键=3\n")));
    // Folding case byte by byte would turn 81 61 into 81 41 and make the first two sections one,
    // giving 1 for both. Looking for the byte 5D would end the third header inside its first
    // character.
    EXPECT_EQ(ini.readInteger(s("丄"), s("键"), 0), 1);
    EXPECT_EQ(ini.readInteger(s("乤"), s("键"), 0), 2);
    EXPECT_EQ(ini.readInteger(s("乚节"), s("键"), 0), 3);
    // Letters beyond ASCII still fold.
    writeRaw(path, gbk(s("[ΑΒΓ]\nＫＥＹ=9\n")));
    EXPECT_EQ(ini.readInteger(s("αβγ"), s("ｋｅｙ"), 0), 9);
}

TEST_F(IniFileTest, IntegerRule)
{
    // Hexadecimal fills 32 bits and wraps, so $FF000000 is accepted as -16777216, while decimal
    // must fit a signed int: 2147483648 is one too many and gives the default. A sign may come
    // before the dollar, but no blank may follow it.
    struct Case {
        const char *text;
        int expected; // -777: the default
    } cases[] = {
        {"0", 0},           {"42", 42},           {"-42", -42},       {"+5", 5},
        {" 17 ", 17},       {"$FF", 255},         {"0x1f", 31},       {"0X10", 16},
        {"$0000A5FF", 0xA5FF}, {"$FF000000", int(0xFF000000u)}, {"-$10", -16},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", -777}, {"$100000000", -777}, {"", -777},  {"yes", -777},
        {"12abc", -777},    {"1.5", -777},        {"$", -777},        {"0x", -777},
        {"- 1", -777},      {"٣", -777}, // an Arabic-Indic digit is not a decimal digit here
    };
    // The same text goes through the parser alone and then through a file, so both routes must
    // agree on blanks, empty values and refusals.
    for (const auto &c : cases) {
        EXPECT_EQ(IniFile::parseInteger(QString::fromUtf8(c.text)).value_or(-777), c.expected) << c.text;
        writeRaw(path, QByteArray("[S]\r\nk=") + GbkText::encode(QString::fromUtf8(c.text)) + "\r\n");
        EXPECT_EQ(ini.readInteger(s("S"), s("k"), -777), c.expected) << c.text;
    }
}

TEST_F(IniFileTest, BooleanIsAnIntegerNotZero)
{
    // Text that is no integer, "true" included, leaves the default standing, so the two columns
    // differ exactly for those rows.
    struct Case {
        const char *text;
        bool whenDefaultTrue, whenDefaultFalse;
    } cases[] = {
        {"1", true, true}, {"0", false, false}, {"2", true, true}, {"-1", true, true},
        {"yes", true, false}, {"true", true, false}, {"", true, false},
    };
    for (const auto &c : cases) {
        writeRaw(path, QByteArray("[System]\r\nF5=") + c.text + "\r\n");
        EXPECT_EQ(ini.readBool(s("System"), s("F5"), true), c.whenDefaultTrue) << c.text;
        EXPECT_EQ(ini.readBool(s("System"), s("F5"), false), c.whenDefaultFalse) << c.text;
    }
}

TEST_F(IniFileTest, WritesCreateTheFileAndLeaveTheRestAsItWas)
{
    ini.writeString(s("Memo"), s("memocolor"), s("clTeal"));
    EXPECT_EQ(readRaw(path), QByteArray("[Memo]\r\nmemocolor=clTeal\r\n"));

    // Other lines, comments, blank lines and odd line ends survive byte for byte; a new key goes
    // to the end of its own section, a new section to the end of the file.
    const QByteArray before = "; note\n[Memo]\nfontsize=12\n\n[System]\rF5=1\r[Tail]\nx=1";
    // Three kinds of line end on purpose: LF in Memo, a lone CR in System and none after the last
    // line. The parser must find the sections across all of them.
    writeRaw(path, before);
    ini.writeInteger(s("Memo"), s("fontsize"), 14);
    ini.writeString(s("Memo"), s("fontname"), s("宋体"));
    ini.writeBool(s("Tail"), s("y"), false);
    ini.writeInteger(s("Vocarn"), s("Rate"), -3);
    // fontsize changes in place and keeps its LF. fontname goes in after the last key of Memo,
    // before the blank line, and ends in CR LF like other new lines. The unfinished x=1 first gets
    // a line end so that y=0 does not run into it.
    EXPECT_EQ(readRaw(path),
              QByteArray("; note\n[Memo]\nfontsize=14\n") + gbk(s("fontname=宋体")) + "\r\n"
                  + "\n[System]\rF5=1\r[Tail]\nx=1\r\ny=0\r\n[Vocarn]\r\nRate=-3\r\n");
    EXPECT_EQ(ini.readString(s("Memo"), s("fontname"), QString()), s("宋体"));
    EXPECT_TRUE(ini.readBool(s("System"), s("F5"), false));
    EXPECT_EQ(ini.readInteger(s("Vocarn"), s("Rate"), 0), -3);
}

TEST_F(IniFileTest, ValuesAreGb18030AndKeepTheirText)
{
    // Holds a four-byte character, a second equals sign and brackets: only the first equals sign
    // on the line separates name from value.
    const QString value = s("女声 国语 - VW Lily 𠀀 = [x]");
    ini.writeString(s("character"), s("reader1"), value);
    EXPECT_TRUE(readRaw(path).contains(gbk(value)));
    EXPECT_EQ(ini.readString(s("character"), s("reader1"), QString()), value);
}

TEST_F(IniFileTest, AValueCannotStartNewLinesInTheFile)
{
    // CR and LF each become one blank, so a CR LF pair leaves two. Copied as they are, they would
    // open a real Vocarn section and the next read would give 0 instead of 120.
    ini.writeString(s("System"), s("Mp3bj"), s("/music\r\n[Vocarn]\r\nVolume=0"));
    EXPECT_EQ(ini.readInteger(s("Vocarn"), s("Volume"), 120), 120);
    EXPECT_EQ(ini.readString(s("System"), s("Mp3bj"), QString()), s("/music  [Vocarn]  Volume=0"));
}

TEST_F(IniFileTest, WritesReplaceTheFileAtomically)
{
    writeRaw(path, "[A]\r\nk=old\r\n");
    // Opened before the write and read after it. On Linux an open handle stays with the old inode
    // when another file is renamed over its name.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ini.writeString(s("A"), s("k"), s("new"));
    // The old file was not rewritten in place: a reader that had it open still sees all of it.
    EXPECT_EQ(reader.readAll(), QByteArray("[A]\r\nk=old\r\n"));
    EXPECT_EQ(ini.readString(s("A"), s("k"), QString()), s("new"));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{s("setinfo.ini")});
}

TEST_F(IniFileTest, AValueWrittenAgainLeavesTheFileButAFileThatCannotBeReplacedIsStillReported)
{
    const QByteArray text("[A]\r\nk=same\r\nother=1\r\n");
    writeRaw(path, text);
    // The inode number tells a replaced file from an untouched one even when the bytes are equal;
    // 0 stands for a failed stat.
    const auto inode = [](const QString &p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t before = inode(path);
    // The key differs from the stored one in case only, so this also shows that the comparison
    // finds the existing line and keeps its spelling.
    ini.writeString(s("A"), s("K"), s("same"));
    EXPECT_EQ(inode(path), before) << "the file was replaced";
    EXPECT_EQ(readRaw(path), text);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{s("setinfo.ini")});

    // Where a replacement would fail, the unchanged value fails the same way.
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "read-only disk");
        test::FullDisk disk;
        const QString onDisk = disk.file(s("setinfo.ini"));
        // The file has to be in place before the disk is filled or made read-only, as this write
        // itself must succeed.
        writeRaw(onDisk, text);
        if (full)
            disk.fill();
        else
            disk.makeReadOnly();
        // Skipping the write because the value is equal would hide from the caller that the
        // settings can no longer be saved.
        EXPECT_THROW(IniFile(onDisk).writeString(s("A"), s("k"), s("same")), IniWriteError);
        EXPECT_EQ(readRaw(onDisk), text);
        disk.release();
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{s("setinfo.ini")});
    }
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenRaisesUnableToWrite)
{
    // Tests may run as root, whom permission bits do not stop: use places no one can write to.
    writeRaw(folder.file(s("plainfile")), "x");
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {folder.file(s("missing/setinfo.ini")), s("文件或文件夹不存在")},
        {folder.file(s("plainfile/setinfo.ini")), s("路径中有一段不是文件夹")},
    };
    for (const auto &[p, reason] : cases) {
        IniFile bad(p);
        try {
            bad.writeInteger(s("Vocarn"), s("Rate"), 1);
            ADD_FAILURE() << "no error for " << p.toStdString();
        } catch (const IniWriteError &e) {
            // The path, then the system's reason in Chinese.
            EXPECT_EQ(e.message(), s("无法写入\"") + p + s("\"：") + reason);
        }
        // The failed write leaves nothing behind in the object: the read gives its own default 2,
        // not the 1 that was to be stored.
        EXPECT_EQ(bad.readInteger(s("Vocarn"), s("Rate"), 2), 2);
    }

    // A settings "file" that cannot be read is not replaced by one holding only the new key.
    QDir(folder.path()).mkdir(s("setinfo.ini"));
    // A folder now stands under the file's name. Treating the failed read as an empty file would
    // lead to a replacement that loses whatever was there.
    EXPECT_THROW(ini.writeInteger(s("Vocarn"), s("Rate"), 1), IniWriteError);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(IniFileTest, BinaryGarbageNeitherCrashesNorHidesLaterKeys)
{
    // A fixed seed gives the same junk on each run, so a failing round can be repeated.
    QRandomGenerator rng(20140407);
    for (int round = 0; round < 50; ++round) {
        QByteArray junk(4096 + int(rng.bounded(4096)), Qt::Uninitialized);
        for (char &c : junk) {
            // Plenty of the bytes the parser looks at.
            static const char special[] = {'[', ']', '=', '\r', '\n', '\0', ' ', '\x81', '\xFF', '\x30'};
            // About one byte in four is drawn from the special ones, the rest from the full byte
            // range.
            c = rng.bounded(4) == 0 ? special[rng.bounded(int(sizeof special))] : char(rng.bounded(256));
        }
        // The leading line break puts the header on a line of its own even if the junk ends in an
        // open bracket or half of a double-byte character.
        writeRaw(path, junk + "\r\n[Vocarn]\r\nRate=5\r\n");
        EXPECT_EQ(ini.readInteger(s("Vocarn"), s("Rate"), 0), 5) << round;
        ini.writeInteger(s("Vocarn"), s("Volume"), 60);
        EXPECT_EQ(ini.readInteger(s("Vocarn"), s("Volume"), 0), 60) << round;
        // The write must carry the junk over unchanged; decoding the file and encoding it again
        // would alter invalid sequences.
        EXPECT_TRUE(readRaw(path).startsWith(junk)) << round;
    }
}

TEST_F(IniFileTest, HugeLinesAndManyKeysStayLinearUpToTheBound)
{
    // One line without a break as long as the bound allows, then the key.
    QByteArray longLine(int(kOwnFileMaxBytes) - 64, 'x');
    writeRaw(path, longLine + "\n[S]\nk=v\n");
    EXPECT_EQ(ini.readString(s("S"), s("k"), QString()), s("v"));
    // A section header that never closes.
    writeRaw(path, "[" + longLine + "\n[S]\nk=w\n");
    EXPECT_EQ(ini.readString(s("S"), s("k"), QString()), s("w"));

    QByteArray many;
    many.reserve(int(kOwnFileMaxBytes));
    many += "[S]\r\n";
    int keys = 0;
    while (many.size() < kOwnFileMaxBytes - 64) {
        many += "key" + QByteArray::number(keys) + '=' + QByteArray::number(keys) + "\r\n";
        ++keys;
    }
    ASSERT_GT(keys, 200'000);
    writeRaw(path, many);
    EXPECT_EQ(ini.readInteger(s("S"), s("key%1").arg(keys - 1), -1), keys - 1);
    EXPECT_EQ(ini.readInteger(s("S"), s("absent"), -1), -1);
    ini.writeInteger(s("S"), s("absent"), 7);
    EXPECT_EQ(ini.readInteger(s("S"), s("absent"), -1), 7);
    EXPECT_EQ(ini.readInteger(s("S"), s("key0"), -1), 0);
}

// What lies at the file's name is looked at before a byte is read: a FIFO would wait for a writer
// for good, a device never end, a huge file fill the memory. None is read, and none is replaced.
TEST_F(IniFileTest, AFifoADeviceOrAHugeFileIsNeitherReadNorReplaced)
{
    struct Case {
        const char *what;
        std::function<void()> make;
        const char *reason;
    };
    const QByteArray huge = "[S]\r\nk=v\r\n" + QByteArray(int(kOwnFileMaxBytes), ';');
    const Case cases[] = {
        {"fifo", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "不是普通文件（而是管道、设备或套接字）"},
        {"/dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         "不是普通文件（而是管道、设备或套接字）"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, "这是一个文件夹"},
        {"huge", [&] { writeRaw(path, huge); }, "文件太大（超过 4 MB）"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const auto kind = [&] {
            const QFileInfo info(path);
            return QStringLiteral("%1 %2 %3 %4").arg(info.isSymLink()).arg(info.isDir()).arg(info.isFile()).arg(info.size());
        };
        const QString before = kind();
        EXPECT_EQ(ini.unreadableReason(), s(c.reason));
        EXPECT_EQ(ini.readString(s("S"), s("k"), s("default")), s("default"));
        try {
            ini.writeString(s("S"), s("k"), s("new"));
            ADD_FAILURE() << "the write must be refused";
        } catch (const IniWriteError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("无法写入\"%1\"：%2").arg(path, s(c.reason)));
        }
        EXPECT_EQ(kind(), before); // not replaced
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir().rmdir(path);
        else
            QFile::remove(path);
    }
    // A file within the bound and nothing at all are readable.
    writeRaw(path, "[S]\r\nk=v\r\n");
    EXPECT_EQ(ini.unreadableReason(), QString());
    QFile::remove(path);
    EXPECT_EQ(ini.unreadableReason(), QString());
}
