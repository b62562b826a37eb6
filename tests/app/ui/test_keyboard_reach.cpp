// The assembled program from the keyboard alone, as a user without a mouse meets it: F10 and
// Shift+F10 open the menus, F6 walks the window's areas, every reading command has its key and
// Escape stops a reading, the find strip opens, finds and closes by keys, the settings and the
// voice guide are dialogs that Escape closes, and the reading's progress is told to screen
// readers as a notification.

#include "app/parts/SettingsDialogPart.h"
#include "app/parts/VoiceGuidePart.h"
#include "app/AppController.h"
#include "app/window/Tf_vocarn.h"
#include "core/Settings.h"
#include "dialogs/ui/TFdelaytime.h"
#include "dialogs/ui/TFttsinstall.h"
#include "reading/engine/ReadingService.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

bool within(const QWidget *area, const QWidget *w) { return w && (w == area || area->isAncestorOf(w)); }

class KeyboardReach : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        Settings(IniFile::program()).setTtsInformation(true); // no guide over the window at start
        AppPlatform platform = fakes.services();
        platform.boxes = &boxes;
        app = std::make_unique<AppController>(platform);
        ASSERT_TRUE(app->start());
        voice = fakes.voice;
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        c = std::make_unique<test::WindowControls>(window());
        c->Memo1->setPlainText(u(u"第一句。第二句。\n第三句。第四句。"));
        c->Memo1->setFocus();
        ASSERT_TRUE(waitUntil([&] { return c->Memo1->hasFocus(); }));
    }
    void TearDown() override { app.reset(); }

    Tf_vocarn &window() { return app->window(); }
    // A key as the user presses it: to whatever has the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    bool reading() { return !c->SB_play->isEnabled(); }
    void setCaret(int position)
    {
        QTextCursor cursor = c->Memo1->textCursor();
        cursor.setPosition(position);
        c->Memo1->setTextCursor(cursor);
    }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    std::unique_ptr<AppController> app;
    std::unique_ptr<test::WindowControls> c;
    test::FakeSpeechVoice *voice = nullptr;
};

} // namespace

TEST_F(KeyboardReach, F10OpensTheMenuBarAndShiftF10TheFocusedControlsMenuWithItsFirstItemChosen)
{
    press(Qt::Key_F10);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == c->F1; }, 2000));
    press(Qt::Key_Escape);
    if (QApplication::activePopupWidget())
        QApplication::activePopupWidget()->close();

    c->Memo1->setFocus();
    press(Qt::Key_F10, Qt::ShiftModifier);
    auto *menu = window().findChild<QMenu *>(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == menu; }, 2000));
    EXPECT_EQ(menu->activeAction(), window().findChild<QAction *>(QStringLiteral("N1")));
    // Enter now runs "从此处朗读".
    voice->setHold(true);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    c->SB_stop->click();

    // The draft table's menu, likewise.
    auto *grid = window().findChild<QWidget *>(QStringLiteral("SGrid1"));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    grid->setFocus();
    ASSERT_TRUE(waitUntil([&] { return grid->hasFocus(); }));
    press(Qt::Key_F10, Qt::ShiftModifier);
    auto *gridMenu = window().findChild<QMenu *>(QStringLiteral("PopupMenu3"));
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == gridMenu; }, 2000));
    EXPECT_EQ(gridMenu->activeAction(), window().findChild<QAction *>(QStringLiteral("N42")));
    gridMenu->close();
}

TEST_F(KeyboardReach, F6VisitsEveryAreaAndShiftF6GoesBack)
{
    // From the editor on: the draft table, the option bar, the side panel, the tool bar, the editor.
    QWidget *grid = window().findChild<QWidget *>(QStringLiteral("SGrid1"));
    QWidget *optionBar = window().findChild<QWidget *>(QStringLiteral("Panel9"));
    QWidget *sidePanel = window().findChild<QWidget *>(QStringLiteral("Panel2"));
    const QList<QWidget *> areas{grid, optionBar, sidePanel, c->ToolBar1, c->Memo1};
    for (QWidget *area : areas) {
        press(Qt::Key_F6);
        EXPECT_TRUE(within(area, QApplication::focusWidget()))
            << area->objectName().toStdString() << " <- "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
    press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(within(c->ToolBar1, QApplication::focusWidget()));

    // An area that is put away is passed over.
    c->SB_panel->click();
    c->Memo1->setFocus();
    press(Qt::Key_F6);
    press(Qt::Key_F6);
    press(Qt::Key_F6);
    EXPECT_TRUE(within(c->ToolBar1, QApplication::focusWidget()));
}

TEST_F(KeyboardReach, EveryReadingCommandRunsByItsKeyAndEscapeInTheEditorStops)
{
    voice->setHold(true);
    // F8: from the caret, in the second sentence.
    setCaret(4);
    press(Qt::Key_F8);
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    EXPECT_TRUE(voice->texts().last().startsWith(u(u"第二句")));
    EXPECT_TRUE(reading());
    EXPECT_FALSE(window().findChild<QAction *>(QStringLiteral("R_play"))->isEnabled());
    // Escape in the editor stops it and types nothing.
    const QString text = c->Memo1->toPlainText();
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !voice->isSpeaking() && !reading(); }));
    EXPECT_EQ(c->Memo1->toPlainText(), text);
    EXPECT_TRUE(window().findChild<QAction *>(QStringLiteral("R_play"))->isEnabled());

    // F7 from the top wherever the caret is, also while a reading goes on; F11 stops.
    setCaret(10);
    press(Qt::Key_F7);
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    EXPECT_TRUE(voice->texts().last().startsWith(u(u"第一句")));
    press(Qt::Key_F11);
    EXPECT_TRUE(waitUntil([&] { return !voice->isSpeaking() && !reading(); }));

    // F9 repeats the whole text, Shift+F9 the selection; F11 ends either.
    press(Qt::Key_F9);
    EXPECT_TRUE(c->readcycled->isActive());
    press(Qt::Key_F11);
    EXPECT_FALSE(c->readcycled->isActive());
    QTextCursor cursor = c->Memo1->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    c->Memo1->setTextCursor(cursor);
    press(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_TRUE(c->readcycled->isActive());
    press(Qt::Key_F11);
    EXPECT_FALSE(c->readcycled->isActive());
    voice->setHold(false);

    // Shift+F8 speaks the selection, Ctrl+L the caret's line.
    c->Memo1->setTextCursor(cursor);
    press(Qt::Key_F8, Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return !voice->spoken().isEmpty() && voice->spoken().last().text == u(u"第一句。"); }));
    setCaret(c->Memo1->document()->findBlockByNumber(1).position() + 1);
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return voice->spoken().last().text == u(u"第三句。第四句。"); }));

    // Ctrl+B records the bookmark, Ctrl+F8 reads from it.
    setCaret(13);
    press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Settings(IniFile::program()).lastPosition(), 26); // in the editor's bytes, a line break two
    setCaret(0);
    voice->setHold(true);
    press(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    EXPECT_TRUE(voice->texts().last().startsWith(u(u"第四句"))) << voice->texts().last().toStdString();
    press(Qt::Key_F11);
    EXPECT_TRUE(waitUntil([&] { return !reading(); }));
    voice->setHold(false);

    // With nothing to stop, Escape is the editor's: no stop runs.
    const int reconnects = voice->reconnectCount();
    press(Qt::Key_Escape);
    EXPECT_EQ(voice->reconnectCount(), reconnects);
}

TEST_F(KeyboardReach, TheCaretDisplayFollowsTheReading)
{
    setCaret(0);
    press(Qt::Key_F8);
    ASSERT_TRUE(waitUntil([&] { return voice->spoken().size() >= 4 && !reading(); }, 5000));
    const QTextCursor caret = c->Memo1->textCursor();
    EXPECT_GT(caret.blockNumber(), 0);
    EXPECT_TRUE(window().statusText(0).startsWith(QStringLiteral("   %1:").arg(caret.blockNumber() + 1)))
        << window().statusText(0).toStdString();
}

TEST_F(KeyboardReach, CtrlFOpensTheFindStripF3FindsOnEscapeClosesIt)
{
    auto *pattern = window().findChild<QLineEdit *>(QStringLiteral("Fedit"));
    c->SB_panel->click(); // the side panel put away: Ctrl+F brings it back with the strip
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(c->Panel7->isVisible());
    EXPECT_TRUE(pattern->hasFocus());
    pattern->insert(u(u"句。")); // typed (the test tool types Latin letters only)
    press(Qt::Key_Return);
    EXPECT_EQ(c->Memo1->textCursor().selectedText(), u(u"句。"));
    EXPECT_EQ(c->Memo1->textCursor().selectionStart(), 2);
    press(Qt::Key_F3);
    EXPECT_EQ(c->Memo1->textCursor().selectionStart(), 6);

    // Nothing found: the box, then the focus back in the strip to try another pattern.
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(pattern->selectedText(), u(u"句。")); // typed over by the next keys
    pattern->insert(u(u"没有"));
    press(Qt::Key_Return);
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown.last().text.contains(u(u"没有")));
    EXPECT_TRUE(pattern->hasFocus());

    press(Qt::Key_Escape);
    EXPECT_FALSE(c->Panel7->isVisible());
    EXPECT_TRUE(c->Memo1->hasFocus());
}

TEST_F(KeyboardReach, TheSettingsAndTheGuideAreDialogsThatEscapeAndTheirCloseButtonClose)
{
    TFdelaytime &settings = app->settingsDialog().dialog();
    for (bool byEscape : {true, false}) {
        c->sb_delay->click();
        ASSERT_TRUE(waitUntil([&] { return settings.isActiveWindow(); }, 2000));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&settings)->role(), QAccessible::Dialog);
        if (byEscape)
            press(Qt::Key_Escape);
        else
            settings.ui().btn_close->click();
        EXPECT_FALSE(settings.isVisible()) << byEscape;
        EXPECT_EQ(settings.ui().btn_close->accessibleName(), u(u"关闭"));
    }

    for (bool byEscape : {true, false}) {
        QPointer<TFttsinstall> guide = app->voiceGuide().N44Click();
        ASSERT_TRUE(waitUntil([&] { return guide->isActiveWindow(); }, 2000));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(guide.data())->role(), QAccessible::Dialog);
        guide->CheckBox5->setChecked(false);
        if (byEscape)
            press(Qt::Key_Escape);
        else
            guide->btn_close->click();
        // Closed as by its close box: freed, and its box's state kept for the next start.
        EXPECT_TRUE(waitUntil([&] { return guide.isNull(); }, 2000)) << byEscape;
        EXPECT_FALSE(Settings(IniFile::program()).ttsInformation());
        Settings(IniFile::program()).setTtsInformation(true);
    }
}

TEST_F(KeyboardReach, TheReadingsStartAndEndAreShownInTheStatusBarAsANotification)
{
    auto *status = window().findChild<QLabel *>(QStringLiteral("StatusReading"));
    ASSERT_NE(status, nullptr);
    // What a screen reader is handed: a notification whose name is the text shown (the event that
    // makes it speak goes over the accessibility bus only; test_screenreader follows it there).
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(status);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Notification);

    QStringList shown;
    QObject::connect(&app->reading(), &ReadingService::busyChanged, status,
                     [&] { QTimer::singleShot(0, [&] { shown.append(status->text()); }); });
    press(Qt::Key_F8);
    ASSERT_TRUE(waitUntil([&] { return status->text() == u(u"朗读完毕"); }, 5000)) << status->text().toStdString();
    EXPECT_EQ(iface->text(QAccessible::Name), u(u"朗读完毕"));
    voice->setHold(true);
    press(Qt::Key_F7);
    ASSERT_TRUE(waitUntil([&] { return status->text() == u(u"开始朗读"); }, 5000));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return status->text() == u(u"朗读已停止"); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, (QStringList{u(u"开始朗读"), u(u"朗读完毕"), u(u"开始朗读"), u(u"朗读已停止")}));

    // A cycle between its passes: nothing reads, and the stop is told all the same.
    voice->setHold(false);
    c->SpinEdit1->setValue(2);
    press(Qt::Key_F9);
    ASSERT_TRUE(waitUntil([&] { return status->text().startsWith(u(u"第1遍读完")); }, 5000))
        << status->text().toStdString();
    c->SB_stop->click();
    EXPECT_TRUE(waitUntil([&] { return status->text() == u(u"朗读已停止"); }, 2000)) << status->text().toStdString();
}
