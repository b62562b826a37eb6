// Save and Save as against answering dialogs and boxes, writing into a private folder: which
// name is written without asking, the appended extension, the overwrite question, the bytes on
// disk, and failures that must leave the text marked unsaved.

#include "documents/files/DocumentFiles.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FullDisk.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace velmora;

namespace {

// Stands in for the editor: DocumentFiles reads the text from here and reports the outcome through
// setModified. The flag starts as true, so a test can see a successful save clear it and a
// cancelled or failed one leave it; CancellingTheDialogSavesNothing relies on that start value.
class MemoryText final : public DocumentText {
public:
    QString text() const override { return content; }
    void setModified(bool value) override { modified = value; }

    QString content;
    bool modified = true;
};

class Saving : public ::testing::Test {
protected:
    // The members are built in the order they are declared, so files comes last: the editor, the
    // dialogs and the counter its services refer to exist before it and outlive it.
    Saving()
        : files(DocumentServices{editor, dialogs, [this] { ++stops; }})
    {
        // Four characters of two bytes each in GB18030 and one LF that is written as CR LF, which
        // makes the ten bytes of kSaved.
        editor.content = QStringLiteral("你好\n世界");
        // The dialog's last folder is kept elsewhere: the folder holds only what Save wrote.
        files.setDialogFolders(DialogFolders(IniFile(settingsFolder.filePath(QStringLiteral("setinfo.ini")))));
    }

    QString file(const QString &name) const { return folder.file(name); }

    // ASSERT_TRUE may only stand in a function returning void, and it leaves this helper, not the
    // test that called it. The bytes reach the disk when f is destroyed at the closing brace.
    void put(const QString &name, const QByteArray &content)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // A file that cannot be opened gives a marker instead of an empty array, so a missing file is
    // not mistaken for an empty one.
    QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Counts files only, without folders or hidden names. The folder taken.txt in the failure test
    // is therefore not listed, and a test that looks for hidden leftovers has to add QDir::Hidden
    // itself.
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    test::ProgramFolder folder;
    QTemporaryDir settingsFolder;
    test::FakeMessageBoxes boxes;
    test::FakeFileDialogs dialogs;
    MemoryText editor;
    int stops = 0;
    DocumentFiles files;
};

// Literal bytes, NULs included.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    // The explicit length keeps NULs in the middle, where a plain char pointer would end the array
    // at the first one; N - 1 leaves out the NUL that ends the literal.
    return QByteArray(literal, N - 1);
}

std::string hex(const QByteArray &b) { return b.toHex(' ').toStdString(); }

const QByteArray kSaved("\xc4\xe3\xba\xc3\r\n\xca\xc0\xbd\xe7"); // 你好 CR LF 世界 in GB18030

} // namespace

TEST_F(Saving, OnlyATextFileNameIsWrittenWithoutAsking)
{
    struct Case {
        const char *name; // nullptr: untitled
        bool direct;
    };
    // Only the end of the name decides, in either case: A.TXT is written directly, while c.txt.doc
    // contains .txt and still goes through the dialog.
    const Case cases[] = {{"a.txt", true}, {"A.TXT", true}, {"b.doc", false}, {"c.txt.doc", false}, {nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "untitled");
        const QString current = c.name ? file(QString::fromUtf8(c.name)) : QString();
        if (c.name)
            put(QString::fromUtf8(c.name), "original");
        files.setCurrentFileName(current);
        dialogs.requests.clear();
        dialogs.nextPaths = {file(QStringLiteral("chosen.txt"))};
        // An earlier round that went through the dialog has left this file, and an existing target
        // would bring up the overwrite question, which the check for no boxes at the end of the
        // round forbids.
        QFile::remove(file(QStringLiteral("chosen.txt")));
        editor.modified = true;
        stops = 0;

        files.SB_saveClick();

        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(editor.modified);
        // The name picked in the dialog receives the text but does not become the document's name;
        // an untitled document stays untitled.
        EXPECT_EQ(files.currentFileName(), current);
        if (c.direct) {
            EXPECT_TRUE(dialogs.requests.isEmpty());
            EXPECT_EQ(contentOf(current), kSaved);
        } else {
            ASSERT_EQ(dialogs.requests.size(), 1);
            EXPECT_EQ(dialogs.requests.first().kind, QStringLiteral("save"));
            EXPECT_EQ(dialogs.requests.first().filter, QStringLiteral("文本文件(*.txt)"));
            // The dialog must not ask about replacing a file, because it sees the name as typed,
            // before the extension is appended. DocumentFiles puts the question itself, for the
            // final name.
            EXPECT_FALSE(dialogs.requests.first().confirmOverwrite);
            EXPECT_EQ(contentOf(file(QStringLiteral("chosen.txt"))), kSaved);
            if (c.name) { // a document that went through conversion keeps its own file
                EXPECT_EQ(contentOf(current), QByteArray("original"));
            }
        }
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

TEST_F(Saving, AnUntitledSaveAppendsTheExtensionOnlyWhenMissing)
{
    // The extension counts as present only at the very end and in any case: Notes.TXT stays as it
    // is, whereas report.txt.bak and name.text both get .txt added.
    const struct {
        const char *typed;
        const char *written;
    } cases[] = {
        {"notes", "notes.txt"},
        {"Notes.TXT", "Notes.TXT"},
        {"report.txt.bak", "report.txt.bak.txt"},
        {"name.text", "name.text.txt"},
    };
    for (const auto &c : cases) {
        dialogs.nextPaths = {file(QString::fromUtf8(c.typed))};
        files.N12Click();
        EXPECT_EQ(contentOf(file(QString::fromUtf8(c.written))), kSaved) << c.typed;
    }
    // One file for each round also shows that nothing was written under the bare typed name, such
    // as notes beside notes.txt.
    EXPECT_EQ(entries().size(), int(std::size(cases)));
    // Saving never names the document: the next Save asks again.
    EXPECT_TRUE(files.currentFileName().isEmpty());
    EXPECT_EQ(dialogs.requests.size(), int(std::size(cases)));
}

TEST_F(Saving, AnExistingTargetIsOverwrittenOnlyOnYes)
{
    put(QStringLiteral("old.txt"), "old");
    // No has to come before Yes: the No round expects the content "old", which the Yes round
    // replaces.
    for (bool yes : {false, true}) {
        // Typed without its extension, the question still names the file that would be replaced.
        dialogs.nextPaths = {file(QStringLiteral("old"))};
        boxes.nextAnswers = {yes};
        boxes.shown.clear();
        editor.modified = true;

        files.SB_saveClick();

        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("ask"));
        EXPECT_EQ(boxes.shown.first().text,
                  QStringLiteral("该文件: ") + file(QStringLiteral("old.txt")) + QStringLiteral(" 已存在，要覆盖它吗？"));
        EXPECT_EQ(contentOf(file(QStringLiteral("old.txt"))), yes ? kSaved : QByteArray("old"));
        EXPECT_EQ(editor.modified, !yes);
    }
    // The extension is appended once, even though the typed name led to a file that already
    // existed.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("old.txt.txt"))));
}

TEST_F(Saving, CancellingTheDialogSavesNothing)
{
    // No answer is queued in nextPaths, so both the dialog for the untitled Save and the one for
    // Save as come back without a path.
    files.SB_saveClick();
    files.N21Click();
    EXPECT_EQ(dialogs.requests.size(), 2);
    // The stop request goes out for each command, even when its dialog is then cancelled.
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(editor.modified);
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Saving, SaveAsWritesExactlyTheChosenNameAndAsksOnlyBeforeReplacingAFile)
{
    put(QStringLiteral("existing.doc"), "a word document");
    // This file is never created. It gives the document a name that Save would write directly, so
    // the later checks can show that Save as neither writes there nor renames the document.
    files.setCurrentFileName(file(QStringLiteral("mine.txt")));
    const struct {
        const char *name;
        QList<bool> answers; // empty: no question may come
        // The expected content also settles the flag: when it differs from kSaved, the answer was
        // No and the text must still count as modified. The refused round comes before the
        // accepted one because both use the same file.
        QByteArray after;
    } cases[] = {
        {"plain", {}, kSaved},
        {"existing.doc", {false}, "a word document"},
        {"existing.doc", {true}, kSaved},
    };
    for (const auto &c : cases) {
        editor.modified = true;
        boxes.shown.clear();
        boxes.nextAnswers = c.answers;
        dialogs.nextPaths = {file(QString::fromUtf8(c.name))};
        files.N21Click();
        EXPECT_EQ(contentOf(file(QString::fromUtf8(c.name))), c.after) << c.name;
        EXPECT_EQ(editor.modified, c.after != kSaved) << c.name;
        if (c.answers.isEmpty()) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(boxes.shown.size(), 1) << c.name;
            EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("ask"));
            // Save as has its own wording for the question, different from the one Save puts
            // before an existing target.
            EXPECT_EQ(boxes.shown[0].text, file(QString::fromUtf8(c.name)) + QStringLiteral(" 已存在，要替换吗？"));
        }
    }
    EXPECT_EQ(stops, 3);
    // A titled text document too goes through the dialog, and keeps its name.
    EXPECT_EQ(dialogs.requests.size(), 3);
    EXPECT_EQ(files.currentFileName(), file(QStringLiteral("mine.txt")));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("mine.txt"))));
    // Unlike an untitled Save, Save as appends no extension: the name plain is written as plain.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("plain.txt"))));
}

TEST_F(Saving, AFailedWriteKeepsTheTextUnsavedAndSaysWhy)
{
    // A folder that bears the target's name makes the write fail whatever permissions the test
    // runs with.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.txt")));
    const QString missingFolder = file(QStringLiteral("gone/doc.txt"));
    const struct {
        const char *what;
        std::function<void()> save;
        QString target;
    } cases[] = {
        {"Save to a missing folder", [&] { files.setCurrentFileName(missingFolder); files.SB_saveClick(); },
         missingFolder},
        {"Save as over a folder", [&] {
             dialogs.nextPaths = {file(QStringLiteral("taken.txt"))};
             files.N21Click();
         },
         file(QStringLiteral("taken.txt"))},
    };
    for (const auto &c : cases) {
        editor.modified = true;
        // The error must leave the command as an exception. If save returns normally, ADD_FAILURE
        // reports it, and the modified flag is checked in both outcomes.
        try {
            c.save();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FileWriteError &e) {
            // The message has to name the file that could not be written, so that the user knows
            // which target was meant.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.target)) << e.what();
        }
        EXPECT_TRUE(editor.modified) << c.what;
    }
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("taken.txt"))).isDir());
    // Nothing half written stays behind.
    EXPECT_TRUE(entries().isEmpty()) << entries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(Saving, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole)
{
    put(QStringLiteral("keep.txt"), "the text saved before");
    files.setCurrentFileName(file(QStringLiteral("keep.txt")));
    // 200,000 characters at two bytes each in GB18030 make 400,000 bytes, far beyond the 4096
    // allowed below.
    editor.content = QString(200000, QChar(u'字'));

    // A file size limit makes the write fail part way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write beyond the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, and that can surface as FileWriteError.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        files.SB_saveClick();
    } catch (const FileWriteError &) {
        failed = true;
    }
    // The limit and the signal handler belong to the whole process, so both are put back before
    // the checks; otherwise later tests would be held to 4096 bytes too.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failed);
    EXPECT_TRUE(editor.modified);
    EXPECT_EQ(contentOf(file(QStringLiteral("keep.txt"))), QByteArray("the text saved before"));
    // The single entry shows that no partly written file was left beside the old one.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("keep.txt")});
}

TEST_F(Saving, ASmallSaveOnAFullDiskFailsAndLeavesTheOldFileWhole)
{
    // Up to 16 KiB sits in a write buffer; the disk's refusal must still reach the user.
    test::FullDisk disk;
    const QString path = disk.file(QStringLiteral("keep.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the text saved before");
    }
    // The old file has to be written and closed first, while there is still room for it.
    disk.fill();
    files.setCurrentFileName(path);
    // At two bytes a character these are 2, 4000 and 16,000 bytes, all below the 16,384 of the
    // buffer, so the error can appear as late as the moment the buffer is flushed.
    for (const int characters : {1, 2000, 8000}) {
        editor.content = QString(characters, QChar(u'字'));
        editor.modified = true;
        EXPECT_THROW(files.SB_saveClick(), FileWriteError) << characters;
        EXPECT_TRUE(editor.modified);
        EXPECT_EQ(test::fileBytes(path), QByteArray("the text saved before"));
    }
}

TEST_F(Saving, TheBytesFollowTheDocumentsEncodingWithCrLf)
{
    // Chosen to tell the encodings apart: an empty line, the euro sign, a character beyond U+FFFF
    // that takes a surrogate pair in UTF-16 and four bytes in UTF-8 and GB18030, a no-break space,
    // and a final line break.
    editor.content = QStringLiteral("甲\n\n€𠀀\u00a0z\n");
    const QString target = file(QStringLiteral("doc.txt"));
    const struct {
        TextFileEncoding encoding;
        QByteArray bytes;
    } cases[] = {
        // A new document: GB18030, which keeps characters beyond GBK too, and no byte-order mark.
        {TextFileEncoding::Gb18030, bytes("\xbc\xd7\r\n\r\n\xa2\xe3\x95\x32\x82\x36\x81\x30\x84\x32z\r\n")},
        {TextFileEncoding::Utf8, bytes("\xe7\x94\xb2\r\n\r\n\xe2\x82\xac\xf0\xa0\x80\x80\xc2\xa0z\r\n")},
        {TextFileEncoding::Utf8WithBom,
         bytes("\xef\xbb\xbf\xe7\x94\xb2\r\n\r\n\xe2\x82\xac\xf0\xa0\x80\x80\xc2\xa0z\r\n")},
        {TextFileEncoding::Utf16LittleEndian,
         bytes("\xff\xfe\x32\x75\r\0\n\0\r\0\n\0\xac\x20\x40\xd8\x00\xdc\xa0\0z\0\r\0\n\0")},
        {TextFileEncoding::Utf16BigEndian,
         bytes("\xfe\xff\x75\x32\0\r\0\n\0\r\0\n\x20\xac\xd8\x40\xdc\x00\0\xa0\0z\0\r\0\n")},
    };
    for (const auto &c : cases) {
        // The name ends in .txt, so each round overwrites the same file without a dialog or a
        // question, and only the encoding passed here changes.
        files.setCurrentFileName(target, c.encoding);
        files.SB_saveClick();
        EXPECT_EQ(hex(contentOf(target)), hex(c.bytes)) << int(c.encoding);
    }
}

TEST_F(Saving, AFileOpenedAndSavedUnchangedKeepsItsBytesAndItsLineBreaks)
{
    // LF alone stays LF (in every encoding the program reads); CR LF, lone CRs, a mix and a file
    // without any break are written with the program's CR LF.
    const struct {
        const char *what;
        // In the case with a byte-order mark the literal is in two parts, because the letter a
        // would otherwise be read as a further digit of the escape \xbf.
        QByteArray file;
        QByteArray saved;
    } cases[] = {
        {"ASCII with LF", bytes("one\ntwo\nthree\n"), bytes("one\ntwo\nthree\n")},
        {"GB18030 with LF", bytes("\xc4\xe3\xba\xc3\n\xca\xc0\xbd\xe7\n"), bytes("\xc4\xe3\xba\xc3\n\xca\xc0\xbd\xe7\n")},
        {"UTF-8 with LF", bytes("\xe4\xbd\xa0\xe5\xa5\xbd\n\xe4\xb8\x96\xe7\x95\x8c"),
         bytes("\xe4\xbd\xa0\xe5\xa5\xbd\n\xe4\xb8\x96\xe7\x95\x8c")},
        // U+0D0A has the bytes of CR LF, U+0A0D those of LF CR: only whole units count.
        {"UTF-16LE with LF", bytes("\xff\xfe\x0a\x0d\n\0\x0d\x0a"), bytes("\xff\xfe\x0a\x0d\n\0\x0d\x0a")},
        {"UTF-8 with BOM and LF", bytes("\xef\xbb\xbf" "a\nb\n"), bytes("\xef\xbb\xbf" "a\nb\n")},
        {"CR LF", bytes("a\r\nb\r\n"), bytes("a\r\nb\r\n")},
        {"mixed", bytes("a\nb\r\nc"), bytes("a\r\nb\r\nc")},
        {"lone CR", bytes("a\rb"), bytes("a\r\nb")},
        {"no break", bytes("a"), bytes("a")},
    };
    const QString target = file(QStringLiteral("doc.txt"));
    for (const auto &c : cases) {
        put(QStringLiteral("doc.txt"), c.file);
        const DecodedText decoded = readTextFile(target);
        // The decoded result carries the encoding and the line break over to the next save. It
        // does not fill the editor, so the test sets the content itself on the next line.
        files.setLoadedFile(target, decoded);
        editor.content = decoded.text;
        ASSERT_TRUE(files.SB_saveClick()) << c.what;
        EXPECT_EQ(hex(contentOf(target)), hex(c.saved)) << c.what;
    }
    // Text typed into an LF file keeps its LF; a new document gets CR LF.
    put(QStringLiteral("doc.txt"), "a\nb\n");
    files.setLoadedFile(target, readTextFile(target));
    editor.content = QStringLiteral("a\nb\nc\n");
    files.SB_saveClick();
    EXPECT_EQ(contentOf(target), QByteArray("a\nb\nc\n"));
    // Setting just the name drops what was remembered from the loaded file, so the same text now
    // goes out with CR LF.
    files.setCurrentFileName(target);
    files.SB_saveClick();
    EXPECT_EQ(contentOf(target), QByteArray("a\r\nb\r\nc\r\n"));
}

TEST_F(Saving, ANameWhoseTextWasNeverLoadedIsNotWrittenOver)
{
    // The first run names the sample file without putting its text into the editor; whatever the
    // user types there must not silently replace it.
    put(QStringLiteral("报价单.txt"), "price list");
    // The name is shown as current but is no target for Save: although it ends in .txt, Save goes
    // through the dialog as for an untitled document.
    files.setNameOfUnloadedFile(file(QStringLiteral("报价单.txt")));
    EXPECT_EQ(files.currentFileName(), file(QStringLiteral("报价单.txt")));
    dialogs.nextPaths = {file(QStringLiteral("typed"))};

    files.SB_saveClick();

    EXPECT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(contentOf(file(QStringLiteral("报价单.txt"))), QByteArray("price list"));
    EXPECT_EQ(contentOf(file(QStringLiteral("typed.txt"))), kSaved);
    EXPECT_EQ(files.currentFileName(), file(QStringLiteral("报价单.txt")));
}

TEST_F(Saving, ADocumentWithALongNameIsSavedAndLeavesNothingBeside)
{
    // 70 and 83 characters before ".txt": the new file's name is cut inside a character.
    for (const int chars : {70, 83}) {
        SCOPED_TRACE(chars);
        const QString name = QStringLiteral("长").repeated(chars) + QStringLiteral(".txt");
        put(name, "original");
        files.setCurrentFileName(file(name));
        editor.modified = true;
        files.SB_saveClick();
        EXPECT_TRUE(boxes.shown.isEmpty()) << (boxes.shown.isEmpty() ? "" : boxes.shown[0].text.toStdString());
        EXPECT_FALSE(editor.modified);
        EXPECT_EQ(contentOf(file(name)), kSaved);
        // Hidden files are listed here as well, since a temporary file may have a name that begins
        // with a dot.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
        QFile::remove(file(name));
        boxes.shown.clear();
    }
}
