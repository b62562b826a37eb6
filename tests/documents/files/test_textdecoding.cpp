// Text files as they come from elsewhere: each small real file is read from disk, recognised,
// decoded with '\n' line breaks, and saved back through Save byte for byte as it was.

#include "documents/files/DocumentFiles.h"
#include "documents/files/TextDecoding.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;

namespace {

// Checks reading text files, and saving them again, against files written to disk. Helpers build
// the exact bytes, put() writes them, and readTextFile() returns the text, the encoding found and
// a count of unreadable bytes, or throws. For the save tests the text goes into a MemoryText, and
// a DocumentFiles learns the path, through setCurrentFileName() or setLoadedFile(), before
// SB_saveClick() writes. Answers for the message boxes and the save dialog are queued in the fakes
// before the save that uses them, and the result is judged by the bytes left on disk.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // N counts the NUL that ends a string literal, so N - 1 drops that one and keeps those written
    // inside. bytes("\0") has N = 2 and gives one NUL byte; without the length the array would
    // stop at the first NUL and be empty.
    return QByteArray(literal, N - 1);
}

QByteArray encoded(const char *charset, const QString &text)
{
    // GB18030 and Big5 are looked up by name, so the Qt in use must have converters for them. No
    // byte order mark is written, which is why the UTF-16 cases put theirs in front by hand.
    QStringEncoder encoder(charset);
    return encoder.encode(text);
}

class MemoryText final : public DocumentText {
public:
    QString text() const override { return content; }
    void setModified(bool value) override { modified = value; }
    QString content;
    // Starts as true, so finding it false after a save shows that the save cleared it.
    bool modified = true;
};

class TextFiles : public ::testing::Test {
protected:
    QString put(const QString &name, const QByteArray &content)
    {
        // WriteOnly truncates, so loops can reuse one file name. The file is closed when f goes
        // out of scope, so the bytes are on disk before the caller reads them.
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened from comparing equal to an empty one,
        // which matters for the "empty" case.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    test::ProgramFolder folder;
    // Not passed to DocumentFiles as dialogs is; the tests only queue its answers and look at what
    // it has shown.
    test::FakeMessageBoxes boxes;
    test::FakeFileDialogs dialogs;
};

// The bytes on disk, with the encoding and the '\n' text that reading them must give. The name
// labels failures.
struct EncodingCase {
    const char *what;
    QByteArray file;
    FileEncoding encoding;
    QString text;
};

std::vector<EncodingCase> encodingCases()
{
    const QString mixed = QStringLiteral("第一行 hello\n第二行，结束。");
    // Saving writes CR LF, so only files that already use CR LF can come back byte for byte; mixed
    // is the same text as the editor sees it.
    const QString crlfMixed = QStringLiteral("第一行 hello\r\n第二行，结束。");
    // Characters whose GBK bytes happen to form two-byte UTF-8 sequences (ƽʱͬʱ...).
    const QString chance = QStringLiteral("平时同时山水石头失去平时同时山水\r\n石头失去");
    const QString big5 = QStringLiteral("繁體中文測試，這是一個文件。\r\n第二行：香港。");
    // Some bytes fit more than one encoding: 平 is C6 BD in GBK, which is also the valid UTF-8 for
    // ƽ. Pure ASCII and the empty file give no hint at all and are expected as GB18030.
    return {
        {"GBK", encoded("GB18030", crlfMixed), TextFileEncoding::Gb18030, mixed},
        {"GBK, a few characters the detector takes for Greek", encoded("GB18030", QStringLiteral("你好世界")),
         TextFileEncoding::Gb18030, QStringLiteral("你好世界")},
        {"GB18030 beyond GBK", encoded("GB18030", QStringLiteral("€𠀀 甲\r\n")), TextFileEncoding::Gb18030,
         QStringLiteral("€𠀀 甲\n")},
        {"GBK that is valid UTF-8 by chance", encoded("GB18030", chance), TextFileEncoding::Gb18030,
         QString(chance).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
        {"UTF-8", crlfMixed.toUtf8(), TextFileEncoding::Utf8, mixed},
        {"UTF-8 in two-byte letters only", QStringLiteral("Привет, мир! café\r\n").toUtf8(), TextFileEncoding::Utf8,
         QStringLiteral("Привет, мир! café\n")},
        {"UTF-8 with BOM", bytes("\xef\xbb\xbf") + crlfMixed.toUtf8(), TextFileEncoding::Utf8WithBom, mixed},
        {"UTF-16 LE", bytes("\xff\xfe") + encoded("UTF-16LE", crlfMixed), TextFileEncoding::Utf16LittleEndian, mixed},
        {"UTF-16 BE", bytes("\xfe\xff") + encoded("UTF-16BE", crlfMixed), TextFileEncoding::Utf16BigEndian, mixed},
        {"pure ASCII", QByteArray("plain text\r\nline two\r\n"), TextFileEncoding::Gb18030,
         QStringLiteral("plain text\nline two\n")},
        {"Big5", encoded("Big5", big5), FileEncoding::named("Big5"),
         QString(big5).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
        {"empty", QByteArray(), TextFileEncoding::Gb18030, QString()},
        // Two characters: too few for the detector, the common characters of each set decide.
        {"Big5, two characters", encoded("Big5", QStringLiteral("臺灣")), FileEncoding::named("Big5"),
         QStringLiteral("臺灣")},
        {"Big5, two other characters", encoded("Big5", QStringLiteral("香港")), FileEncoding::named("Big5"),
         QStringLiteral("香港")},
        {"GBK, two characters", encoded("GB18030", QStringLiteral("台湾")), TextFileEncoding::Gb18030,
         QStringLiteral("台湾")},
        {"GBK, four characters", encoded("GB18030", QStringLiteral("中国人民")), TextFileEncoding::Gb18030,
         QStringLiteral("中国人民")},
        // As many common characters in both sets: the program's own encoding.
        {"a tie between Big5 and GBK", encoded("GB18030", QStringLiteral("啊吧")), TextFileEncoding::Gb18030,
         QStringLiteral("啊吧")},
    };
}

} // namespace

TEST_F(TextFiles, EachEncodingIsRecognisedAndSavedBackByteForByte)
{
    for (const EncodingCase &c : encodingCases()) {
        SCOPED_TRACE(c.what);
        const QString path = put(QStringLiteral("in.txt"), c.file);
        const DecodedText read = readTextFile(path);
        EXPECT_EQ(read.encoding, c.encoding) << read.encoding.displayName().toStdString();
        EXPECT_EQ(read.text, c.text);

        MemoryText editor;
        editor.content = read.text;
        DocumentFiles files(DocumentServices{editor, dialogs, {}});
        // The encoding found on reading is handed on, so the save can return to the same character
        // set and put back a byte order mark that the text itself does not contain.
        files.setCurrentFileName(path, read.encoding);
        EXPECT_TRUE(files.SB_saveClick());
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(contentOf(path).toHex(' ').toStdString(), c.file.toHex(' ').toStdString());
        EXPECT_FALSE(editor.modified);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(TextFiles, EveryKindOfLineBreakBecomesOneBreak)
{
    // Five breaks: LF, CR, CR LF, CR LF, CR. Each CR LF pair must count once, so 丙 is followed by
    // two breaks and not four, and the lone CR at the end still counts.
    const QString path = put(QStringLiteral("breaks.txt"), encoded("GB18030", QStringLiteral("甲\n乙\r丙\r\n\r\n丁\r")));
    EXPECT_EQ(readTextFile(path).text, QStringLiteral("甲\n乙\n丙\n\n丁\n"));

    // Saved, every break is CR LF.
    MemoryText editor;
    editor.content = readTextFile(path).text;
    DocumentFiles files(DocumentServices{editor, dialogs, {}});
    // No encoding is given here, and the bytes expected below are GB18030.
    files.setCurrentFileName(path);
    files.SB_saveClick();
    EXPECT_EQ(contentOf(path), encoded("GB18030", QStringLiteral("甲\r\n乙\r\n丙\r\n\r\n丁\r\n")));
}

TEST_F(TextFiles, BinaryFilesAreRefusedNotDecoded)
{
    // The second case has 10,000 two-byte characters before its NUL, so looking only at the start
    // of the file would miss it. The third has no NUL, so its 400 control codes alone must lead to
    // the refusal.
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"picture", bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10")},
        {"NUL late in a text", encoded("GB18030", QStringLiteral("文字").repeated(5000)) + bytes("\0")},
        {"control codes without NUL", QByteArray(400, '\x01') + QByteArray("abc")},
    };
    for (const auto &c : cases) {
        const QString path = put(QStringLiteral("data.txt"), c.content);
        EXPECT_THROW(readTextFile(path), NotATextFileError) << c.what;
    }
    // A UTF-16 file is full of NUL bytes and still text.
    const QString path = put(QStringLiteral("wide.txt"), bytes("\xff\xfe") + encoded("UTF-16LE", QStringLiteral("ab甲")));
    // In UTF-16 LE "ab" is 61 00 62 00, so the byte order mark has to be taken into account before
    // NUL bytes count against a file.
    EXPECT_EQ(readTextFile(path).text, QStringLiteral("ab甲"));
}

TEST_F(TextFiles, AMissingOrUnreadableFileSaysWhich)
{
    try {
        readTextFile(folder.file(QStringLiteral("gone.txt")));
        // Without this the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const FileReadError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("gone.txt")));
    }
}

TEST_F(TextFiles, ATextItsCharacterSetCannotHoldIsWrittenAsUtf8OnlyWhenTheUserAgrees)
{
    const QString big5 = QStringLiteral("繁體中文測試，這是一個文件。");
    const QString path = put(QStringLiteral("hk.txt"), encoded("Big5", big5));
    const DecodedText read = readTextFile(path);
    // The rest depends on this: were the file taken for GB18030, the simplified characters would
    // fit and there would be nothing to ask.
    ASSERT_EQ(read.encoding, FileEncoding::named("Big5"));

    MemoryText editor;
    // Simplified characters that Big5 has no codes for.
    editor.content = read.text + QStringLiteral("简体");
    DocumentFiles files(DocumentServices{editor, dialogs, {}});
    files.setCurrentFileName(path, read.encoding);

    // Refusing makes the save return false, with the old bytes still on disk and the text still
    // marked as modified.
    boxes.nextAnswers = {false};
    EXPECT_FALSE(files.SB_saveClick());
    EXPECT_EQ(contentOf(path), encoded("Big5", big5));
    EXPECT_TRUE(editor.modified);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("Big5")));

    boxes.nextAnswers = {true};
    EXPECT_TRUE(files.SB_saveClick());
    // After the user agrees the file is UTF-8 with a byte order mark, and reading it again gives
    // the editor's text without that mark.
    EXPECT_EQ(contentOf(path), bytes("\xef\xbb\xbf") + (big5 + QStringLiteral("简体")).toUtf8());
    EXPECT_EQ(readTextFile(path).text, editor.content);
    EXPECT_FALSE(editor.modified);
}

namespace {

// unreadable counts damaged bytes, not the replacement characters shown for them.
struct DamagedCase {
    const char *what;
    QByteArray file;
    FileEncoding encoding;
    qsizetype unreadable;
};

std::vector<DamagedCase> damagedCases()
{
    // The breaks are bare LF, which an ordinary save would turn into CR LF. These files can
    // therefore only come back unchanged if the save returns the original bytes.
    const QString text = QStringLiteral("第一行文字，这是一段中文。\n第二行：结束。\n");
    const QByteArray utf8 = text.toUtf8();
    const QByteArray gbk = encoded("GB18030", text);
    // Damage is inserted between whole characters: 6 bytes are two characters in UTF-8, and 4
    // bytes are two in GBK. The cut case keeps 2 of the 3 bytes of 完, so 2 are unreadable.
    return {
        {"UTF-8, one stray byte", utf8.first(6) + bytes("\xff") + utf8.sliced(6), TextFileEncoding::Utf8, 1},
        {"UTF-8, cut inside its last character", utf8 + QStringLiteral("完").toUtf8().first(2),
         TextFileEncoding::Utf8, 2},
        {"UTF-8, a few Chinese characters and a stray byte", QStringLiteral("你好").toUtf8() + bytes("\xff"),
         TextFileEncoding::Utf8, 1},
        {"UTF-8 with BOM, one stray byte", bytes("\xef\xbb\xbf") + utf8.first(6) + bytes("\xfe") + utf8.sliced(6),
         TextFileEncoding::Utf8WithBom, 1},
        {"GBK, FF 80 in the middle", gbk.first(4) + bytes("\xff\x80") + gbk.sliced(4), TextFileEncoding::Gb18030, 2},
        {"GBK, a lead byte without its second byte at the end", gbk + bytes("\xc4"), TextFileEncoding::Gb18030, 1},
    };
}

} // namespace

TEST_F(TextFiles, BytesThatCannotBeReadAreCountedAndAnUnchangedSaveGivesThemBack)
{
    for (const DamagedCase &c : damagedCases()) {
        SCOPED_TRACE(c.what);
        const QString path = put(QStringLiteral("damaged.txt"), c.file);
        const DecodedText read = readTextFile(path);
        EXPECT_EQ(read.encoding, c.encoding) << read.encoding.displayName().toStdString();
        EXPECT_EQ(read.unreadableBytes, c.unreadable);
        EXPECT_TRUE(read.text.contains(QChar::ReplacementCharacter));
        // The rest reads as it should: no mojibake around the damage.
        EXPECT_TRUE(read.text.contains(QStringLiteral("你好")) || read.text.contains(QStringLiteral("第二行")))
            << read.text.toStdString();

        MemoryText editor;
        editor.content = read.text;
        DocumentFiles files(DocumentServices{editor, dialogs, {}});
        // Takes the whole result of reading, where setCurrentFileName() takes only path and
        // encoding. The editor's text has replacement characters where the damage was, and the
        // lost bytes cannot be worked out from those.
        files.setLoadedFile(path, read);
        EXPECT_TRUE(files.SB_saveClick());
        EXPECT_EQ(contentOf(path).toHex(' ').toStdString(), c.file.toHex(' ').toStdString());
        EXPECT_FALSE(editor.modified);
    }
    EXPECT_TRUE(boxes.shown.isEmpty()); // nothing to ask while nothing changed
}

TEST_F(TextFiles, SavingAChangedTextOverUnreadableBytesAsksAndOffersSaveAs)
{
    // The first case has a single stray FF, hence the "1 个字节" expected in the question.
    const DamagedCase damaged = damagedCases().front();
    const QString path = put(QStringLiteral("damaged.txt"), damaged.file);
    const DecodedText read = readTextFile(path);
    MemoryText editor;
    editor.content = read.text + QStringLiteral("补一句");
    DocumentFiles files(DocumentServices{editor, dialogs, {}});
    files.setLoadedFile(path, read);

    // Cancel: nothing written.
    boxes.nextChoices = {MessageBoxes::Choice::Cancel};
    EXPECT_FALSE(files.SB_saveClick());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("ask3"));
    EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("1 个字节"))) << boxes.shown.at(0).text.toStdString();
    EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("另存为")));
    EXPECT_EQ(contentOf(path), damaged.file);
    EXPECT_TRUE(editor.modified);

    // No: the save dialog, the text goes to the other file, the damaged one stays as it was.
    const QString other = folder.file(QStringLiteral("copy.txt"));
    boxes.nextChoices = {MessageBoxes::Choice::No};
    dialogs.nextPaths = {other};
    EXPECT_TRUE(files.SB_saveClick());
    EXPECT_EQ(dialogs.requests.last().kind, QStringLiteral("save"));
    EXPECT_EQ(contentOf(path), damaged.file);
    EXPECT_EQ(readTextFile(other).text, editor.content);
    // Saving the copy does not move the editor to it, so the next save is again aimed at the
    // damaged file and asks again.
    EXPECT_EQ(files.currentFileName(), path);

    // Yes: written over, and from then on the file holds what the editor shows.
    boxes.shown.clear();
    boxes.nextChoices = {MessageBoxes::Choice::Yes};
    EXPECT_TRUE(files.SB_saveClick());
    EXPECT_EQ(readTextFile(path).text, editor.content);
    // The replacement character is now stored as a real character, EF BF BD in UTF-8, so nothing
    // in the file is unreadable any more.
    EXPECT_EQ(readTextFile(path).unreadableBytes, 0);
    EXPECT_EQ(files.unreadableBytes(), 0);
    EXPECT_TRUE(files.SB_saveClick());
    // The list was cleared before the Yes, so one entry means that the second save asked nothing.
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(TextFiles, OnlyRegularFilesAreRead)
{
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so the
    // kind of file must be checked before any reading.
    const QString fifo = folder.file(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder.file(QStringLiteral("zero.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString &path : {fifo, zero}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(isRegularFile(path));
        try {
            readTextFile(path); // returns at once instead of waiting or reading for ever
            // Records the failure without leaving the test, so the other path is still tried.
            ADD_FAILURE() << "read";
        } catch (const NotARegularFileError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("不是普通文件")));
        }
    }
    // A link to a regular file is one.
    const QString target = put(QStringLiteral("real.txt"), QByteArray("abc"));
    const QString link = folder.file(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(target, link));
    // Links are followed and the target decides: this one is accepted, while the link to /dev/zero
    // above is refused.
    EXPECT_TRUE(isRegularFile(link));
    EXPECT_EQ(readTextFile(link).text, QStringLiteral("abc"));
}
