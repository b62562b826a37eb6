// New, Open and the history commands against a real database, real files in a private folder and
// answering dialogs and boxes: what the editor, the current file name, the status panel and the
// table history hold after each of them, including their failures.

#include "core/CommandGuard.h"
#include "documents/files/BackgroundWork.h"
#include "documents/files/DocumentCommands.h"
#include "documents/files/HistoryStore.h"
#include "documents/files/WordConverter.h"
#include "tests/doubles/DatabaseFixture.h"
#include "tests/doubles/FakeDesktopServices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace velmora;

namespace {

// Like a real editor, setText marks the text as modified, so a command that loads a file must
// clear the flag afterwards for the tests to find it false. Tests assign content directly to play
// the user's typing; that way loads and texts record only what the commands set.
class MemoryEditor final : public DocumentEditor {
public:
    QString text() const override { return content; }
    void setModified(bool value) override { modified = value; }
    bool isModified() const override { return modified; }
    void setText(const QString &text) override
    {
        content = text;
        modified = true;
        ++loads;
        texts.append(text);
    }
    QString content;
    bool modified = false;
    int loads = 0;
    QStringList texts; // every text set, in turn
};

// A work that records what it was started for, and presses 取消 after a while when told to.
class CountingWork final : public BackgroundWork {
public:
    // One label for each work started; an empty list proves that a command was refused before any
    // work began.
    QStringList labels;
    // Runs on the command's thread as the work starts, inside the command.
    std::function<void()> meanwhile;
    // Milliseconds from the start of the work until the cancel request; a negative value never
    // cancels.
    int cancelAfterMs = -1;
    bool offeredCancel = false;

protected:
    void busyStarted(const QString &label, bool cancellable) override
    {
        labels.append(label);
        offeredCancel = cancellable;
        // The function is taken out before it is called, so it runs once. Otherwise a file it
        // hands over would start a work of its own, which would hand the file over again without
        // end.
        if (meanwhile)
            std::exchange(meanwhile, {})();
        if (cancellable && cancelAfterMs >= 0)
            QTimer::singleShot(cancelAfterMs, &m_context, [this] { cancelRequested(); });
    }

private:
    // Serves as the context of the timer: when this object is destroyed, a cancel request still
    // pending is dropped with it instead of calling into a dead object.
    QObject m_context;
};

// Ties the commands to a real history table, real files and fakes for the editor, dialogs and
// boxes. An open may return before it has finished, so a test starts a command, calls settle, and
// only then looks at the editor, the name, the status and the history.
class Opening : public test::DatabaseTest {
protected:
    // Uses EXPECT_TRUE because a function that returns a value cannot contain ASSERT_TRUE. The
    // file is flushed and closed when f is destroyed on return, before the caller uses the path.
    QString put(const QString &name, const QByteArray &content)
    {
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    static QByteArray gbk(const QString &text) { return QStringEncoder("GB18030").encode(text); }

    // Rows of table history with this name, and the date of the first.
    int rowsOf(const QString &name, QString *date = nullptr)
    {
        // Asks the table directly instead of going through HistoryStore, so a second row for the
        // same name would show. The date is taken from the first row only and stays untouched when
        // there is none.
        QSqlQuery q(dm.database());
        q.prepare(QStringLiteral("select opendate from history where filename = ?"));
        q.addBindValue(name);
        EXPECT_TRUE(q.exec());
        int n = 0;
        while (q.next()) {
            if (n++ == 0 && date)
                *date = q.value(0).toString();
        }
        return n;
    }

    test::FakeFileDialogs dialogs;
    MemoryEditor editor;
    HistoryStore history{dm};
    int stops = 0;
    bool reading = false;
    // A start value no command would set tells "status never reported" apart from "status
    // cleared", which is an empty string.
    QString status = QStringLiteral("<untouched>");
    // Its stop callback and the one given to commands raise the same counter, so a command that
    // also saves may count more than once.
    DocumentFiles files{DocumentServices{editor, dialogs, [this] { ++stops; }}};
    // No converter programs: every conversion fails at once.
    WordConverter noConverter{WordConverterOptions{QStringLiteral("/nonexistent/soffice"),
                                                   QStringLiteral("/nonexistent/antiword"), QString(), 1000}};
    // The open's continuation has run, or none was needed.
    static void settle(const DocumentCommands &c)
    {
        // The wait is bounded, so a command that never ends fails the test instead of hanging the
        // whole run. The static form takes the commands object, for tests that build their own
        // with another converter.
        EXPECT_TRUE(test::waitUntil([&] { return !c.isBusy(); }, 15'000)) << "the command never ended";
    }
    void settle() { settle(commands); }

    CountingWork work;
    // Declared last, so it is destroyed first, while the files, the history and the work it uses
    // still exist.
    DocumentCommands commands{OpenServices{files, editor, dialogs, history, noConverter, work, [this] { ++stops; },
                                           [this] { return reading; },
                                           [this](const QString &name) { status = name; }}};
};

} // namespace

TEST_F(Opening, NewEmptiesOrAsksAndDuringAReadingOnlyStops)
{
    const QString path = put(QStringLiteral("a.txt"), gbk(QStringLiteral("正文")));
    files.setCurrentFileName(path);
    editor.content = QStringLiteral("正文");

    // With a reading under way New only asks for the stop: the text, the name and the status stay
    // as they are, and no question comes.
    reading = true;
    commands.N35Click();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(editor.content, QStringLiteral("正文"));
    EXPECT_EQ(status, QStringLiteral("<untouched>"));
    reading = false;

    // Not modified: emptied without a question.
    commands.N35Click();
    EXPECT_TRUE(editor.content.isEmpty());
    // Emptying through setText would leave the flag set, so for an unmodified text the command has
    // to clear it as well.
    EXPECT_FALSE(editor.modified);
    EXPECT_TRUE(files.currentFileName().isEmpty());
    EXPECT_TRUE(status.isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Modified, Yes: saved (the untitled document asks for a name) and kept.
    editor.content = QStringLiteral("新的");
    editor.modified = true;
    boxes.nextChoices = {MessageBoxes::Choice::Yes};
    // The extension is appended as in any untitled Save, so the file to look for afterwards is
    // kept.txt.
    dialogs.nextPaths = {folder.file(QStringLiteral("kept"))};
    commands.N35Click();
    // Yes saves but does not go on to empty the editor: the text stays and merely stops counting
    // as modified.
    EXPECT_EQ(editor.content, QStringLiteral("新的"));
    EXPECT_FALSE(editor.modified);
    QFile kept(folder.file(QStringLiteral("kept.txt")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), gbk(QStringLiteral("新的")));

    // Modified, Cancel (Escape): nothing happens, the file name stays too.
    editor.content = QStringLiteral("又改了");
    editor.modified = true;
    files.setCurrentFileName(folder.file(QStringLiteral("kept.txt")));
    status = QStringLiteral("<untouched>");
    // The single queued choice was used up by the previous question, so this one is answered as
    // Cancel.
    commands.N35Click();
    EXPECT_EQ(editor.content, QStringLiteral("又改了"));
    EXPECT_TRUE(editor.modified);
    EXPECT_EQ(files.currentFileName(), folder.file(QStringLiteral("kept.txt")));
    EXPECT_EQ(status, QStringLiteral("<untouched>"));
    // The count runs over the whole test: one question from the Yes step and one from this step.
    // The unmodified step added none.
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown.at(1).kind, QStringLiteral("ask3"));

    // Modified, No: emptied, and the empty editor counts as modified.
    editor.modified = true;
    boxes.nextChoices = {MessageBoxes::Choice::No};
    commands.N35Click();
    EXPECT_TRUE(editor.content.isEmpty());
    EXPECT_TRUE(editor.modified);
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_EQ(boxes.shown.at(2).text, QStringLiteral("文章已被修改，要保存吗？"));
}

TEST_F(Opening, OpeningATextFileLoadsItNamesItAndRecordsItOnce)
{
    const QString path = put(QStringLiteral("报告.txt"), gbk(QStringLiteral("第一行\r\n第二行")));
    // The same name with a further extension is another file.
    history.recordHistory(path + QStringLiteral(".bak"));
    QString otherDate;
    rowsOf(path + QStringLiteral(".bak"), &otherDate);

    for (int round = 0; round < 2; ++round) {
        // Moves the clock on before each open, so the second one must store a later date. Together
        // with the single row this shows that reopening updates the entry instead of adding
        // another.
        clock.advance(60'000);
        dialogs.nextPaths = {path};
        commands.SB_openClick();
        settle();
    }
    // The CR LF of the file arrives in the editor as a plain LF.
    EXPECT_EQ(editor.content, QStringLiteral("第一行\n第二行"));
    EXPECT_FALSE(editor.modified);
    EXPECT_EQ(files.currentFileName(), path);
    EXPECT_TRUE(files.hasSaveTarget());
    EXPECT_EQ(status, path);
    QString date;
    EXPECT_EQ(rowsOf(path, &date), 1);
    EXPECT_EQ(date, storedDate(clock.now()));
    QString otherNow;
    rowsOf(path + QStringLiteral(".bak"), &otherNow);
    EXPECT_EQ(otherNow, otherDate);
    // The dialog starts in the Documents folder while nothing was chosen, then beside the current
    // document; it offers both kinds and then every file.
    ASSERT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.requests.at(0).dir, documentsFolder());
    // By now the first open has made the file the current document, and its folder comes before
    // the Documents folder.
    EXPECT_EQ(dialogs.requests.at(1).dir, QFileInfo(path).absolutePath());
    EXPECT_EQ(dialogs.requests.at(0).filter,
              QStringLiteral("文本文件(*.txt);;Word文件(*.doc *.docx *.odt);;所有文件(*)"));
    // Reading and decoding went to the background work.
    EXPECT_EQ(work.labels.size(), 2);
    // Each of the two opens sends at least one stop request; the exact number is left open.
    EXPECT_GE(stops, 2);
}

TEST_F(Opening, CancelledUnreadableOrRefusedOpensChangeNothingButTheEditor)
{
    const QString mine = put(QStringLiteral("mine.txt"), gbk(QStringLiteral("我的")));
    files.setCurrentFileName(mine);
    editor.content = QStringLiteral("我的");
    // Taken before the failing opens, so the final comparison shows that none of them entered a
    // name in the history.
    const QStringList before = history.historyFileNames();

    dialogs.nextPaths = {QString()};
    commands.SB_openClick();
    settle();
    EXPECT_EQ(editor.content, QStringLiteral("我的"));
    // Checks that setText was not called at all, since setting the same text again would leave the
    // content looking untouched.
    EXPECT_EQ(editor.loads, 0);

    // The length is given because the data contains NULs, at which a plain literal would be cut
    // off. The name ends in .txt, so the content and not the extension must lead to the error.
    const QString binary = put(QStringLiteral("picture.txt"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\r", 12));
    const QString missing = folder.file(QStringLiteral("gone.txt"));
    for (const QString &path : {binary, missing}) {
        boxes.shown.clear();
        // Without this a leftover flag would bring up the question about saving first, and the
        // count of exactly one box would no longer hold.
        editor.modified = false;
        dialogs.nextPaths = {path};
        commands.SB_openClick();
        settle();
        ASSERT_EQ(boxes.shown.size(), 1) << path.toStdString();
        EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("error"));
        EXPECT_TRUE(boxes.shown.at(0).text.contains(QFileInfo(path).fileName()));
        // The editor has been emptied by the time reading fails, yet the current name and the
        // history keep their former state.
        EXPECT_TRUE(editor.content.isEmpty());
    }
    EXPECT_EQ(files.currentFileName(), mine);
    EXPECT_EQ(history.historyFileNames(), before);
}

TEST_F(Opening, ALargeFileAsksFirst)
{
    const QString big = put(QStringLiteral("big.txt"), QByteArray(2000, 'x'));
    // Lowered so that 2000 bytes already count as large, which spares the test a really big file.
    commands.setLargeFileLimit(1000);
    editor.content = QStringLiteral("留着");

    // Refusing must take effect before anything changes: the text stays and no row is added. The
    // same file is then accepted, and is loaded and recorded.
    boxes.nextAnswers = {false};
    dialogs.nextPaths = {big};
    commands.SB_openClick();
    settle();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.at(0).text.contains(big));
    EXPECT_EQ(editor.content, QStringLiteral("留着"));
    EXPECT_EQ(rowsOf(big), 0);

    boxes.nextAnswers = {true};
    dialogs.nextPaths = {big};
    commands.SB_openClick();
    settle();
    EXPECT_EQ(editor.content, QString(2000, QLatin1Char('x')));
    EXPECT_EQ(rowsOf(big), 1);
}

TEST_F(Opening, AFailedConversionNamesAndRecordsTheDocumentButSaveAsksForAName)
{
    const QString doc = put(QStringLiteral("letter.docx"), QByteArray("not really a document"));
    editor.content = QStringLiteral("旧");
    dialogs.nextPaths = {doc};
    // Both converter paths lead nowhere, so the conversion fails at once without depending on what
    // is installed on the machine.
    commands.SB_openClick();
    settle();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("message"));
    EXPECT_EQ(boxes.shown.at(0).text, doc + QStringLiteral(" 可能已打开"));
    EXPECT_TRUE(editor.content.isEmpty());
    // The failed document still becomes the current one and gets its history row, although no text
    // was loaded from it.
    EXPECT_EQ(files.currentFileName(), doc);
    EXPECT_EQ(rowsOf(doc), 1);

    // The document's own file is never overwritten with plain text.
    editor.content = QStringLiteral("打的字");
    // The dialog is answered with cancel, so the check below can only find the original bytes if
    // Save did not write to the document by itself.
    dialogs.nextPaths = {QString()};
    files.SB_saveClick();
    EXPECT_EQ(dialogs.requests.last().kind, QStringLiteral("save"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not really a document"));
}

TEST_F(Opening, TheHistoryOpensWhatExistsAndSaysWhenAFileIsGone)
{
    const QString text = put(QStringLiteral("h.txt"), gbk(QStringLiteral("历史")));
    const QString rtf = put(QStringLiteral("h.rtf"), QByteArray("{\\rtf1 x}"));
    const QString gone = folder.file(QStringLiteral("gone.txt"));
    history.recordHistory(text);
    history.recordHistory(rtf);

    // No entry chosen: the command does nothing, and does not even ask a running reading to stop.
    commands.openFromHistory(std::nullopt);
    settle();
    EXPECT_EQ(stops, 0);

    // Gone: the warning, the editor keeps its text, the name is the missing file's, and Save does
    // not write the editor's text under it.
    editor.content = QStringLiteral("手写的");
    commands.openFromHistory(gone);
    settle();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("warning"));
    EXPECT_EQ(boxes.shown.at(0).text, QStringLiteral("文件不存在!"));
    EXPECT_EQ(editor.content, QStringLiteral("手写的"));
    EXPECT_EQ(files.currentFileName(), gone);
    // The missing file's name is current but no target for Save, so the text that stayed in the
    // editor is not written under a name it does not belong to.
    EXPECT_FALSE(files.hasSaveTarget());

    // Both files were recorded at the same clock time. Five seconds later the reopened text file
    // gets a newer date and must come first in the list.
    clock.advance(5000);
    commands.openFromHistory(text);
    settle();
    EXPECT_EQ(editor.content, QStringLiteral("历史"));
    EXPECT_FALSE(editor.modified);
    EXPECT_EQ(status, text);
    EXPECT_TRUE(files.hasSaveTarget());
    EXPECT_EQ(history.historyFileNames().first(), text);

    // Another kind of file: the editor is emptied and nothing is loaded.
    commands.openFromHistory(rtf);
    settle();
    EXPECT_TRUE(editor.content.isEmpty());
    EXPECT_EQ(files.currentFileName(), rtf);

    // During a reading only the stop request goes out.
    reading = true;
    editor.content = QStringLiteral("读着");
    commands.openFromHistory(text);
    settle();
    EXPECT_EQ(editor.content, QStringLiteral("读着"));
}

// Runs each way of replacing the text against each outcome of the save, nine rounds in all. Only
// when the text was really written may the new one take its place; a cancelled dialog and a failed
// write must both leave the typed text, its flag and the empty name alone.
TEST_F(Opening, TheTypedTextStaysWhenTheSaveItWasToGetDidNotHappen)
{
    const QString other = put(QStringLiteral("other.txt"), gbk(QStringLiteral("别的")));
    history.recordHistory(other);
    const struct {
        const char *what;
        QString saveAs; // the save dialog's answer
        bool saved;
    } saves[] = {
        {"save dialog cancelled", QString(), false},
        {"write failed", folder.file(QStringLiteral("no/such/folder/typed")), false},
        {"saved", folder.file(QStringLiteral("typed")), true},
    };
    const struct {
        const char *what;
        std::function<void()> replace;
        QString replacedBy;
    } replacing[] = {
        {"open", [&] { commands.SB_openClick(); settle(); }, QStringLiteral("别的")},
        {"history", [&] { commands.openFromHistory(other); settle(); }, QStringLiteral("别的")},
        {"draft", [&] { commands.openDraft(QStringLiteral("草稿")); }, QStringLiteral("草稿")},
    };
    for (const auto &save : saves) {
        for (const auto &command : replacing) {
            SCOPED_TRACE(std::string(command.what) + ", " + save.what);
            // Leaves the document untitled again after a round that opened a file, so Save has to
            // go through the dialog.
            files.setNameOfUnloadedFile(QString());
            editor.content = QStringLiteral("打的字");
            editor.modified = true;
            boxes.shown.clear();
            boxes.nextChoices = {MessageBoxes::Choice::Yes};
            dialogs.requests.clear();
            // A name of its own each time: an existing target would ask once more.
            const QString saveAs = save.saveAs.isEmpty() ? QString() : save.saveAs + QString::fromLatin1(command.what);
            // The answers are used in order: the first goes to the save dialog, the second to the
            // open dialog, which only the open command shows, and only after a successful save.
            dialogs.nextPaths = {saveAs, other};
            command.replace();

            ASSERT_FALSE(boxes.shown.isEmpty());
            EXPECT_EQ(boxes.shown.at(0).text, QStringLiteral("文章已被修改，要保存吗？"));
            ASSERT_FALSE(dialogs.requests.isEmpty());
            EXPECT_EQ(dialogs.requests.at(0).kind, QStringLiteral("save"));
            if (save.saved) {
                EXPECT_EQ(editor.content, command.replacedBy);
                EXPECT_FALSE(editor.modified);
                continue;
            }
            EXPECT_EQ(editor.content, QStringLiteral("打的字"));
            EXPECT_TRUE(editor.modified);
            EXPECT_TRUE(files.currentFileName().isEmpty());
            EXPECT_EQ(dialogs.requests.size(), 1); // no open dialog after the failed save
            // A failed write says why.
            EXPECT_EQ(boxes.shown.size(), save.saveAs.isEmpty() ? 1 : 2);
        }
    }
}

TEST_F(Opening, EscapeAtTheSaveQuestionKeepsTheTypedTextAndOpensNothing)
{
    const QString other = put(QStringLiteral("other.txt"), gbk(QStringLiteral("别的")));
    history.recordHistory(other);
    const struct {
        const char *what;
        std::function<void()> replace;
    } replacing[] = {
        {"open", [&] { commands.SB_openClick(); settle(); }},
        {"history", [&] { commands.openFromHistory(other); settle(); }},
        {"draft", [&] { commands.openDraft(QStringLiteral("草稿")); }},
    };
    for (const auto &command : replacing) {
        editor.content = QStringLiteral("打的字");
        editor.modified = true;
        boxes.shown.clear();
        boxes.nextChoices = {MessageBoxes::Choice::Cancel};
        dialogs.requests.clear();
        // An answer is ready in case a dialog should appear; the empty request list below shows
        // that none did.
        dialogs.nextPaths = {other};
        command.replace();
        ASSERT_EQ(boxes.shown.size(), 1) << command.what;
        EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("ask3")) << command.what;
        EXPECT_EQ(editor.content, QStringLiteral("打的字")) << command.what;
        EXPECT_TRUE(editor.modified) << command.what;
        EXPECT_TRUE(dialogs.requests.isEmpty()) << command.what << ": neither a save nor an open dialog";
    }
}

TEST_F(Opening, AFileWithUnreadableBytesSaysSoOnceAndAnUnchangedSaveKeepsItByteForByte)
{
    // The first three characters take nine bytes in UTF-8 and six in GB18030, so the stray bytes
    // put in below fall between two characters and damage neither neighbour.
    const QByteArray utf8 = QStringLiteral("通知：明天上午九点开会。\n请准时参加。\n").toUtf8();
    const QByteArray gb = gbk(QStringLiteral("通知：明天上午九点开会。\r\n请准时参加。\r\n"));
    const struct {
        const char *what;
        QByteArray file;
        QString says;
    } cases[] = {
        {"UTF-8 with a stray byte", utf8.first(9) + QByteArray("\xff") + utf8.sliced(9), QStringLiteral("1 个字节无法按 UTF-8")},
        {"GBK with FF 80", gb.first(6) + QByteArray("\xff\x80") + gb.sliced(6), QStringLiteral("2 个字节无法按 GB18030")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = put(QStringLiteral("notice.txt"), c.file);
        boxes.shown.clear();
        dialogs.nextPaths = {path};
        commands.SB_openClick();
        settle();
        // One box for the whole open, however many bytes are unreadable: the count is part of its
        // text, 1 for the single FF and 2 for FF 80.
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("warning"));
        EXPECT_TRUE(boxes.shown.at(0).text.contains(c.says)) << boxes.shown.at(0).text.toStdString();
        EXPECT_TRUE(editor.content.contains(QStringLiteral("请准时参加")));
        EXPECT_FALSE(editor.modified);

        // The unreadable bytes cannot be told from the visible text alone, so an unchanged save
        // has to bring back the original ones. The two cases also differ in their line breaks, LF
        // and CR LF, and both must survive.
        EXPECT_TRUE(files.SB_saveClick());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().toHex(' ').toStdString(), c.file.toHex(' ').toStdString());
        EXPECT_EQ(boxes.shown.size(), 1);
    }
}

TEST_F(Opening, OnlyRegularFilesAreOpenedAndTheRestSaySo)
{
    // Opening a pipe for reading waits until someone writes to it, so the kind of file has to be
    // checked before it is opened.
    const QString fifo = folder.file(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder.file(QStringLiteral("zero.txt"));
    // This link leads to a device that delivers zeros without end; reading to the end of the file
    // would never finish. The .docx link below takes the same check along the path for Word
    // documents.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString device = folder.file(QStringLiteral("device.docx"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    editor.content = QStringLiteral("留着");
    for (const QString &path : {fifo, zero, device}) {
        SCOPED_TRACE(path.toStdString());
        boxes.shown.clear();
        dialogs.nextPaths = {path};
        commands.SB_openClick();
        settle();
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("error"));
        EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("不是普通文件")));
        // Has to be checked here, as the next line enters the path itself to try the same file by
        // way of the history.
        EXPECT_EQ(rowsOf(path), 0);

        history.recordHistory(path);
        boxes.shown.clear();
        commands.openFromHistory(path);
        settle();
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("不是普通文件")));
    }
    EXPECT_EQ(editor.content, QStringLiteral("留着"));
    // No work was started in any round, so the refusal comes before reading or converting. That is
    // also why the text in the editor is still there.
    EXPECT_TRUE(work.labels.isEmpty());
}

TEST_F(Opening, AHangingConverterCanBeCancelledAndATimeOutIsCalledOne)
{
    // A stand-in office that never ends.
    const QString fake = folder.file(QStringLiteral("hanging-office"));
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // With exec the shell turns into sleep instead of starting it as a child, so ending the
        // process that was launched ends the sleep too.
        f.write("#!/bin/sh\nexec sleep 600\n");
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString doc = put(QStringLiteral("letter.docx"), QByteArray("x"));
    const struct {
        const char *what;
        int timeoutMs;
        int cancelAfterMs;
    } cases[] = {
        {"cancelled", 60'000, 200},
        {"timed out", 500, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WordConverter hanging{WordConverterOptions{fake, QStringLiteral("/nonexistent/antiword"), QString(), c.timeoutMs}};
        // The callbacks for stopping, for asking about a reading and for the status are left
        // empty, so the commands also have to work without them.
        DocumentCommands open{OpenServices{files, editor, dialogs, history, hanging, work, {}, {}, {}}};
        files.setNameOfUnloadedFile(QString());
        editor.content = QStringLiteral("留着");
        editor.modified = false;
        boxes.shown.clear();
        work.cancelAfterMs = c.cancelAfterMs;
        dialogs.nextPaths = {doc};
        // Measures real time and hides the clock of the fixture, which moves only when a test
        // advances it.
        QElapsedTimer clock;
        clock.start();
        open.SB_openClick();
        settle(open);
        EXPECT_LT(clock.elapsed(), 10'000);
        EXPECT_TRUE(work.offeredCancel);
        if (c.cancelAfterMs >= 0) {
            // Nothing happened: no box, the text, the name and the history as they were.
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(editor.content, QStringLiteral("留着"));
            EXPECT_TRUE(files.currentFileName().isEmpty());
            EXPECT_EQ(rowsOf(doc), 0);
        } else {
            ASSERT_EQ(boxes.shown.size(), 1);
            // The limit of 500 ms is reported as 1 second, not as 0.
            EXPECT_EQ(boxes.shown.at(0).text, doc + QStringLiteral(" 的转换在 1 秒内没有完成，已停止转换。"));
            EXPECT_TRUE(editor.content.isEmpty());
            // A time-out is treated like a failed conversion, with the editor emptied and the
            // document recorded, whereas cancelling leaves everything as it was.
            EXPECT_EQ(rowsOf(doc), 1);
        }
    }
}

TEST_F(Opening, AFileHandedOverWhileACommandIsBusyOpensWhenItHasEnded)
{
    const QString first = put(QStringLiteral("first.txt"), gbk(QStringLiteral("第一")));
    const QString second = put(QStringLiteral("second.txt"), gbk(QStringLiteral("第二")));
    // A second start hands its file over while the first one loads.
    work.meanwhile = [&] { commands.openFile(second); };
    dialogs.nextPaths = {first};
    commands.SB_openClick();
    // Waits for both conditions: the text alone may be in place before the command has finished
    // its remaining steps, such as the history row checked below.
    ASSERT_TRUE(test::waitUntil([&] { return editor.content == QStringLiteral("第二") && !commands.isBusy(); }));
    // The first one loaded in full before the second began.
    EXPECT_EQ(editor.texts, (QStringList{QString(), QStringLiteral("第一"), QString(), QStringLiteral("第二")}));
    EXPECT_EQ(files.currentFileName(), second);
    EXPECT_EQ(rowsOf(first), 1);
    EXPECT_EQ(rowsOf(second), 1);
}

// A stand-in for antiword that takes its time, then prints the text of any ".doc".
class SlowConversion : public Opening {
protected:
    QString converterScript(const QByteArray &body)
    {
        const QString path = folder.file(QStringLiteral("slow-antiword"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        // Closed before it is run: Linux refuses to execute a file that is still open for writing,
        // and the script could still be sitting in the buffer.
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    WordConverter converter(const QByteArray &body, int timeoutMs = 60'000)
    {
        // The path for soffice leads nowhere, so the text can only come from the script.
        return WordConverter{WordConverterOptions{QStringLiteral("/nonexistent/soffice"), converterScript(body), QString(), timeoutMs}};
    }
};

TEST_F(SlowConversion, TimersAndHandOversDuringTheWorkRunOutsideTheCommandWhichEndsAfterwards)
{
    WordConverter slow = converter("sleep 0.5\nprintf '转换的文字\\n'\n");
    DocumentCommands open{OpenServices{files, editor, dialogs, history, slow, work, {}, {}, {}}};
    const QString doc = put(QStringLiteral("letter.doc"), QByteArray("x"));
    const QString second = put(QStringLiteral("second.txt"), gbk(QStringLiteral("第二")));
    editor.content = QStringLiteral("留着");

    // True only while SB_openClick is on the stack. A timer that sees it true was run by an event
    // loop inside the command, which is what this test rules out.
    bool insideCommand = false;
    struct {
        // The start values are those that would fail the checks, so a timer that never ran cannot
        // pass for a correct one.
        bool fired = false, inside = true, busy = false;
        QString text;
    } timer;
    // A timer due while the conversion runs (the hourly announcement, the scheduled stop) and a
    // file handed over by a second start from it.
    work.meanwhile = [&] {
        // Due at the next turn of the event loop, while the script still sleeps for half a second.
        // The state is noted before the two commands are tried, so they cannot affect it.
        QTimer::singleShot(0, [&] {
            timer = {true, insideCommand, open.isBusy(), editor.content};
            runCommand([&] { open.openFile(second); });
            // A handed over file waits its turn, but a history command during the work is dropped.
            // If it were queued, the document would be converted again and texts would hold more
            // than three entries.
            runCommand([&] { open.openFromHistory(doc); }); // busy: does nothing
        });
    };
    dialogs.nextPaths = {doc};
    insideCommand = true;
    open.SB_openClick();
    insideCommand = false;
    // Returned at once, the conversion under way.
    EXPECT_TRUE(open.isBusy());
    EXPECT_EQ(editor.content, QStringLiteral("留着"));

    ASSERT_TRUE(test::waitUntil([&] { return timer.fired; }));
    EXPECT_FALSE(timer.inside);
    EXPECT_TRUE(timer.busy);
    EXPECT_EQ(timer.text, QStringLiteral("留着"));

    ASSERT_TRUE(test::waitUntil([&] { return editor.content == QStringLiteral("第二") && !open.isBusy(); }, 15'000));
    // The converted text, the emptying before the second file, and the text of that file. Nothing
    // was emptied at the start of the conversion, so the old text stayed visible until the new one
    // was ready.
    ASSERT_EQ(editor.texts.size(), 3);
    EXPECT_TRUE(editor.texts.at(0).startsWith(QStringLiteral("转换的文字")));
    EXPECT_EQ(rowsOf(doc), 1);
    EXPECT_EQ(rowsOf(second), 1);
    EXPECT_EQ(files.currentFileName(), second);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(SlowConversion, CommandsDestroyedWhileAConversionRunsEndItAndChangeNothing)
{
    const QString pidFile = folder.file(QStringLiteral("pid"));
    // The shell writes its own process number and then becomes sleep by exec, which keeps that
    // number, so the file names the very process that has to disappear.
    WordConverter hanging = converter("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 600\n");
    const QString doc = put(QStringLiteral("letter.doc"), QByteArray("x"));
    editor.content = QStringLiteral("留着");
    auto open = std::make_unique<DocumentCommands>(OpenServices{files, editor, dialogs, history, hanging, work, {}, {}, {}});
    dialogs.nextPaths = {doc};
    open->SB_openClick();
    // The shell creates the file before echo fills it, so the wait is for content and not merely
    // for existence.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(f.readAll().trimmed().toInt());
    // Zero would make the kill below address the test's own process group and succeed, which says
    // nothing about the converter.
    ASSERT_GT(pid, 0);

    QElapsedTimer clock;
    clock.start();
    // Destroying the commands must end the converter and return soon, without waiting for the 600
    // seconds of sleep.
    open.reset();
    EXPECT_LT(clock.elapsed(), 10'000);
    EXPECT_FALSE(work.isRunning());
    // Signal 0 is not delivered and only asks whether the process exists. A process that has ended
    // but was not waited for still counts as existing, so this also requires the converter to have
    // been reaped.
    EXPECT_NE(::kill(pid, 0), 0) << "the converter still runs";
    // Whatever was still due for the command does not come.
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(editor.content, QStringLiteral("留着"));
    EXPECT_EQ(editor.loads, 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(rowsOf(doc), 0);
    EXPECT_TRUE(files.currentFileName().isEmpty());
}
