/*
 * Checks the table of announcement times that the store reads from the fixture's database, and
 * that changing one row's play flag leaves its neighbours alone.
 */
#include "timeservices/TellTimeStore.h"
#include "tests/doubles/DatabaseFixture.h"

using namespace velmora;
using velmora::test::DatabaseTest;

namespace {
class TellTimeStoreTest : public DatabaseTest {
protected:
    TellTimeStore store{dm};
};
} // namespace

TEST_F(TellTimeStoreTest, DeliversTheAnnouncementTimes)
{
    const QList<TellTimeRecord> times = store.tellTimes();
    ASSERT_EQ(times.size(), 48);
    for (int i = 0; i < 48; ++i) {
        // Two rows an hour: index 16 is 08:00 with id 17, index 17 is 08:30 with id 18.
        const int hour = i / 2;
        const bool onTheHour = i % 2 == 0;
        const TellTimeRecord &t = times[i];
        EXPECT_EQ(t.id, i + 1);
        EXPECT_EQ(t.stime, QStringLiteral("%1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(onTheHour ? QStringLiteral("00") : QStringLiteral("30")));
        EXPECT_EQ(t.text, onTheHour ? QStringLiteral("整点报时") : QStringLiteral("半点报时"));
        EXPECT_TRUE(t.vocarn.isNull());
        // Only full hours from 08:00 to 20:00 are marked, 13 of the 48 rows.
        EXPECT_EQ(t.isPlay, onTheHour && hour >= 8 && hour <= 20) << t.stime.toStdString();
    }
}

TEST_F(TellTimeStoreTest, PlayFlagsAreEditable)
{
    EXPECT_TRUE(store.setTellTimePlay(1, true));
    EXPECT_TRUE(store.setTellTimePlay(17, false)); // 08:00
    // The ids end at 48, so no row has this one and the call reports failure.
    EXPECT_FALSE(store.setTellTimePlay(49, true));
    const QList<TellTimeRecord> times = store.tellTimes();
    EXPECT_TRUE(times[0].isPlay);
    EXPECT_FALSE(times[16].isPlay);
    EXPECT_TRUE(times[18].isPlay); // 09:00 untouched
}
