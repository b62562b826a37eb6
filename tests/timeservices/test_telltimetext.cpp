// The texts of the hourly announcement and the status-bar clock, and the hidden announcement
// table as it is filled from the database's rows.
#include "timeservices/TellTimeMirror.h"
#include "timeservices/TellTimeText.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TellTimePhrase, FollowsTheTableTime)
{
    const struct {
        const char *time;
        const char *phrase;
    } cases[] = {
        {"08:00", "现在是北京时间08:00正"}, {"08:30", "现在是北京时间08:30"},
        {"00:00", "现在是北京时间 零点正"}, {"00:30", "现在是北京时间 零点30"},
        {"00:15", ""},                      {"13:05", "现在是北京时间13:05"},
        {"20:00:00", "现在是北京时间20:00正"}, // only hours and minutes count
    };
    for (const auto &c : cases)
        EXPECT_EQ(tellTimePhrase(QString::fromUtf8(c.time)), QString::fromUtf8(c.phrase)) << c.time;
}

TEST(StatusClock, ShowsDateWeekdayAndTime)
{
    const QDateTime monday(QDate(2024, 5, 6), QTime(9, 5, 7));
    EXPECT_EQ(statusClockText(monday), QStringLiteral("2024-05-06 星期一 9:05:07"));
    // Right after midnight, on a Sunday (the first of the weekday names).
    EXPECT_EQ(statusClockText(QDateTime(QDate(2024, 5, 5), QTime(0, 0, 0, 100))), QStringLiteral("2024-05-05 星期日 0:00:00"));
    EXPECT_EQ(statusClockText(monday, QStringLiteral("HH:mm:ss")), QStringLiteral("2024-05-06 星期一 09:05:07"));
}

TEST(TellTimeMirror, RowsFollowTheRecordsAfterAnUnusedFirstRow)
{
    TellTimeMirror mirror;
    EXPECT_EQ(mirror.rowCount(), 2);
    mirror.fill(QList<TellTimeRecord>{{7, QStringLiteral("08:00:00"), QStringLiteral("整点报时"), QString(), true},
                                      {3, QStringLiteral("08:30:00"), QStringLiteral("半点报时"), QStringLiteral("v"), false}});
    ASSERT_EQ(mirror.rowCount(), 3);
    EXPECT_EQ(mirror.cell(0, TellTimeMirror::IdColumn), QString());
    EXPECT_EQ(mirror.cell(1, TellTimeMirror::IdColumn), QStringLiteral("7"));
    EXPECT_EQ(mirror.cell(1, TellTimeMirror::TimeColumn), QStringLiteral("08:00:00"));
    EXPECT_EQ(mirror.cell(1, TellTimeMirror::PlayColumn), QStringLiteral("√"));
    EXPECT_EQ(mirror.cell(2, TellTimeMirror::VoiceColumn), QStringLiteral("v"));
    EXPECT_EQ(mirror.cell(2, TellTimeMirror::PlayColumn), QString());
    EXPECT_EQ(mirror.cell(3, 0), QString()); // out of range reads as empty
    EXPECT_EQ(mirror.cell(1, 5), QString());

    // An emptied table leaves two rows and nothing of what it held.
    mirror.fill(QList<TellTimeRecord>{});
    EXPECT_EQ(mirror.rowCount(), 2);
    EXPECT_EQ(mirror.cell(1, TellTimeMirror::TimeColumn), QString());
    EXPECT_EQ(mirror.cell(1, TellTimeMirror::PlayColumn), QString());
}
