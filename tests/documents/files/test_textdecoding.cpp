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

using namespace velmora;

namespace {

template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

QByteArray encoded(const char *charset, const QString &text)
{
    QStringEncoder encoder(charset);
    return encoder.encode(text);
}

class MemoryText final : public DocumentText {
public:
    QString text() const override { return content; }
    void setModified(bool value) override { modified = value; }
    QString content;
    bool modified = true;
};

class TextFiles : public ::testing::Test {
protected:
    QString put(const QString &name, const QByteArray &content)
    {
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakeFileDialogs dialogs;
};

struct EncodingCase {
    const char *what;
    QByteArray file;
    FileEncoding encoding;
    QString text;
};

std::vector<EncodingCase> encodingCases()
{
    const QString mixed = QStringLiteral("第一行 hello\n第二行，结束。");
    const QString crlfMixed = QStringLiteral("第一行 hello\r\n第二行，结束。");
    // Characters whose GBK bytes happen to form two-byte UTF-8 sequences (ƽʱͬʱ...).
    const QString chance = QStringLiteral("平时同时山水石头失去平时同时山水\r\n石头失去");
    const QString big5 = QStringLiteral("繁體中文測試，這是一個文件。\r\n第二行：香港。");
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
        files.setCurrentFileName(path, read.encoding);
        EXPECT_TRUE(files.SB_saveClick());
        EXPECT_EQ(contentOf(path).toHex(' ').toStdString(), c.file.toHex(' ').toStdString());
        EXPECT_FALSE(editor.modified);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(TextFiles, EveryKindOfLineBreakBecomesOneBreak)
{
    const QString path = put(QStringLiteral("breaks.txt"), encoded("GB18030", QStringLiteral("甲\n乙\r丙\r\n\r\n丁\r")));
    EXPECT_EQ(readTextFile(path).text, QStringLiteral("甲\n乙\n丙\n\n丁\n"));

    // Saved, every break is CR LF.
    MemoryText editor;
    editor.content = readTextFile(path).text;
    DocumentFiles files(DocumentServices{editor, dialogs, {}});
    files.setCurrentFileName(path);
    files.SB_saveClick();
    EXPECT_EQ(contentOf(path), encoded("GB18030", QStringLiteral("甲\r\n乙\r\n丙\r\n\r\n丁\r\n")));
}

TEST_F(TextFiles, BinaryFilesAreRefusedNotDecoded)
{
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
    EXPECT_EQ(readTextFile(path).text, QStringLiteral("ab甲"));
}

TEST_F(TextFiles, AMissingOrUnreadableFileSaysWhich)
{
    try {
        readTextFile(folder.file(QStringLiteral("gone.txt")));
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
    ASSERT_EQ(read.encoding, FileEncoding::named("Big5"));

    MemoryText editor;
    // Simplified characters that Big5 has no codes for.
    editor.content = read.text + QStringLiteral("简体");
    DocumentFiles files(DocumentServices{editor, dialogs, {}});
    files.setCurrentFileName(path, read.encoding);

    boxes.nextAnswers = {false};
    EXPECT_FALSE(files.SB_saveClick());
    EXPECT_EQ(contentOf(path), encoded("Big5", big5));
    EXPECT_TRUE(editor.modified);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("Big5")));

    boxes.nextAnswers = {true};
    EXPECT_TRUE(files.SB_saveClick());
    EXPECT_EQ(contentOf(path), bytes("\xef\xbb\xbf") + (big5 + QStringLiteral("简体")).toUtf8());
    EXPECT_EQ(readTextFile(path).text, editor.content);
    EXPECT_FALSE(editor.modified);
}
