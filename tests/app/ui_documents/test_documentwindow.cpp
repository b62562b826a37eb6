// The whole program with answering dialogs and boxes: the history list, the draft grid under the
// editor and the find strip of the side panel, each through its own controls.

#include "app/AppController.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/window/Tf_vocarn.h"
#include "documents/files/DocumentFiles.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>

using namespace velmora;

namespace {

// Starts the whole program on a copied database and works the history list, the draft grid, the
// side panel and file opening through their controls. Rows are written with sql() and most files
// with put(), usually before start(), because the lists are filled from the database while the
// program starts. Opening a file finishes in the background, so tests wait for the text or a box
// before they go on, while a draft is in the editor as soon as the key press returns. Dialog and
// box answers are queued ahead of the control that uses them.
class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbPath = test::copyDeliveredDatabase(folder);
        if (dbPath.isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
    }
    void TearDown() override { app.reset(); }

    void sql(const QString &statement)
    {
        // A connection name of its own keeps this apart from the default connection.
        const QString name = QStringLiteral("setup");
        {
            // The inner block destroys the query and the database handle before removeDatabase
            // runs. Qt complains that the connection is still in use if either is alive at that
            // point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dbPath);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void start()
    {
        AppPlatform parts = fakes.services();
        parts.boxes = &boxes;
        parts.fileDialogs = &dialogs;
        parts.makeAudio = [] { return std::make_unique<test::FakeAudioLibrary>(); };
        parts.makeVoice = [](AudioLibrary &) { return std::make_unique<test::FakeSpeechVoice>(); };
        app = std::make_unique<AppController>(parts);
        ASSERT_TRUE(app->start());
        memo = test::WindowControls(app->window()).Memo1;
    }
    test::WindowControls ui() { return test::WindowControls(app->window()); }
    QString put(const QString &name, const QByteArray &content)
    {
        QFile f(folder.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // The file closes as the function returns, so its bytes are on disk before the caller
        // hands the path to the program.
        return f.fileName();
    }

    test::ProgramFolder folder;
    QString dbPath;
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    test::FakeFileDialogs dialogs;
    std::unique_ptr<AppController> app;
    QPlainTextEdit *memo = nullptr;
};

} // namespace

// Follows one entry through click, double click and deletion, then empties the editor with New.
// Deleting touches the record alone: the open text, the file name and the status panel's source
// stay as they were.
TEST_F(Window, TheHistoryListOpensDeletesAndHints)
{
    const QString older = put(QStringLiteral("older.txt"), QByteArray("older"));
    const QString newer = put(QStringLiteral("newer.txt"), QByteArray("newer"));
    sql(QStringLiteral("insert into history values ('%1', '2014-01-01 10:00:00.000')").arg(older));
    sql(QStringLiteral("insert into history values ('%1', '2014-02-01 10:00:00.000')").arg(newer));
    start();
    QListWidget *list = ui().ListBox1;
    ASSERT_EQ(list->count(), 2);
    // The older row was inserted first, yet the newer one is on top, so the list goes by the
    // stored time, latest first.
    EXPECT_EQ(list->item(0)->text(), newer);

    // A click shows the full name as the hint; a double click opens it.
    const QRect second = list->visualItemRect(list->item(1));
    // Item rectangles are in viewport coordinates, so the click is sent to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list->toolTip(), older);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    // The file loads in the background; the command ends once it is in.
    ASSERT_TRUE(test::waitUntil([&] { return memo->toPlainText() == QStringLiteral("older"); }));
    EXPECT_EQ(app->currentFileName(), older);
    EXPECT_EQ(app->window().statusText(2), older);

    // Deleting the record leaves the editor and the name alone; the list loses the entry.
    ui().D2->trigger();
    // The clicks left the older entry current, so that is the one deleted, even though its file is
    // open in the editor.
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("older"));
    EXPECT_EQ(app->currentFileName(), older);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // New from the tool button empties the unmodified editor and the status panel.
    ui().SB_new->click();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(app->window().statusText(2).isEmpty());
    EXPECT_TRUE(app->currentFileName().isEmpty());
}

TEST_F(Window, TheDraftGridListsByOrderAndOpensWithTheKeys)
{
    // The rows go in with order numbers 2, 0 and 1 and must come out as new, first, second.
    sql(QStringLiteral("insert into draft (name, orderno, memory) values ('second', 2, 'body two')"));
    sql(QStringLiteral("insert into draft (name, orderno, memory) values ('new', 0, null)"));
    sql(QStringLiteral("insert into draft (name, orderno, memory) values ('first', 1, 'body one')"));
    start();
    DraftGrid *grid = ui().SGrid1;
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->text(0, 1), QStringLiteral("new"));
    // The null body of this draft is shown as empty text.
    EXPECT_EQ(grid->text(0, 2), QString());
    // Column 0 holds the row number counted from 1, so row 2 shows 3.
    EXPECT_EQ(grid->text(2, 0), QStringLiteral("3"));
    EXPECT_EQ(grid->text(2, 1), QStringLiteral("second"));

    // A file is the document: opening a draft keeps it as Save's target.
    const QString file = put(QStringLiteral("mine.txt"), QByteArray("mine"));
    dialogs.nextPaths = {file};
    ui().SB_open->click();
    ASSERT_TRUE(test::waitUntil([&] { return memo->toPlainText() == QStringLiteral("mine"); }));
    grid->setCurrentCell(1, 1);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Emptying the editor between the keys proves that Space loads the draft too, and does not
        // just find the text Return left there. With the modified flag down, no question about
        // saving comes up.
        memo->clear();
        memo->document()->setModified(false);
        QTest::keyClick(grid, key);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("body one"));
        EXPECT_FALSE(memo->document()->isModified());
    }
    // The draft's text is in the editor, but the file opened before is still the current name and
    // the save target.
    EXPECT_EQ(app->currentFileName(), file);
    EXPECT_TRUE(app->documents().hasSaveTarget());

    // "显示表格" hides the grid at once and is stored at once.
    ui().chk_showgrid->click();
    // Visibility is asked relative to the window, so the answer depends on the grid and the
    // widgets between them, not on whether the window itself is on screen.
    EXPECT_FALSE(grid->isVisibleTo(&app->window()));
    QFile ini(folder.file(QStringLiteral("setinfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The file is read right after the click with no wait, so the setting has to be written during
    // the click and not at exit.
    EXPECT_TRUE(ini.readAll().contains("Showgrid=0"));
}

// Opens the side panel, replaces all matches and closes it again. The two images swap roles:
// Image1 opens the panel and disappears, Image2 closes it.
TEST_F(Window, TheSidePanelsReplaceAllIsOneStepToUndo)
{
    start();
    EXPECT_FALSE(ui().Panel7->isVisibleTo(&app->window()));
    ui().Image1->click();
    EXPECT_TRUE(ui().Panel7->isVisibleTo(&app->window()));
    EXPECT_EQ(ui().Panel7->height(), 129);
    EXPECT_FALSE(ui().Image1->isVisibleTo(&app->window()));

    const QString text = QStringLiteral("甲ab乙\nAB丙 ab");
    memo->setPlainText(text);
    ui().Panel7->findChild<QLineEdit *>(QStringLiteral("Fedit"))->setText(QStringLiteral("ab"));
    ui().Panel7->findChild<QLineEdit *>(QStringLiteral("Redit"))->setText(QStringLiteral("字"));
    ui().Panel7->findChild<QToolButton *>(QStringLiteral("SpeedButton4"))->click();
    // The matches are ab, AB and ab, so case is ignored and the box must report 3. One undo then
    // has to restore all three, including the capitals.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("甲字乙\n字丙 字"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("message"));
    EXPECT_EQ(boxes.shown.at(0).text, QStringLiteral("\"ab\" 共替换 3 处。"));
    memo->undo();
    EXPECT_EQ(memo->toPlainText(), text);

    ui().Image2->click();
    EXPECT_FALSE(ui().Panel7->isVisibleTo(&app->window()));
    // With the find strip closed, the outer panel shrinks back to the height of Panel6 alone.
    EXPECT_EQ(ui().Panel5->height(), ui().Panel6->height());
}

TEST_F(Window, ShowGridFollowsTheKeyboardAndAScreenReaderToo)
{
    start();
    QCheckBox *box = ui().chk_showgrid;
    DraftGrid *grid = ui().SGrid1;
    // Opens the file anew on each call, so it reports what is on disk at that moment. An
    // unreadable file counts as not stored.
    const auto stored = [&] {
        QFile ini(folder.file(QStringLiteral("setinfo.ini")));
        return ini.open(QIODevice::ReadOnly) && ini.readAll().contains("Showgrid=1");
    };
    const struct {
        const char *what;
        std::function<void()> toggle;
    } ways[] = {
        {"space key", [&] {
             box->setFocus();
             QTest::keyClick(box, Qt::Key_Space);
         }},
        {"screen reader's toggle action", [&] {
             QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
             ASSERT_NE(a, nullptr);
             ASSERT_NE(a->actionInterface(), nullptr);
             a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
         }},
    };
    // The two ways flip the box in opposite directions, so both the shown and the hidden state are
    // checked against the grid and the settings file, whichever one the program starts with.
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        const bool before = box->isChecked();
        way.toggle();
        // Stops the test if the toggle did nothing; the checks below would otherwise pass on an
        // unchanged state that already agreed.
        ASSERT_NE(box->isChecked(), before);
        EXPECT_EQ(grid->isVisibleTo(&app->window()), box->isChecked());
        EXPECT_EQ(stored(), box->isChecked());
    }
}

// The user answers Yes to saving and then cancels the save dialog. The draft must not open,
// because it would replace text that was not saved.
TEST_F(Window, ADraftWaitsForTheSaveTheUserAskedFor)
{
    sql(QStringLiteral("insert into draft (name, orderno, memory) values ('one', 1, 'body one')"));
    start();
    memo->setPlainText(QStringLiteral("typed"));
    memo->document()->setModified(true);
    ui().SGrid1->setCurrentCell(0, 1);
    boxes.nextChoices = {MessageBoxes::Choice::Yes};
    dialogs.nextPaths = {QString()}; // the save dialog cancelled
    ui().N43->trigger();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("typed"));
    EXPECT_TRUE(memo->document()->isModified());
    // Just the question was shown: cancelling the dialog is not reported as an error.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).text, QStringLiteral("文章已被修改，要保存吗？"));
}

// The stray byte is 0xff, which cannot occur in UTF-8. The editor shows it as the replacement
// character U+FFFD, yet saving the untouched text must give back the original byte. The literal is
// split before B because B is a hex digit and would be read as part of the escape in front of it.
TEST_F(Window, AFileWithAnUnreadableByteComesBackFromTheEditorUnchanged)
{
    // LF breaks, a tab, a no-break space and a stray byte: all of it as the editor gives it back.
    const QByteArray file = QByteArray("\xe9\x80\x9a\xe7\x9f\xa5\xff\tA\xc2\xa0" "B\n\xe7\xbb\x93\xe6\x9d\x9f\n");
    const QString path = put(QStringLiteral("notice.txt"), file);
    start();
    dialogs.nextPaths = {path};
    ui().SB_open->click();
    ASSERT_TRUE(test::waitUntil([&] { return !boxes.shown.isEmpty(); }));
    ASSERT_EQ(boxes.shown.size(), 1);
    // Opening reports how many bytes could not be read, here 1.
    EXPECT_TRUE(boxes.shown.at(0).text.contains(QStringLiteral("1 个字节")));
    EXPECT_TRUE(memo->toPlainText().startsWith(QStringLiteral("通知\uFFFD")));
    ui().SB_save->click();
    // Still one box: an unchanged text is saved without a question.
    EXPECT_EQ(boxes.shown.size(), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as hex, so that a failure prints legible bytes.
    EXPECT_EQ(f.readAll().toHex(' ').toStdString(), file.toHex(' ').toStdString());

    // Typed into, the save asks first.
    memo->appendPlainText(QStringLiteral("补充"));
    boxes.nextChoices = {MessageBoxes::Choice::Cancel};
    ui().SB_save->click();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown.at(1).kind, QStringLiteral("ask3"));
    // The earlier readAll left the position at the end. Cancel must have left the file as it was,
    // without the appended line.
    f.seek(0);
    EXPECT_EQ(f.readAll(), file);
}

TEST_F(Window, AnLfFileOpenedAndSavedUnchangedKeepsItsBytesAndEditsKeepItsLineBreaks)
{
    const QByteArray file = QStringLiteral("通知\n明天开会。\n").toUtf8();
    const QString path = put(QStringLiteral("lf.txt"), file);
    start();
    dialogs.nextPaths = {path};
    ui().SB_open->click();
    ASSERT_TRUE(test::waitUntil([&] { return memo->toPlainText() == QStringLiteral("通知\n明天开会。\n"); }));
    ui().SB_save->click();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toHex(' ').toStdString(), file.toHex(' ').toStdString());
    // Closed so that it can be opened again after the second save and read from the start.
    f.close();

    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(QStringLiteral("请准时。\n"));
    ui().SB_save->click();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The added line gets a bare line feed like the others, and the file stays UTF-8.
    EXPECT_EQ(f.readAll(), QStringLiteral("通知\n明天开会。\n请准时。\n").toUtf8());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.value(0).text.toStdString();
}

// The program ends while a document converts (the session ends, a scheduled exit): the converter
// is ended with it, and nothing of the open runs on what is being taken apart.
TEST_F(Window, EndingTheProgramWhileADocumentConvertsEndsTheConverter)
{
    // The office on PATH is a stand-in that never ends.
    const QString bin = folder.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString pidFile = folder.file(QStringLiteral("office.pid"));
    QFile office(bin + QStringLiteral("/soffice"));
    ASSERT_TRUE(office.open(QIODevice::WriteOnly));
    // The script writes its own process id and then becomes sleep through exec, which keeps that
    // id. The process checked at the end is therefore the long-running one and not a shell around
    // it.
    office.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 600\n");
    office.close();
    office.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ':' + path);
    start();
    qputenv("PATH", path);

    memo->setPlainText(QStringLiteral("留着"));
    memo->document()->setModified(false);
    dialogs.nextPaths = {put(QStringLiteral("letter.docx"), QByteArray("x"))};
    ui().SB_open->click();
    // Waits for content and not just for the file, since the shell creates it empty before echo
    // writes to it.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile f(pidFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(f.readAll().trimmed().toInt());
    // A zero or negative id would make kill address a whole process group.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("留着"));

    QElapsedTimer clock;
    clock.start();
    app.reset();
    EXPECT_LT(clock.elapsed(), 10'000);
    // Signal 0 delivers nothing and just tests whether the process exists. An ended child that was
    // not collected still counts as existing, so the program must also have waited for it.
    EXPECT_NE(::kill(pid, 0), 0) << "the converter outlived the program";
    // The condition is never true, so this simply passes 200 ms in which a late result of the open
    // could still raise a box.
    test::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(boxes.shown.isEmpty());
}
