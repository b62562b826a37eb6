// The assembled program driven by keys alone: Tab leaves every table and Ctrl+Tab the editor, the
// settings dialog opens with the keyboard outside its tables, the sliders keep the keyboard for
// the next arrow, and the key typed after Stop replaces nothing.

#include "app/parts/SettingsDialogPart.h"
#include "app/AppController.h"
#include "app/ui/FirstPaintQueue.h"
#include "app/window/Tf_vocarn.h"
#include "reading/engine/ReadingCommands.h"
#include "dialogs/ui/TFdelaytime.h"
#include "documents/drafts/ui/DraftGrid.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// Runs the assembled program on a copied database, with its platform services faked, and sends
// keys to whichever widget has the focus. SetUp writes the database and the ini file before it
// builds the program, then waits until the window has painted and the editor has the focus, so
// each test starts from the same place. The focus settles through the event loop, which is why
// tests poll with waitUntil before they type. The draft table and the settings tables share one
// check, expectTabLeaves.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString database = test::copyDeliveredDatabase(folder);
        if (database.isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drafts"));
            db.setDatabaseName(database);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The one placeholder fills every spot: i = 2 gives the name 稿2, orderno 2 and the
            // text 正文2. Three rows leave the Down key in expectTabLeaves somewhere to go.
            for (int i = 1; i <= 3; ++i) {
                ASSERT_TRUE(q.exec(QStringLiteral("insert into draft (name, orderno, memory) values ('稿%1', %1, '正文%1')")
                                       .arg(i)));
            }
        }
        // Only after the block above has destroyed db and q: Qt warns that a connection is still
        // in use when one is removed while handles to it live.
        QSqlDatabase::removeDatabase(QStringLiteral("drafts"));
        // Without the guide over the window: the window keeps the keyboard.
        QFile ini(folder.file(QStringLiteral("setinfo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[System]\r\nTts_information=1\r\n");
        ini.close();
        AppPlatform platform = fakes.services();
        // The program owns the voice it is handed; the fixture keeps a bare pointer to steer it.
        // That pointer is null until the factory has run and must not be used after app is reset.
        platform.makeVoice = [this](AudioLibrary &) {
            auto v = std::make_unique<test::FakeSpeechVoice>();
            voice = v.get();
            return v;
        };
        app = std::make_unique<AppController>(platform);
        ASSERT_TRUE(app->start());
        ASSERT_TRUE(waitUntil([&] { return app->window().firstPaint().ran(); }));
        app->window().activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == ui().Memo1; }))
            << "the editor has the keyboard from the start";
    }
    // Runs after a skipped SetUp too, when app is still empty and the reset does nothing.
    void TearDown() override { app.reset(); }

    test::WindowControls ui() { return test::WindowControls(app->window()); }
    QWidget *focused() const { return QApplication::focusWidget(); }
    // A key as the user presses it: to whatever has the keyboard.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // In a helper this assertion ends the helper only; the test that called it goes on.
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), key, modifiers);
    }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    // Built from boxes, so it has to be declared after it.
    test::FakePlatform fakes{boxes};
    test::FakeSpeechVoice *voice = nullptr;
    std::unique_ptr<AppController> app;
};

// Tab and Shift+Tab from inside the table go to another control; the arrows stay in it.
void expectTabLeaves(QAbstractItemView *table, const std::function<QWidget *()> &focused)
{
    // Qt reports Shift+Tab as Key_Backtab with Shift held, so the backward pass sends that key and
    // not Key_Tab. Each pass takes the focus afresh, since the one before should have left the
    // table.
    for (const bool back : {false, true}) {
        table->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return focused() == table; }, 2000)) << table->objectName().toStdString();
        // From row 0 the Down key can move only if there is a second row; callers assert more than
        // one row beforehand.
        table->setCurrentIndex(table->model()->index(0, 1));
        QTest::keyClick(table, Qt::Key_Down);
        EXPECT_EQ(focused(), table) << table->objectName().toStdString() << ": the arrows stay inside";
        if (back)
            QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(table, Qt::Key_Tab);
        EXPECT_NE(focused(), table) << table->objectName().toStdString() << (back ? ": Shift+Tab" : ": Tab");
    }
}

} // namespace

TEST_F(Keyboard, TabLeavesTheDraftTableAndCtrlTabTheEditor)
{
    const test::WindowControls c = ui();
    ASSERT_GT(c.SGrid1->model()->rowCount(), 1);
    expectTabLeaves(c.SGrid1, [this] { return focused(); });

    // In the editor Tab is a character; Ctrl+Tab and Ctrl+Shift+Tab move on.
    c.Memo1->setFocus();
    // Emptied first, so that the text compared below can be nothing but the one tab typed here.
    c.Memo1->setPlainText(QString());
    press(Qt::Key_Tab);
    EXPECT_EQ(c.Memo1->toPlainText(), QStringLiteral("\t"));
    EXPECT_EQ(focused(), c.Memo1);
    press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_NE(focused(), c.Memo1);
    c.Memo1->setFocus();
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(focused(), c.Memo1);
    // Still a single tab: neither Ctrl combination typed one on its way out.
    EXPECT_EQ(c.Memo1->toPlainText(), QStringLiteral("\t"));
}

TEST_F(Keyboard, TheSettingsDialogsTablesLetTabGoAndItReopensOutsideThem)
{
    TFdelaytime &dialog = app->settingsDialog().dialog();
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
    auto *pages = dialog.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    for (const char *name : {"DBGridEh2", "DBGridEh1"}) {
        auto *table = dialog.findChild<QTableView *>(QLatin1String(name));
        ASSERT_NE(table, nullptr) << name;
        // A widget on a hidden page cannot take the focus, so the table's page comes to the front
        // first. This relies on the table being a direct child of its page, as setCurrentWidget
        // accepts only pages.
        pages->setCurrentWidget(table->parentWidget());
        ASSERT_GT(table->model()->rowCount(), 1) << name;
        expectTabLeaves(table, [this] { return focused(); });

        // Closed with the keyboard in the table, it opens again with the keyboard on its pages.
        table->setFocus();
        ASSERT_TRUE(waitUntil([&] { return focused() == table; }, 2000)) << name;
        dialog.close();
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &dialog; }));
        EXPECT_TRUE(waitUntil([&] { return focused() && focused() != table; }, 2000)) << name;
        // Leaving the table is not enough: the focus must be on the tab bar itself, from where the
        // arrow keys change pages.
        EXPECT_EQ(focused(), pages->tabBar()) << name;
    }
    dialog.close();
}

TEST_F(Keyboard, TheSlidersKeepTheKeyboardForEveryArrowAndTheMouseGivesItBack)
{
    const test::WindowControls c = ui();
    for (QSlider *slider : {c.TrackBar2, c.TrackBar1}) {
        // Two above the minimum, the handle stands near the left end: there is room for two steps
        // right, and the click near the right end later lands far from it.
        slider->setValue(slider->minimum() + 2);
        slider->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return focused() == slider; }, 2000));
        const int start = slider->value();
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        EXPECT_EQ(slider->value(), start + 2 * slider->singleStep()) << slider->objectName().toStdString();
        EXPECT_EQ(focused(), slider) << slider->objectName().toStdString();
        press(Qt::Key_Left);
        // Two steps right and one left leave start + singleStep, the value the click below has to
        // change.
        EXPECT_EQ(slider->value(), start + slider->singleStep());

        // A click on the groove moves it and the editor has the keyboard again.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 3, slider->height() / 2));
        EXPECT_NE(slider->value(), start + slider->singleStep()) << slider->objectName().toStdString();
        EXPECT_TRUE(waitUntil([&] { return focused() == c.Memo1; }, 2000)) << slider->objectName().toStdString();
    }
}

TEST_F(Keyboard, TheKeyTypedAfterStopReplacesNothing)
{
    const test::WindowControls c = ui();
    const QString text = QStringLiteral("你好，世界。再见。");
    c.Memo1->setPlainText(text);
    c.Memo1->moveCursor(QTextCursor::Start);
    // Held before the click, so the first chunk cannot finish by itself before Stop is pressed.
    voice->setHold(true);
    c.SB_play->click();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    ASSERT_TRUE(c.Memo1->textCursor().hasSelection()) << "the chunk is marked while it is spoken";
    c.SB_stop->click();
    voice->setHold(false);
    voice->release();
    // With no reading thread left running, a late step of the reading cannot change the selection
    // between here and the key.
    ASSERT_TRUE(waitUntil([&] { return app->readingCommands()->threads().runningCount() == 0; }));
    c.Memo1->setFocus();
    ASSERT_TRUE(waitUntil([&] { return focused() == c.Memo1; }, 2000));
    press(Qt::Key_X);
    // Had the spoken chunk stayed selected, the x would have taken its place; with the caret at
    // the start it goes in front of the whole text.
    EXPECT_EQ(c.Memo1->toPlainText(), QStringLiteral("x") + text);

    // Without a reading, Stop leaves the user's own selection alone.
    c.Memo1->selectAll();
    c.SB_stop->click();
    EXPECT_EQ(c.Memo1->textCursor().selectedText(), QStringLiteral("x") + text);
}
