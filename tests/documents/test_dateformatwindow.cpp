/*
 * Exercises the window that offers eight date and time formats, driving the real widgets by object
 * name while clock, settings file and screen position are supplied by the test. Two values stay
 * apart throughout: the format number in use, kept in the holder, and the default, kept in the
 * settings file. A radio click changes only the first, SpeedButton2 also writes the second, and
 * the label shows the second. Opening reads both, so a test sets them before it calls open();
 * closing puts the checked number back into the holder.
 */
#include "core/IniFile.h"
#include "documents/texttools/DateFormatHolder.h"
#include "documents/texttools/TextInsert.h"
#include "documents/ui/EditorInsert.h"
#include "documents/ui/Tfdateformat.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QAccessible>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

namespace {

// The window with its collaborators, over a private setinfo.ini. The clock stands at Monday
// 7 April 2014 09:05:03.
class DateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window is built here but not opened, so each test can still prepare the holder and
        // the file.
        window = std::make_unique<Tfdateformat>(
            holder, settings, [this](const QString &text) { inserted.append(text); }, clock,
            [] { return QPoint(40, 79); });
    }

    QRadioButton *radio(int n) const
    {
        return window->findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(n));
    }
    QPushButton *button(const char *name) const { return window->findChild<QPushButton *>(QLatin1String(name)); }
    QString defaultLabel() const { return window->findChild<QLabel *>(QStringLiteral("Label2"))->text(); }
    // The fallback -1 is no format number, so reading it back shows that nothing was written.
    int storedNumber() const { return settings.readInteger(QStringLiteral("Vocarn"), QStringLiteral("Datetimetype"), -1); }
    void store(int n) { settings.writeInteger(QStringLiteral("Vocarn"), QStringLiteral("Datetimetype"), n); }

    test::ProgramFolder folder;
    IniFile settings{folder.file(QStringLiteral("setinfo.ini"))};
    AtomicDateFormat holder{1};
    test::FakeClock clock;
    QStringList inserted;
    // Declared last and so destroyed first, while the objects handed to it still exist. In the
    // same way folder stands before settings, whose initialiser uses it.
    std::unique_ptr<Tfdateformat> window;
};

} // namespace

TEST_F(DateWindowTest, OpensBesideTheToolBarShowingEveryFormat)
{
    holder.setDateFormat(8);
    window->open();
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("选择动态日期时间格式"));
    EXPECT_EQ(window->size(), QSize(286, 280));
    EXPECT_EQ(window->pos(), QPoint(40, 79));

    // The order is the format number: format n has the caption at n - 1. Formats 2 and 3 show the
    // hour without a leading zero (9:05), format 5 with one (09:05).
    const QStringList captions = {
        QStringLiteral("2014-04-07"), QStringLiteral("9:05:03"), QStringLiteral("9:05"),
        QStringLiteral("04月07日"), QStringLiteral("2014-04-07 09:05"), QStringLiteral("周一"),
        QStringLiteral("四月"), QStringLiteral("2014年04月07日 星期一"),
    };
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(radio(n)->text(), captions.at(n - 1)) << n;
        EXPECT_EQ(radio(n)->isChecked(), n == 8) << n;
    }
    // Nothing stored yet: the default is format 1.
    EXPECT_EQ(defaultLabel(), QStringLiteral("默认格式是：2014-04-07"));
    EXPECT_FALSE(button("sb_select")->isVisible());
}

TEST_F(DateWindowTest, PlacementFollowsTheToolButton)
{
    QToolBar bar;
    auto *action = bar.addAction(QStringLiteral("插入日期时间"));
    bar.resize(400, 40);
    bar.show();
    QWidget *toolButton = bar.widgetForAction(action);
    ASSERT_NE(toolButton, nullptr);
    const QPoint at = Tfdateformat::placeBelowToolBar(toolButton);
    // x() counts from the tool button's parent, while the height counts from the top of its
    // screen, so the bar's own height of 40 plays no part.
    EXPECT_EQ(at, QPoint(toolButton->x(), toolButton->screen()->geometry().top() + 79));
}

TEST_F(DateWindowTest, RadioClickSetsTheNumberAtOnceWithoutStoringIt)
{
    window->open();
    radio(3)->click();
    EXPECT_EQ(holder.dateFormat(), 3);
    EXPECT_EQ(storedNumber(), -1);

    // Closing takes the checked button once more, also after the number moved on elsewhere.
    holder.setDateFormat(6);
    button("BitBtn2")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(holder.dateFormat(), 3);
    EXPECT_EQ(storedNumber(), -1);
}

TEST_F(DateWindowTest, SetAsDefaultStoresAndTheLabelKeepsTheStoredFormat)
{
    // The file says 7 while the holder still has 1: the checked button must follow the holder and
    // the label the file.
    store(7);
    window->open();
    EXPECT_TRUE(radio(1)->isChecked());
    EXPECT_EQ(defaultLabel(), QStringLiteral("默认格式是：四月"));

    radio(5)->click();
    button("SpeedButton2")->click();
    EXPECT_EQ(storedNumber(), 5);
    EXPECT_EQ(holder.dateFormat(), 5);
    EXPECT_EQ(defaultLabel(), QStringLiteral("默认格式是：2014-04-07 09:05"));

    // Another choice changes the number but not the default shown.
    radio(2)->click();
    EXPECT_EQ(holder.dateFormat(), 2);
    EXPECT_EQ(defaultLabel(), QStringLiteral("默认格式是：2014-04-07 09:05"));
    window->close();
    window->open();
    EXPECT_TRUE(radio(2)->isChecked());
    EXPECT_EQ(defaultLabel(), QStringLiteral("默认格式是：2014-04-07 09:05"));
}

TEST_F(DateWindowTest, NumbersOutsideTheFormatsChangeNothingShown)
{
    // This first opening sets the state that the later bad numbers must leave alone: label on
    // format 4, button 6 checked.
    store(4);
    holder.setDateFormat(6);
    window->open();
    EXPECT_EQ(defaultLabel(), QStringLiteral("默认格式是：04月07日"));
    window->close();

    // 0 and 9 lie just outside the range 1 to 8.
    for (int outside : {0, 9, -3}) {
        store(outside);
        holder.setDateFormat(outside);
        window->open();
        EXPECT_EQ(defaultLabel(), QStringLiteral("默认格式是：04月07日")) << outside;
        EXPECT_TRUE(radio(6)->isChecked()) << outside;
        window->close();
        // Closing writes the checked button back, so the number outside the range is replaced by 6
        // in the holder.
        EXPECT_EQ(holder.dateFormat(), 6) << outside;
    }
}

TEST_F(DateWindowTest, NothingCheckedLeavesTheNumberAndTheFile)
{
    // Unlike the test above, no button was checked before, so 0 leaves all of them unchecked.
    holder.setDateFormat(0);
    window->open();
    EXPECT_EQ(window->checkedNumber(), 0);
    button("SpeedButton2")->click();
    window->close();
    EXPECT_EQ(holder.dateFormat(), 0);
    EXPECT_EQ(storedNumber(), -1);
}

TEST_F(DateWindowTest, FailedWriteShowsTheErrorAndKeepsTheLabel)
{
    test::FakeMessageBoxes boxes;
    // The folders above this file were not made, so the write has nowhere to go.
    IniFile unreachable(folder.file(QStringLiteral("missing/folder/setinfo.ini")));
    Tfdateformat w(holder, unreachable, {}, clock, {});
    w.open();
    const QString before = w.findChild<QLabel *>(QStringLiteral("Label2"))->text();
    w.findChild<QRadioButton *>(QStringLiteral("RadioButton4"))->click();
    w.findChild<QPushButton *>(QStringLiteral("SpeedButton2"))->click();
    // The radio click had already set the number before the write was tried, so the failure does
    // not undo it.
    EXPECT_EQ(holder.dateFormat(), 4);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("error"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), before);
}

TEST(DateWindowInsert, InsertGoesBeforeTheSelectionAndTheWindowStaysOpen)
{
    test::ProgramFolder folder;
    AtomicDateFormat holder;
    test::FakeClock clock;
    QPlainTextEdit editor;
    editor.setPlainText(QStringLiteral("今天是好天气\n第二行"));
    // Cleared so that the modified flag checked later can come only from the insertion.
    editor.document()->setModified(false);
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor); // 是好天
    editor.setTextCursor(cursor);

    Tfdateformat window(holder, IniFile(folder.file(QStringLiteral("setinfo.ini"))),
                        [&editor](const QString &text) { inserttime(&editor, text); }, clock, {});
    window.open();
    window.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();

    // The overload working on plain text gives the expected result from start 2 and length 3, the
    // same selection as in the editor.
    const TextInsertion expected = inserttime(QStringLiteral("今天是好天气\n第二行"), 2, 3, QStringLiteral("%Date%"));
    EXPECT_EQ(editor.toPlainText(), expected.text);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("今天%Date%是好天气\n第二行"));
    EXPECT_EQ(editor.textCursor().position(), expected.caret);
    EXPECT_FALSE(editor.textCursor().hasSelection());
    EXPECT_TRUE(editor.document()->isModified());
    EXPECT_TRUE(window.isVisible());

    // A reversed selection (made from its end) inserts at its start just the same.
    cursor.setPosition(10);
    // The first insertion put six characters before 是, moving it from 2 to 8; anchor 10 and
    // position 8 therefore select 是好 backwards.
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    window.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("今天%Date%%Date%是好天气\n第二行"));
    // Start 8 plus the six characters of %Date% gives 14.
    EXPECT_EQ(editor.textCursor().position(), 14);
}

TEST_F(DateWindowTest, ScreenReadersHearTheButtonsWithoutTheMnemonicMarker)
{
    EXPECT_EQ(button("BitBtn1")->text(), QStringLiteral("&I.插       入"));
    // Only the & that marks the shortcut letter is dropped; the letter, the dot and the inner
    // spaces stay.
    EXPECT_EQ(button("BitBtn1")->accessibleName(), QStringLiteral("I.插       入"));
    EXPECT_EQ(button("BitBtn2")->accessibleName(), QStringLiteral("E.退       出"));
    EXPECT_EQ(button("SpeedButton2")->accessibleName(), QStringLiteral("设为默认"));
}

TEST_F(DateWindowTest, AScreenReaderMeetsAWindowNamedByItsTitle)
{
    window->open();
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->role(), QAccessible::Window);
    EXPECT_EQ(shown->text(QAccessible::Name), QStringLiteral("选择动态日期时间格式"));
}
