// The draft dialog on a real database, driven with real clicks and keys: the drafts-changed flag
// as its events set and clear it, add, save, delete, the Down arrow on the last row, and the
// question before typing in the body is left for another draft.

#include "documents/drafts/DraftStore.h"
#include "documents/drafts/ui/TFadddraft.h"
#include "reading/engine/SpeechMarkup.h"
#include "reading/ui/TFinsertrate.h"
#include "tests/doubles/DatabaseFixture.h"
#include "tests/doubles/FakeDesktopServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace velmora;
using Choice = MessageBoxes::Choice;

namespace {

class DraftDialog : public test::DatabaseTest {
protected:
    void open()
    {
        dialog = std::make_unique<TFadddraft>(
            DraftDialogServices{store, dialogs, markup, rateWindow, IniFile(folder.file(QStringLiteral("setinfo.ini")))});
        dialog->setDraftsChanged(false);
        dialog->show();
        grid = dialog->findChild<QTableView *>(QStringLiteral("DBGrid1"));
        body = dialog->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        save = dialog->findChild<QPushButton *>(QStringLiteral("btn_save"));
        ASSERT_TRUE(grid && body && save);
    }
    int addDraft(const QString &name, const QString &memory, int orderNo = 1)
    {
        return store.addDraft({0, name, orderNo, memory});
    }
    void clickRow(int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void type(const QString &text)
    {
        body->moveCursor(QTextCursor::End);
        body->insertPlainText(text);
    }
    QStringList kinds() const
    {
        QStringList k;
        for (const auto &s : boxes.shown)
            k.append(s.kind + QLatin1Char(':') + s.text);
        return k;
    }

    DraftStore store{dm};
    test::FakeFileDialogs dialogs;
    SpeechMarkup markup;
    TFinsertrate rateWindow;
    std::unique_ptr<TFadddraft> dialog;
    QTableView *grid = nullptr;
    QPlainTextEdit *body = nullptr;
    QPushButton *save = nullptr;
};

} // namespace

TEST_F(DraftDialog, TheFlagFollowsClicksKeysAndTyping)
{
    addDraft(QStringLiteral("甲"), QStringLiteral("甲的内容"));
    addDraft(QStringLiteral("乙"), QString());
    open();
    // Showing runs the cell click once: the first draft's body, the flag set.
    EXPECT_EQ(body->toPlainText(), QStringLiteral("甲的内容"));
    EXPECT_TRUE(dialog->draftsChanged());
    EXPECT_FALSE(save->isEnabled());

    // Moving with the keys: the move sets it, loading the body clears it.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_TRUE(body->toPlainText().isEmpty()); // a null body
    EXPECT_FALSE(dialog->draftsChanged());
    // The Down arrow on the last draft starts no new row.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 1);

    // Closing with the flag clear asks; No keeps the dialog open.
    boxes.nextAnswers = {false};
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("askNo:文稿已修改，没有保存，要退出吗")});

    // A click sets it: the dialog then closes without a question.
    clickRow(0);
    EXPECT_TRUE(dialog->draftsChanged());
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST_F(DraftDialog, AnEmptyTableStillAsksOnClosing)
{
    open();
    EXPECT_FALSE(dialog->draftsChanged());
    boxes.nextAnswers = {true};
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("askNo:文稿已修改，没有保存，要退出吗")});
}

TEST_F(DraftDialog, AddSaveAndDeleteStoreWhatTheySay)
{
    open();
    auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    EXPECT_EQ(title->text(), QStringLiteral("主题内容"));
    title->setText(QStringLiteral("   "));
    dialog->BitBtn1Click();
    EXPECT_EQ(kinds(), QStringList{QStringLiteral("information:请输入主题内容!")});
    EXPECT_TRUE(store.drafts().isEmpty());

    title->setText(QStringLiteral("  通知  "));
    dialog->BitBtn1Click();
    ASSERT_EQ(store.drafts().size(), 1);
    const DraftRecord added = store.drafts().first();
    EXPECT_EQ(added.name, QStringLiteral("通知"));
    EXPECT_EQ(added.orderNo, 0);
    EXPECT_TRUE(dialog->draftsChanged());

    // An empty body is not saved; a typed one goes into the new draft.
    dialog->btn_saveClick();
    EXPECT_EQ(kinds().last(), QStringLiteral("warning:请输入播音内容!"));
    type(QStringLiteral("明天停电。"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(dialog->draftsChanged());
    save->click();
    EXPECT_EQ(store.draft(added.id)->memory, QStringLiteral("明天停电。"));
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(dialog->draftsChanged());

    // Titles and order numbers are edited in place and written at once.
    const int orderColumn = 2;
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(grid->currentIndex().row(), orderColumn), 7));
    EXPECT_EQ(store.draft(added.id)->orderNo, 7);

    addDraft(QStringLiteral("别的"), QStringLiteral("别的内容"));
    boxes.nextAnswers = {false, true};
    dialog->N1Click();
    EXPECT_EQ(store.drafts().size(), 2);
    dialog->N1Click();
    ASSERT_EQ(store.drafts().size(), 1);
    EXPECT_EQ(store.drafts().first().name, QStringLiteral("别的"));
    // The body is that of the draft now current, so a save cannot carry the deleted text over.
    EXPECT_EQ(body->toPlainText(), QStringLiteral("别的内容"));
}

TEST_F(DraftDialog, LeavingUnsavedTypingAsksToSaveDropOrStay)
{
    const int first = addDraft(QStringLiteral("甲"), QStringLiteral("甲"));
    const int second = addDraft(QStringLiteral("乙"), QStringLiteral("乙"));
    open();
    type(QStringLiteral("新写的"));
    ASSERT_TRUE(dialog->bodyHasUnsavedTyping());

    // Stay: neither the click nor the arrow key moves, the typing is still there.
    boxes.nextChoices = {Choice::Cancel, Choice::Cancel};
    clickRow(1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("甲新写的"));
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown.at(0).kind, QStringLiteral("ask3"));

    // Save: stored, then the other draft is shown.
    boxes.nextChoices = {Choice::Yes};
    clickRow(1);
    EXPECT_EQ(store.draft(first)->memory, QStringLiteral("甲新写的"));
    EXPECT_EQ(body->toPlainText(), QStringLiteral("乙"));

    // Drop: the arrow key moves on and the typing is gone, by the user's choice.
    type(QStringLiteral("不要了"));
    boxes.nextChoices = {Choice::No};
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("甲新写的"));
    EXPECT_EQ(store.draft(second)->memory, QStringLiteral("乙"));

    // Without typing, moving asks nothing.
    const qsizetype asked = boxes.shown.size();
    clickRow(1);
    EXPECT_EQ(boxes.shown.size(), asked);
}

TEST_F(DraftDialog, TabTypesATabInTheBodyAndCtrlTabLeavesIt)
{
    addDraft(QStringLiteral("甲"), QString());
    open();
    dialog->activateWindow();
    body->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == body; }, 2000));
    body->setPlainText(QString());
    QTest::keyClick(body, Qt::Key_Tab);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("\t"));
    EXPECT_EQ(QApplication::focusWidget(), body);
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                                 Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        body->setFocus();
        QTest::keyClick(body, modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifiers);
        EXPECT_NE(QApplication::focusWidget(), body) << int(modifiers);
        EXPECT_EQ(body->toPlainText(), QStringLiteral("\t")) << "nothing typed";
    }
}
