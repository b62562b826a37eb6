// The main window's own commands: exit and the close box, caret moves and the caret display, the
// command states, help, the sliders and the tray.

#include "core/GbkText.h"
#include "tests/app/WindowControls.h"
#include "app/ui/AboutBox.h"
#include "app/ui/EditorAdapter.h"
#include "app/ui/ReadingWiring.h"
#include "app/window/Tf_vocarn.h"
#include "documents/drafts/ui/DraftGrid.h"
#include "tests/app/ui/FakeWindowServices.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"
#include "core/UiThreadInvoker.h"
#include "reading/engine/ReadingService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// Drives the main window without the rest of the program: tray, opener, message boxes and owner
// are fakes that record what reaches them. Tests trigger a button, menu action, key or slider,
// then compare the recorded calls and boxes, the widgets' state or the status bar text. The fake
// owner logs the steps of an exit in order, and its quit ends nothing, so one window can go
// through several exits. Most results are checked at once; what arrives through the event loop is
// polled. The last tests check the status texts without the fixture.
class MainWindowCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        VocarnServices services;
        services.tray = &tray;
        services.opener = &opener;
        window = std::make_unique<Tf_vocarn>(services);
        window->setOwner(&owner);
        // Stands in for the program's own wiring, so that a click on the fake tray icon reaches
        // the window.
        tray.onLeftClick = [this] { window->iconclick(); };
        // The icon is there from the start, so that an exit can be seen to remove it.
        tray.add();
        window->resize(1000, 700);
        window->show();
        // Caret rectangles, wrapped lines and column widths, which tests below measure, need a
        // window that is laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        memo = test::WindowControls(*window).Memo1;
    }

    void setText(const QString &text)
    {
        // The flag is cleared after the text goes in, as for a text just loaded; only what a test
        // does afterwards counts as a change.
        memo->setPlainText(text);
        memo->document()->setModified(false);
    }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakeTrayIcon tray;
    test::FakeDesktopOpener opener;
    test::FakeSpeechVoice voice;
    std::unique_ptr<Tf_vocarn> window;
    QPlainTextEdit *memo = nullptr;
    // What the exit asks of the program, as it asks it.
    struct Owner final : WindowOwner {
        QStringList calls;
        // Set to false, the save reports that nothing was written, and the exit must go no
        // further.
        bool saveSucceeds = true;
        void requestStop() override { calls << QStringLiteral("stop"); }
        bool saveDocument() override
        {
            calls << QStringLiteral("save");
            return saveSucceeds;
        }
        // Always agrees and leaves no entry, so the expected lists below do not mention it.
        bool canExit() override { return true; }
        void writeExitSettings() override { calls << QStringLiteral("settings"); }
        void quit() override { calls << QStringLiteral("quit"); }
    } owner;
    // Short names for the owner's own members, not copies; they have to stay declared after owner.
    QStringList &calls = owner.calls;
    bool &saveSucceeds = owner.saveSucceeds;
};

} // namespace

TEST_F(MainWindowCommands, ClosingTheWindowIsTheExitWithItsQuestion)
{
    // Alt+F4 and the close box reach the window as a close request; a keyboard user who closes
    // it must be asked about the changed text, not find the program gone to the task bar.
    setText(QStringLiteral("你好"));
    QTest::keyClicks(memo, QStringLiteral("x"));
    boxes.nextChoices = {MessageBoxes::Choice::No};
    // close() returns false because the window refuses the close event; the exit itself comes
    // later through the event loop, hence the wait for quit below.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->close()); // pressed twice: one exit, one question
    EXPECT_TRUE(waitUntil([&] { return calls.contains(QStringLiteral("quit")); }, 2000));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("文章已被修改，要保存吗？"));
    // The answer was No, so no save stands between stop and settings, and two close requests left
    // a single run in the log.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stop"), QStringLiteral("settings"), QStringLiteral("quit")}));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(tray.added);

    // Once the exit has run, the window closes for good.
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowCommands, ExitAsksOnlyWhenTheTextWasChanged)
{
    using Choice = MessageBoxes::Choice;
    struct Case {
        const char *what;
        bool modified;
        Choice answer;
        QStringList expected;
        // Serves two ends: it is what the fake save returns, and it tells whether the exit goes
        // through. The Cancel case never reaches the save and sets it to false for the second
        // reason only.
        bool saved = true;
    };
    const Case cases[] = {
        {"unchanged", false, Choice::Yes, {QStringLiteral("stop"), QStringLiteral("settings"), QStringLiteral("quit")}},
        {"changed, Yes", true, Choice::Yes, {QStringLiteral("stop"), QStringLiteral("save"), QStringLiteral("settings"), QStringLiteral("quit")}},
        {"changed, No", true, Choice::No, {QStringLiteral("stop"), QStringLiteral("settings"), QStringLiteral("quit")}},
        // The text exists only in the editor now: the program must not end with it.
        {"changed, Yes, not written", true, Choice::Yes, {QStringLiteral("stop"), QStringLiteral("save")}, false},
        // 取消 and Escape: nothing happens, the program and the text stay.
        {"changed, Cancel", true, Choice::Cancel, {QStringLiteral("stop")}, false},
    };
    // One window serves every case, so the log, the boxes and the tray icon, which a finished exit
    // removes, are put back each time.
    for (const Case &c : cases) {
        calls.clear();
        boxes.shown.clear();
        tray.add();
        saveSucceeds = c.saved;
        setText(QStringLiteral("你好，世界。"));
        if (c.modified)
            QTest::keyClicks(memo, QStringLiteral("x"));
        // In the unchanged case no question comes and this answer stays unused; the next round
        // overwrites it.
        boxes.nextChoices = {c.answer};
        window->SB_closeClick();
        // Checked without a wait: called directly, unlike through close(), the exit has run by the
        // time SB_closeClick returns.
        EXPECT_EQ(calls, c.expected) << c.what;
        EXPECT_EQ(boxes.shown.size(), c.modified ? 1 : 0) << c.what;
        if (c.modified) {
            EXPECT_EQ(boxes.shown.first().kind, QStringLiteral("ask3"));
            EXPECT_EQ(boxes.shown.first().text, QStringLiteral("文章已被修改，要保存吗？"));
        }
        // The icon goes only with a completed exit. After a failed save or a Cancel the program
        // lives on and still needs it.
        EXPECT_EQ(tray.added, !c.saved) << c.what;
    }
}

TEST_F(MainWindowCommands, ExitCommandsOfMenuAndTrayRunTheSameExit)
{
    // The editor is empty and unmodified here, so none of the three ways asks a question and their
    // logs must be identical.
    test::WindowControls(*window).C1->trigger();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stop"), QStringLiteral("settings"), QStringLiteral("quit")}));
    calls.clear();
    test::WindowControls(*window).N7->trigger();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stop"), QStringLiteral("settings"), QStringLiteral("quit")}));
    calls.clear();
    test::WindowControls(*window).SB_close->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("stop"), QStringLiteral("settings"), QStringLiteral("quit")}));
}

TEST_F(MainWindowCommands, EveryEditMarksTheTextModified)
{
    setText(QStringLiteral("甲乙"));
    EXPECT_FALSE(memo->document()->isModified());
    QTest::keyClicks(memo, QStringLiteral("a"));
    EXPECT_TRUE(memo->document()->isModified());
    // Undoing back to the loaded text is still a change the user made.
    memo->undo();
    // Left to itself, Qt clears the flag when undo returns to the unmodified state, so the window
    // has to set it again.
    EXPECT_TRUE(memo->document()->isModified());
}

TEST_F(MainWindowCommands, CaretDisplayCountsBytesOnDisplayLines)
{
    setText(QStringLiteral("第一行\nab\n甲乙丙丁\nxyz"));
    struct Case {
        int block;
        int charInBlock;
        const char *shown;
    } cases[] = {
        {0, 0, "   1:1"},
        {1, 2, "   2:3"},
        {2, 2, "   3:5"}, // before the fifth byte of line 3
        {2, 4, "   3:9"},
        {3, 3, "   4:4"},
    };
    for (const Case &c : cases) {
        QTextCursor cursor(memo->document()->findBlockByNumber(c.block));
        cursor.setPosition(cursor.position() + c.charInBlock);
        // A click just where the caret goes: the display follows the mouse release.
        QPoint at = memo->cursorRect(cursor).center();
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(waitUntil([&] { return window->statusText(0) == QString::fromLatin1(c.shown); }, 2000))
            << c.shown << " got " << window->statusText(0).toStdString();
    }
    // A key release updates it too.
    QTest::keyClick(memo, Qt::Key_Home);
    EXPECT_TRUE(waitUntil([&] { return window->statusText(0) == QStringLiteral("   4:1"); }, 2000));
}

TEST_F(MainWindowCommands, CaretDisplayOnAWrappedParagraphCountsFromTheDisplayLine)
{
    // One paragraph far wider than the editor, so that it wraps; the assertion below makes sure it
    // did.
    setText(QString(400, QChar(u'字')));
    const QTextBlock block = memo->document()->firstBlock();
    ASSERT_GT(block.layout()->lineCount(), 1);
    const QTextLine second = block.layout()->lineAt(1);
    QTextCursor cursor(memo->document());
    // Three characters into the second display line: 3 × 2 bytes before the caret give column 7,
    // and the line shown is 2 although the document has a single block.
    cursor.setPosition(second.textStart() + 3);
    memo->setTextCursor(cursor);
    window->ShowCaretPos();
    EXPECT_EQ(window->statusText(0), QStringLiteral("   2:7"));
}

TEST_F(MainWindowCommands, CaretDisplayFollowsTextSetByACommand)
{
    setText(QStringLiteral("第一行\nab\n甲乙丙丁"));
    QTextCursor cursor(memo->document()->findBlockByNumber(2));
    cursor.setPosition(cursor.position() + 2);
    memo->setTextCursor(cursor);
    // Called by hand to set a known starting point; the cases below must update the display
    // without it.
    window->ShowCaretPos();
    ASSERT_EQ(window->statusText(0), QStringLiteral("   3:5"));
    // A file opened, a draft loaded: the text is set without a key or a click in the editor.
    const struct {
        const char *what;
        std::function<void()> change;
        const char *shown;
    } cases[] = {
        {"text replaced", [&] { memo->setPlainText(QStringLiteral("一行")); }, "   1:1"},
        {"caret moved by a command", [&] { memo->moveCursor(QTextCursor::End); }, "   1:5"},
        {"text put in before the caret", [&] {
             QTextCursor start(memo->document());
             start.insertText(QStringLiteral("新的\n"));
         }, "   2:5"},
    };
    // The cases build on each other, so their order matters. The new text puts the caret at 1:1;
    // the end of 一行 is four bytes on, 1:5; a line inserted through a separate cursor pushes the
    // editor's caret down to 2:5 with its column unchanged.
    for (const auto &c : cases) {
        c.change();
        EXPECT_TRUE(waitUntil([&] { return window->statusText(0) == QString::fromLatin1(c.shown); }, 2000))
            << c.what << ": " << window->statusText(0).toStdString();
    }
}

TEST_F(MainWindowCommands, TheDraftGridsSummaryColumnFollowsTheGridsWidth)
{
    const test::WindowControls c(*window);
    window->setupDraftGridHeader();
    DraftGrid *grid = c.SGrid1;
    // Column 2 has to take exactly what the first two columns leave of the viewport, to the pixel.
    const auto filled = [&] {
        return grid->columnWidth(2) == grid->viewport()->width() - grid->columnWidth(0) - grid->columnWidth(1);
    };
    // First wider than the 1000 pixels of SetUp, then narrower, so that the column has to grow and
    // to shrink.
    for (const QSize size : {QSize(1400, 800), QSize(900, 700)}) {
        window->resize(size);
        EXPECT_TRUE(waitUntil(filled, 2000)) << size.width() << ": " << grid->columnWidth(2) << " of "
                                             << grid->viewport()->width();
    }
    // The side panel hidden: the grid is wider, and so is the column.
    const int before = grid->columnWidth(2);
    c.SB_panel->click();
    // filled() alone could still be true of the old layout, before the hidden panel's room is
    // given to the grid; the comparison with the old width rules that out.
    EXPECT_TRUE(waitUntil([&] { return filled() && grid->columnWidth(2) > before; }, 2000));
}

TEST_F(MainWindowCommands, TopAndBottomMoveTheCaretAndShowIt)
{
    QStringList lines;
    // Three hundred lines do not fit the window's height, which gives the scroll bar a range to
    // move through.
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("第%1行").arg(i);
    setText(lines.join(QLatin1Char('\n')));
    // hasFocus() is true only in the active window, and the focus is checked after SB_topClick.
    window->activateWindow();
    EditorAdapter &editor = window->editor();

    window->SB_bottClick();
    EXPECT_EQ(editor.selectionStart(), editor.textLength());
    // characterCount() includes the final paragraph separator, so the last position a caret can
    // take is one less.
    EXPECT_EQ(memo->textCursor().position(), memo->document()->characterCount() - 1);
    EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    // Without a range, value and maximum would both be 0 and the comparison above would prove
    // nothing.
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);

    window->SB_topClick();
    EXPECT_EQ(editor.selectionStart(), 0);
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(waitUntil([&] { return memo->hasFocus(); }, 2000));

    // The buttons run the same commands.
    test::WindowControls(*window).SB_bott->click();
    EXPECT_EQ(editor.selectionStart(), editor.textLength());
    test::WindowControls(*window).SB_top->click();
    EXPECT_EQ(editor.selectionStart(), 0);
}

TEST_F(MainWindowCommands, CommandStatesCoverExactlyTheListedControls)
{
    const test::WindowControls c(*window);
    // A control added to btn_disable or btn_enable belongs in this list, and one left out of them
    // in the next.
    const QList<QWidget *> switched = {c.SB_new, c.SB_open, c.SB_save, c.SB_outwav, c.SB_outwav2, c.SB_jexu,
                                       c.SB_repeat, c.SB_repeat1, c.SB_top, c.SB_bott, c.SB_time, c.SB_play,
                                       c.sb_delay, c.btn_ok, c.SpinEdit1, c.SpinEdit2};
    // isEnabled() is also false when a parent is disabled, so this list shows too that no panel
    // holding these controls was switched off as a whole. SB_stop is among them: a reading can
    // still be stopped while the others are off.
    const QList<QWidget *> untouched = {c.SB_stop, c.SB_schedule, c.SB_panel, c.SB_close, c.bj_play, c.bj_stop,
                                        c.chk_showgrid, c.flatComboBox1, c.TrackBar1, c.TrackBar2, c.Memo1};
    window->btn_disable();
    for (QWidget *w : switched)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget *w : untouched)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Menu actions have a state of their own, apart from the buttons; C1, the exit, is one that
    // has to stay usable.
    for (QAction *a : {c.N1, c.N22, c.N35, c.C1})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    // Everything must be enabled afterwards, the untouched controls included.
    window->btn_enable();
    for (QWidget *w : switched + untouched)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(MainWindowCommands, PanelTogglesAndTheOptionBarsCloseButton)
{
    const test::WindowControls c(*window);
    ASSERT_TRUE(c.Panel2->isVisible());
    c.SB_panel->click();
    EXPECT_FALSE(c.Panel2->isVisible());
    c.SB_panel->click();
    EXPECT_TRUE(c.Panel2->isVisible());

    ASSERT_TRUE(c.Panel9->isVisible());
    // click() works on a hidden button as well, so the second call shows that the handler hides
    // the bar and does not toggle it.
    c.SpeedButton1->click();
    EXPECT_FALSE(c.Panel9->isVisible());
    c.SpeedButton1->click(); // hidden, the button cannot bring it back
    EXPECT_FALSE(c.Panel9->isVisible());
}

TEST_F(MainWindowCommands, HelpOpensTheProgramsHelpPageAndSaysWhenItIsMissing)
{
    // Without a page of its own set, 帮助 opens the page the program carries beside it or installed.
    QString opened;
    {
        VocarnServices services = window->services();
        ASSERT_TRUE(services.helpPage.isEmpty());
        // Whether a page is found depends on where the test runs, so either outcome is accepted:
        // the path comes from the opener or else from the warning. With neither, value(0) yields
        // an empty entry and the check below fails without reading past the list.
        test::WindowControls(*window).N31->trigger();
        if (!opener.opened.isEmpty())
            opened = opener.opened.first().toLocalFile();
        else
            opened = boxes.shown.value(0).text;
        EXPECT_TRUE(opened.contains(QStringLiteral("/velmora.html"))) << opened.toStdString();
        EXPECT_FALSE(opened.contains(QStringLiteral(".chm")));
        opener.opened.clear();
        boxes.shown.clear();
    }

    const QString built = test::buildDir() + QStringLiteral("/velmora.html");
    // The cases below need the built page on disk; without it, the delivered page would be
    // reported as missing.
    ASSERT_TRUE(QFile::exists(built)) << built.toStdString();
    const struct {
        const char *what;
        QString page;
        bool opens; // the opener is asked
        bool openerTakesIt;
        const char *says; // part of the box's text; empty: no box
    } cases[] = {
        {"the delivered page", built, true, true, ""},
        {"missing", folder.file(QStringLiteral("velmora.html")), false, true, "找不到帮助文件"},
        {"nothing shows web pages", built, true, false, "无法打开帮助文件"},
    };
    for (const auto &c : cases) {
        // A changed copy is handed back, so the fake tray and opener in it stay in place and only
        // the page differs.
        VocarnServices services = window->services();
        services.helpPage = c.page;
        window->setServices(services);
        opener.result = c.openerTakesIt;
        opener.opened.clear();
        boxes.shown.clear();
        test::WindowControls(*window).N31->trigger();
        // opens tells whether the opener is asked at all, openerTakesIt what it answers. For the
        // missing page the answer is never used, because the file is looked for first.
        if (c.opens) {
            ASSERT_EQ(opener.opened.size(), 1) << c.what;
            EXPECT_EQ(opener.opened.first(), QUrl::fromLocalFile(c.page)) << c.what;
        } else {
            EXPECT_TRUE(opener.opened.isEmpty()) << c.what;
        }
        if (*c.says) {
            ASSERT_EQ(boxes.shown.size(), 1) << c.what;
            EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("warning")) << c.what;
            EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromUtf8(c.says))) << c.what;
            // The warning has to name the path, so the user can see which file was meant.
            EXPECT_TRUE(boxes.shown[0].text.contains(c.page)) << c.what;
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty()) << c.what;
        }
    }

    // The page tells of this program: the window and menu item it has, no command it lacks.
    QFile page(built);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const char *present : {"使用须知", "语音信息", "F7", "F11", "F12", "暂停", "系统设置"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(present))) << present;
    for (const char *absent : {"简繁转换", "语音安装说明"})
        EXPECT_FALSE(html.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(MainWindowCommands, AboutBoxShowsTheMemoryOfTheRunningCopyAndTheLicence)
{
    QString resident;
    QString licence;
    // Triggering the action does not return until the dialog closes, so the look inside is queued
    // beforehand and runs in the dialog's own event loop. Its accept() lets the trigger return,
    // and the texts are copied out before that.
    QTimer::singleShot(0, [&] {
        auto *about = window->findChild<Tf_about *>(QStringLiteral("Tf_about"));
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isModal());
        resident = about->findChild<QLabel *>(QStringLiteral("aboutResident"))->text();
        licence = about->findChild<QLabel *>(QStringLiteral("aboutLicence"))->text();
        about->accept();
    });
    test::WindowControls(*window).N32->trigger();
    // If the queued step never ran, both strings would still be empty and this would fail.
    EXPECT_TRUE(resident.contains(QStringLiteral(" KB"))) << resident.toStdString();
    EXPECT_FALSE(resident.contains(QLatin1Char('-')));
    EXPECT_TRUE(licence.contains(QStringLiteral("GPL-3.0-or-later"))) << licence.toStdString();
}

TEST_F(MainWindowCommands, SlidersSetRateAndVolume)
{
    const test::WindowControls c(*window);
    ReadingState state;
    SpeechMarkup markup;
    const ReadingView view = window->readingView();
    WindowReadingControls controls(*window, view);
    QtCycleTimer timer(c.readcycled);
    UiThreadInvoker invoker(window.get());
    // Declared last, the service is destroyed first, before the controls, timer and invoker it was
    // built with.
    ReadingService reading(ReadingServices{state, markup, window->editor(), voice, controls, timer, invoker, systemClock()});
    // From here on the sliders and the service drive each other; before this call a moved slider
    // would not reach this service.
    bindReadingControls(view, reading, window->editor().widget());
    window->activateWindow();
    struct Case {
        int rate;
        int volume;
    } cases[] = {{15, 0}, {-10, 100}, {3, 60}};
    // A slider signals only a real change, so the figures differ from one case to the next. It
    // also clamps to its range, so the equal values show that 15, -10, 0 and 100 all lie within
    // it.
    for (const Case &k : cases) {
        // Focused before the value changes, because the check after the loop is that a change
        // without the mouse leaves the focus here.
        c.TrackBar2->setFocus();
        c.TrackBar2->setValue(k.rate);
        c.TrackBar1->setValue(k.volume);
        EXPECT_EQ(voice.rate(), k.rate);
        EXPECT_EQ(voice.volume(), k.volume);
        EXPECT_EQ(c.StaticText6->text(), QString::number(k.rate));
        EXPECT_EQ(c.StaticText9->text(), QString::number(k.volume));
        EXPECT_EQ(reading.rate(), k.rate);
        EXPECT_EQ(reading.volume(), k.volume);
    }
    // Moved without the mouse (the arrow keys), the slider keeps the keyboard for the next step.
    EXPECT_TRUE(c.TrackBar2->hasFocus());

    // The other way: the service's values move the sliders and their figures.
    reading.setRate(-2);
    reading.setVolume(40);
    EXPECT_EQ(c.TrackBar2->value(), -2);
    EXPECT_EQ(c.StaticText6->text(), QStringLiteral("-2"));
    EXPECT_EQ(c.TrackBar1->value(), 40);
    EXPECT_EQ(c.StaticText9->text(), QStringLiteral("40"));
    EXPECT_EQ(voice.volume(), 40);

    // Set at start, the rate reaches the voice also when it is unchanged.
    voice.setRate(0);
    // The voice was set to 0 behind the service's back while the service still holds -2. Skipping
    // the call as no change would leave the voice at 0.
    reading.setRate(-2);
    EXPECT_EQ(voice.rate(), -2);
}

TEST_F(MainWindowCommands, TrayShowsAndHidesTheWindow)
{
    const test::WindowControls c(*window);
    // A left click moves the menu's check mark with it, so the menu says what is the case.
    tray.leftClick();
    // The click travels through the wiring made in SetUp to iconclick, which hides a visible
    // window and shows a hidden one.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(c.N18->isChecked());
    EXPECT_FALSE(c.N5->isChecked());
    tray.leftClick();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(c.N5->isChecked());
    EXPECT_FALSE(c.N18->isChecked());

    // The same two states through the menu: N18 hides and N5 shows, and exactly one of the two is
    // checked at a time.
    c.N18->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(c.N18->isChecked());
    EXPECT_FALSE(c.N5->isChecked());
    c.N5->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(c.N5->isChecked());
    EXPECT_FALSE(c.N18->isChecked());
}

TEST(StatusTexts, DateWithWeekdayAndCaretPosition)
{
    // Sunday and Monday stand side by side because that is where a weekday table is easily off by
    // one; the last date ends a leap year.
    const std::pair<QDate, const char *> dates[] = {
        {QDate(2014, 4, 6), "2014-04-06 星期日"}, {QDate(2014, 4, 7), "2014-04-07 星期一"},
        {QDate(2014, 4, 9), "2014-04-09 星期三"}, {QDate(2014, 4, 12), "2014-04-12 星期六"},
        {QDate(2024, 12, 31), "2024-12-31 星期二"},
    };
    for (const auto &[date, text] : dates)
        EXPECT_EQ(statusDateText(date), QString::fromUtf8(text));

    EXPECT_EQ(caretPositionText(11, 4), QStringLiteral("   12:5"));
    EXPECT_EQ(caretPositionText(0, 0), QStringLiteral("   1:1"));
}

TEST(StatusTexts, StartDateGoesToPanelOne)
{
    // Built without services or an owner, which the status bar does not need.
    Tf_vocarn window;
    window.showStartDate(QDate(2014, 4, 7));
    // Panel 1 holds the date; panel 0 is the caret display checked above.
    EXPECT_EQ(window.statusText(1), QStringLiteral("2014-04-07 星期一"));
}
