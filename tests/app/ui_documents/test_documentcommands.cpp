// The whole program with answering dialogs and boxes: the editor's markup insertions from the
// context menu, and Save, Save as and exit's save from their controls.

#include "app/AppController.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/window/Tf_vocarn.h"
#include "documents/files/DocumentFiles.h"
#include "reading/engine/ReadingCommands.h"
#include "reading/engine/ReadingState.h"
#include "reading/ui/TFinsertrate.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Builds the whole program on fake platform parts and works the editor's insert, Save and exit
// controls, then checks the text, the caret, the bytes on disk and the number of quits. SetUp puts
// just the database in place, so a test can add files to the folder before it calls start().
// Answers for boxes and dialogs are queued before a control is triggered, because the command
// takes them while it runs. The boxes shown and the dialog requests pile up over a test, so the
// counts cover everything since its beginning.
class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
    }

    void start()
    {
        AppPlatform parts = fakes.services();
        // The program gets plain pointers to the fixture's boxes and dialogs, so both have to
        // outlive it; TearDown destroys the program while they still exist.
        parts.boxes = &boxes;
        parts.fileDialogs = &dialogs;
        parts.makeAudio = [] { return std::make_unique<test::FakeAudioLibrary>(); };
        parts.makeVoice = [](AudioLibrary &) { return std::make_unique<test::FakeSpeechVoice>(); };
        // Quitting just raises a counter. The program object stays alive afterwards, so a test can
        // tell a refused exit (0) from a completed one (1).
        parts.quit = [this] { ++quits; };
        app = std::make_unique<AppController>(parts);
        ASSERT_TRUE(app->start());
        memo = test::WindowControls(app->window()).Memo1;
    }

    void TearDown() override { app.reset(); }

    test::WindowControls ui() { return test::WindowControls(app->window()); }

    // A text as if just loaded, with the caret at `from` and `length` characters selected.
    void setText(const QString &text, int from = 0, int length = 0)
    {
        memo->setPlainText(text);
        memo->document()->setModified(false);
        QTextCursor cursor = memo->textCursor();
        // The first call moves anchor and caret together, the second moves the caret alone. With
        // from 3 and length 2 the anchor stays at 3 and the caret ends at 5; a line break counts
        // as one position.
        cursor.setPosition(from);
        cursor.setPosition(from + length, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }

    QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        // The marker keeps a file that could not be opened apart from one that was written empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Runs the rate command while act() answers its modal window.
    void insertRate(const std::function<void(TFinsertrate &)> &act)
    {
        auto *rateWindow = app->window().findChild<TFinsertrate *>();
        ASSERT_NE(rateWindow, nullptr);
        bool answered = false;
        // The trigger below does not return until the modal window closes, so the answer is queued
        // beforehand and runs from the window's own event loop. The lambda may hold locals by
        // reference because it runs before this function returns.
        QTimer::singleShot(0, rateWindow, [&] {
            EXPECT_TRUE(rateWindow->isVisible() && rateWindow->isModal());
            act(*rateWindow);
            answered = true;
        });
        ui().N46->trigger();
        // If the command had opened no window, the queued answer would not have run during the
        // trigger, and this check reports it.
        EXPECT_TRUE(answered);
        EXPECT_FALSE(rateWindow->isVisible());
    }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    // Takes the boxes by reference at construction, so it has to be declared after them.
    test::FakePlatform fakes{boxes};
    test::FakeFileDialogs dialogs;
    std::unique_ptr<AppController> app;
    // Belongs to the program's window. It is set by start() and no longer valid once the program
    // is reset.
    QPlainTextEdit *memo = nullptr;
    int quits = 0;
};

} // namespace

// Covers the symbol and the six role tags. An insertion lands at the start of the selection
// without replacing it, sends the caret to position 0 and marks the text modified.
TEST_F(Program, InsertedMarkupGoesBeforeTheSelectionAndTheCaretToTheStart)
{
    start();
    // 甲乙 are selected: the symbol goes in front of them and they stay.
    setText(QStringLiteral("开头\n甲乙丙"), 3, 2);
    ui().Y1->trigger();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("开头\n※甲乙丙"));
    EXPECT_EQ(memo->textCursor().position(), 0);
    EXPECT_FALSE(memo->textCursor().hasSelection());
    EXPECT_TRUE(memo->document()->isModified());

    // The insertion is one step to undo.
    memo->undo();
    // A single undo has to bring back the exact text, so the insertion may not be split into
    // several edits.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("开头\n甲乙丙"));

    for (int role = 1; role <= 6; ++role) {
        // Caret 2 is the end of the two characters, so the tag is appended. Setting the text
        // afresh also clears the modified flag, which makes the check below count for every role.
        setText(QStringLiteral("你好"), 2);
        // Roles count from 1 and the list from 0: role 3 triggers entry 2 and must insert the tag
        // with the number 3.
        ui().Nreader.at(role - 1)->trigger();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("你好【角色%1】").arg(role));
        EXPECT_EQ(memo->textCursor().position(), 0);
        EXPECT_TRUE(memo->document()->isModified());
    }
}

TEST_F(Program, TheRateTagGoesInOnlyWhenTheRateWindowIsClosedWithOk)
{
    start();
    auto *rateWindow = app->window().findChild<TFinsertrate *>();
    ASSERT_NE(rateWindow, nullptr);
    EXPECT_EQ(rateWindow->parentWidget(), &app->window());

    setText(QStringLiteral("前后"), 1);
    insertRate([](TFinsertrate &w) {
        w.findChild<QSlider *>(QStringLiteral("TrackBar2"))->setValue(-3);
        w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
    // The caret stood at 1, between the two characters, and the slider value goes into the tag
    // with its minus sign.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("前【语速-3】后"));
    EXPECT_EQ(memo->textCursor().position(), 0);
    EXPECT_TRUE(memo->document()->isModified());

    setText(QStringLiteral("前后"), 1);
    insertRate([](TFinsertrate &w) {
        // The slider is moved before the window is closed without the button. The value must stay
        // out of the text, yet it is what the third round expects to find.
        w.findChild<QSlider *>(QStringLiteral("TrackBar2"))->setValue(9);
        w.close();
    });
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("前后"));
    EXPECT_FALSE(memo->document()->isModified());
    // A cancelled command leaves the caret at 1; a completed one would have sent it to 0.
    EXPECT_EQ(memo->textCursor().position(), 1);

    // The one window, reopened, still holds the rate it was left at.
    setText(QStringLiteral("x"));
    insertRate([](TFinsertrate &w) { w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click(); });
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("【语速9】x"));
    EXPECT_EQ(app->window().findChildren<TFinsertrate *>().size(), 1);
}

TEST_F(Program, SaveControlsWriteTheEditorsText)
{
    start();
    const QString firstChoice = folder.file(QStringLiteral("one"));
    const QString secondChoice = folder.file(QStringLiteral("two.doc"));
    const struct {
        const char *what;
        std::function<void()> run;
        QString written;
    } cases[] = {
        {"tool button", [&] { ui().SB_save->click(); }, firstChoice + QStringLiteral(".txt")},
        {"menu Save", [&] { ui().N12->trigger(); }, secondChoice + QStringLiteral(".txt")},
        {"menu Save as", [&] { ui().N21->trigger(); }, firstChoice},
    };
    dialogs.nextPaths = {firstChoice, secondChoice, firstChoice};
    for (const auto &c : cases) {
        setText(QStringLiteral("第一行\n第二行"));
        // setText clears the flag, so it is raised again here; otherwise the check that saving
        // clears it would prove nothing.
        memo->document()->setModified(true);
        c.run();
        // The expected bytes are GBK, with the editor's line feed written as CR LF and no break
        // added at the end.
        EXPECT_EQ(contentOf(c.written), QByteArray("\xb5\xda\xd2\xbb\xd0\xd0\r\n\xb5\xda\xb6\xfe\xd0\xd0")) << c.what;
        EXPECT_FALSE(memo->document()->isModified()) << c.what;
    }
    // One request per case: the second Save asks for a name again, because the first did not make
    // its file the current document, as the empty file name below confirms.
    EXPECT_EQ(dialogs.requests.size(), 3);
    EXPECT_TRUE(app->currentFileName().isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(app->readingCommands()->state().stopWasRequested());
}

TEST_F(Program, AFailedSaveShowsTheErrorAndKeepsTheTextModified)
{
    start();
    setText(QStringLiteral("要紧的话"));
    memo->document()->setModified(true);
    // Nothing creates these folders, so the file cannot be opened for writing.
    dialogs.nextPaths = {folder.file(QStringLiteral("no/such/folder/x.txt"))};
    ui().SB_save->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("error"));
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("x.txt")));
    EXPECT_TRUE(memo->document()->isModified());
}

// Exits twice with the same unsaved text. The first save fails and must hold the program open; the
// second succeeds and lets it end. The text stays modified after the failure, which is why the
// question comes again without any new setup.
TEST_F(Program, ExitAnsweredYesSavesAndAFailedSaveKeepsTheProgram)
{
    start();
    const QString target = folder.file(QStringLiteral("kept"));

    // The write fails: the error shows and the program stays with its text.
    setText(QStringLiteral("甲\n乙"));
    memo->document()->setModified(true);
    boxes.nextChoices = {MessageBoxes::Choice::Yes};
    dialogs.nextPaths = {folder.file(QStringLiteral("missing/kept"))};
    ui().C1->trigger();
    EXPECT_EQ(quits, 0);
    // First the question, then the error. The assertion stops the test here if one is missing,
    // before the entries are read by index.
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown.at(0).text, QStringLiteral("文章已被修改，要保存吗？"));
    EXPECT_EQ(boxes.shown.at(1).kind, QStringLiteral("error"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("甲\n乙"));
    EXPECT_TRUE(memo->document()->isModified());

    // Asked again, Yes writes the file and the program ends.
    boxes.nextChoices = {MessageBoxes::Choice::Yes};
    dialogs.nextPaths = {target};
    ui().C1->trigger();
    EXPECT_EQ(quits, 1);
    // The dialog's name had no extension, so the file is kept.txt, in GBK with CR LF.
    EXPECT_EQ(contentOf(target + QStringLiteral(".txt")), QByteArray("\xbc\xd7\r\n\xd2\xd2"));
}

TEST_F(Program, ExitAnsweredYesThenTheSaveDialogCancelledKeepsTheProgramAndItsText)
{
    start();
    setText(QStringLiteral("未保存的文字"));
    memo->document()->setModified(true);
    boxes.nextChoices = {MessageBoxes::Choice::Yes};
    dialogs.nextPaths = {QString()}; // the dialog is cancelled
    ui().C1->trigger();
    // Yes alone is not enough to quit: without a path nothing was saved, so leaving now would lose
    // the text.
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("未保存的文字"));
    EXPECT_TRUE(memo->document()->isModified());
}

TEST_F(Program, TheFirstRunsSampleFileIsNamedButNotWrittenOver)
{
    {
        // The file has to exist before start(), since the program picks it up as its current name
        // while starting.
        QFile f(folder.file(QStringLiteral("报价单.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("price list");
    }
    start();
    EXPECT_EQ(app->documents().currentFileName(), folder.file(QStringLiteral("报价单.txt")));
    setText(QStringLiteral("新的"));
    memo->document()->setModified(true);
    dialogs.nextPaths = {folder.file(QStringLiteral("new"))};
    ui().SB_save->click();
    // Save still asks for a path although a current file name is set, so that name is not taken as
    // the save target. The text goes to new.txt and the price list keeps its bytes.
    EXPECT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(contentOf(folder.file(QStringLiteral("报价单.txt"))), QByteArray("price list"));
    EXPECT_EQ(contentOf(folder.file(QStringLiteral("new.txt"))), QByteArray("\xd0\xc2\xb5\xc4"));
}
