// The scheduled task on a clock that the test moves: what the dialog offers, what "执行" accepts,
// the warning of a shutdown task during its last five minutes, and what each tick carries out.
#include "timeservices/ScheduledTask.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kRefused = QStringLiteral("计划时间不能少于当前时间!");

struct Rig {
    explicit Rig(QTime start)
        : clock(QDateTime(QDate(2024, 5, 6), start))
    {
    }
    // Moves the clock to the time given (on the task's day, or a day later) and runs a tick there.
    void tickAt(QTime t, int daysLater = 0)
    {
        clock.setWallClock(QDateTime(QDate(2024, 5, 6).addDays(daysLater), t));
        task.Timer1Timer();
    }

    FakeMessageBoxes boxes;
    FakeClock clock;
    int stops = 0;
    QStringList warnings;
    int shutdowns = 0;
    ScheduledTask task{{clock, [this] { ++stops; }, [this](const QString &t) { warnings.append(t); }, [this] { ++shutdowns; }}};
};

} // namespace

TEST(ScheduledTask, TheDialogOffersTwoHoursOnAndRefusesATimeNotLaterThanNow)
{
    Rig rig(QTime(23, 0, 0));
    const TaskDialogState offered = rig.task.dialogState();
    EXPECT_EQ(offered.caption, QStringLiteral("计划任务_未执行"));
    EXPECT_EQ(offered.time, QTime(1, 0));
    EXPECT_TRUE(offered.stopReading);
    EXPECT_FALSE(rig.task.execute(offered.time, TaskKind::StopReading));
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(rig.boxes.shown[0].text, kRefused);
    EXPECT_FALSE(rig.task.isActive());

    // The current minute itself is refused too; an active task stays as it was.
    rig.clock.setWallClock(QDateTime(QDate(2024, 5, 6), QTime(14, 0, 30)));
    ASSERT_TRUE(rig.task.execute(QTime(14, 35), TaskKind::Shutdown));
    EXPECT_FALSE(rig.task.execute(QTime(14, 0), TaskKind::StopReading));
    EXPECT_EQ(rig.boxes.shown.size(), 2);
    EXPECT_TRUE(rig.task.isActive());
    EXPECT_TRUE(rig.task.timerRunning());
    EXPECT_EQ(rig.task.taskTime(), QStringLiteral("14:35"));
    EXPECT_EQ(rig.task.kind(), TaskKind::Shutdown);
    const TaskDialogState running = rig.task.dialogState();
    EXPECT_EQ(running.caption, QStringLiteral("计划任务_正执行"));
    EXPECT_EQ(running.time, QTime(14, 35));
    EXPECT_FALSE(running.stopReading);

    rig.task.cancel();
    EXPECT_FALSE(rig.task.isActive());
    EXPECT_FALSE(rig.task.timerRunning());
    EXPECT_EQ(rig.task.dialogState().caption, QStringLiteral("计划任务_未执行"));
}

TEST(ScheduledTask, AStopTaskStopsTheReadingEveryTickFromItsTime)
{
    Rig rig(QTime(14, 0));
    ASSERT_TRUE(rig.task.execute(QTime(14, 35), TaskKind::StopReading));
    rig.tickAt(QTime(14, 34, 59));
    EXPECT_EQ(rig.stops, 0);
    rig.tickAt(QTime(14, 35, 0));
    EXPECT_EQ(rig.stops, 1);
    rig.tickAt(QTime(14, 40, 0)); // a reading started since is stopped at the next tick
    rig.tickAt(QTime(14, 40, 1));
    EXPECT_EQ(rig.stops, 3);
    EXPECT_TRUE(rig.task.isActive());
    EXPECT_TRUE(rig.warnings.isEmpty());

    rig.task.cancel();
    rig.tickAt(QTime(14, 41, 0));
    EXPECT_EQ(rig.stops, 3);
}

TEST(ScheduledTask, AShutdownTaskWarnsFromFiveMinutesBeforeAndShutsDownOnce)
{
    Rig rig(QTime(14, 0));
    ASSERT_TRUE(rig.task.execute(QTime(14, 35), TaskKind::Shutdown));
    rig.tickAt(QTime(14, 29, 59));
    EXPECT_TRUE(rig.warnings.isEmpty());
    rig.tickAt(QTime(14, 30, 0));
    rig.tickAt(QTime(14, 34, 59));
    EXPECT_EQ(rig.warnings, (QStringList{QStringLiteral("14:35"), QStringLiteral("14:35")}));
    EXPECT_EQ(rig.shutdowns, 0);
    rig.tickAt(QTime(14, 35, 0));
    EXPECT_EQ(rig.shutdowns, 1);
    EXPECT_EQ(rig.stops, 0);
    // Carried out: the task is over, whatever came of the power-off.
    EXPECT_FALSE(rig.task.isActive());
    EXPECT_FALSE(rig.task.timerRunning());
    rig.tickAt(QTime(14, 35, 1));
    EXPECT_EQ(rig.shutdowns, 1);
}

TEST(ScheduledTask, AShutdownJustAfterMidnightIsWarnedAboutFromMidnight)
{
    Rig rig(QTime(0, 0, 10));
    ASSERT_TRUE(rig.task.execute(QTime(0, 3), TaskKind::Shutdown));
    rig.tickAt(QTime(0, 0, 11));
    EXPECT_EQ(rig.warnings, QStringList{QStringLiteral("00:03")});
}

// The computer sleeps through the task's time and wakes on a later tick: the task is carried out
// then, whatever the time of day, and never a second time on the next day at that hour.
TEST(ScheduledTask, ATaskSleptThroughIsCarriedOutOnWakingNotADayLate)
{
    const struct {
        const char *what;
        TaskKind kind;
        QTime due;
        QTime wake;
        int daysLater;
        int shutdowns, stops;
        bool activeAfter;
    } cases[] = {
        {"shutdown, woken after midnight", TaskKind::Shutdown, QTime(23, 50), QTime(0, 10), 1, 1, 0, false},
        {"shutdown, woken two days on, earlier in the day", TaskKind::Shutdown, QTime(14, 35), QTime(9, 0), 2, 1, 0, false},
        {"shutdown, woken the same evening", TaskKind::Shutdown, QTime(14, 35), QTime(20, 0), 0, 1, 0, false},
        {"stop, woken after midnight: once, then over", TaskKind::StopReading, QTime(23, 50), QTime(0, 10), 1, 0, 1, false},
        {"stop, woken the same evening: goes on", TaskKind::StopReading, QTime(14, 35), QTime(20, 0), 0, 0, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(QTime(14, 0));
        ASSERT_TRUE(rig.task.execute(c.due, c.kind));
        EXPECT_EQ(rig.task.due(), QDateTime(QDate(2024, 5, 6), c.due));
        rig.tickAt(QTime(14, 1)); // then the lid is closed
        rig.tickAt(c.wake, c.daysLater);
        EXPECT_EQ(rig.shutdowns, c.shutdowns);
        EXPECT_EQ(rig.stops, c.stops);
        EXPECT_EQ(rig.task.isActive(), c.activeAfter);
        // The next day at the task's time nothing more happens.
        rig.tickAt(c.due.addSecs(1), c.daysLater + 1);
        EXPECT_EQ(rig.shutdowns, c.shutdowns);
        EXPECT_EQ(rig.stops, c.stops);
    }
}

TEST(ScheduledTask, AStopTaskEndsWithItsDay)
{
    Rig rig(QTime(22, 0));
    ASSERT_TRUE(rig.task.execute(QTime(23, 30), TaskKind::StopReading));
    rig.tickAt(QTime(23, 30));
    rig.tickAt(QTime(23, 59, 59));
    EXPECT_EQ(rig.stops, 2);
    rig.tickAt(QTime(0, 0, 0), 1);
    EXPECT_EQ(rig.stops, 2);
    EXPECT_FALSE(rig.task.isActive());
    EXPECT_EQ(rig.task.dialogState().caption, QStringLiteral("计划任务_未执行"));
    rig.tickAt(QTime(23, 30), 1);
    EXPECT_EQ(rig.stops, 2);
}
