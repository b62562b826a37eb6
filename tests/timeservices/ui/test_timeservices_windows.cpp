// The task dialog and the shutdown warning as the user sees them.
#include "timeservices/ScheduledTask.h"
#include "timeservices/ui/Tf_sch.h"
#include "timeservices/ui/Tf_shutprompt.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {
// Members are built in the order they stand: the task takes the clock and the dialog takes the
// task, so neither may move above what it uses. The three empty callbacks are stopReading,
// showWarning and shutDown; ScheduledTask tests each before calling it.
struct DialogRig {
    explicit DialogRig(QTime now)
        : clock(QDateTime(QDate(2024, 5, 6), now))
    {
    }
    FakeMessageBoxes boxes;
    FakeClock clock;
    ScheduledTask task{{clock, {}, {}, {}}};
    Tf_sch dialog{task};
};
} // namespace

// The offer is the clock plus 120 minutes as a bare time of day, so 23:00 wraps to 01:00.
// ScheduledTask::execute compares times of day only, and as 23:00 is not before 01:00 it warns and
// starts nothing.
TEST(TaskDialog, At23ItOffers01AndRefusesIt)
{
    DialogRig rig(QTime(23, 0));
    rig.dialog.prepare();
    EXPECT_EQ(rig.dialog.windowTitle(), QStringLiteral("计划任务_未执行"));
    EXPECT_EQ(rig.dialog.TimeEdit1->time(), QTime(1, 0));
    EXPECT_EQ(rig.dialog.TimeEdit1->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_TRUE(rig.dialog.RadioButton1->isChecked());
    rig.dialog.show();
    rig.dialog.BitBtn1->click();
    EXPECT_FALSE(rig.dialog.isVisible()); // "执行" closes the dialog whatever it decided
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(rig.boxes.shown[0].text, QStringLiteral("计划时间不能少于当前时间!"));
    EXPECT_FALSE(rig.task.isActive());
}

TEST(TaskDialog, AnAcceptedTaskShowsAsRunningUntilCancelled)
{
    DialogRig rig(QTime(14, 0));
    rig.dialog.prepare();
    rig.dialog.TimeEdit1->setTime(QTime(14, 35));
    rig.dialog.RadioButton2->setChecked(true);
    rig.dialog.BitBtn1->click();
    ASSERT_TRUE(rig.task.isActive());
    EXPECT_EQ(rig.task.kind(), TaskKind::Shutdown);

    // While the task is active, its own due time and kind fill the dialog, not the default of two
    // hours on, which would be 16:00 here.
    rig.dialog.prepare();
    EXPECT_EQ(rig.dialog.windowTitle(), QStringLiteral("计划任务_正执行"));
    EXPECT_EQ(rig.dialog.TimeEdit1->time(), QTime(14, 35));
    EXPECT_FALSE(rig.dialog.RadioButton1->isChecked());

    rig.dialog.show();
    rig.dialog.BitBtn2->click(); // 取消
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_FALSE(rig.task.isActive());
    // Cancelling leaves the task's kind at Shutdown, so this also checks that an idle task's
    // dialog state ignores the last kind.
    rig.dialog.prepare();
    EXPECT_EQ(rig.dialog.windowTitle(), QStringLiteral("计划任务_未执行"));
    EXPECT_TRUE(rig.dialog.RadioButton1->isChecked());
    for (QPushButton *b : {rig.dialog.BitBtn1, rig.dialog.BitBtn2})
        EXPECT_EQ(b->accessibleName(), b->text());
}

TEST(ShutdownWarning, ShowsTheTaskTimeAndComesBackAfterItWasClosed)
{
    Tf_shutprompt prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("关机提醒"));
    EXPECT_TRUE(prompt.windowFlags() & Qt::WindowStaysOnTopHint);
    prompt.showFor(QStringLiteral("14:35"));
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(prompt.Label2->text(), QStringLiteral("计算机将在14:35之后自动关机，"));
    EXPECT_EQ(prompt.Label3->text(), QStringLiteral("请保存自己的资料，以免丢失!"));
    // In a shutdown's last five minutes ScheduledTask asks for the warning on each tick, so
    // repeated calls are the normal case.
    prompt.showFor(QStringLiteral("15:00")); // a visible window stays as it is
    EXPECT_EQ(prompt.Label2->text(), QStringLiteral("计算机将在14:35之后自动关机，"));
    prompt.Button1->click();
    EXPECT_FALSE(prompt.isVisible());
    prompt.showFor(QStringLiteral("15:00"));
    EXPECT_TRUE(prompt.isVisible());
    EXPECT_EQ(prompt.Label2->text(), QStringLiteral("计算机将在15:00之后自动关机，"));
}
