/*
 * Runs PauseStore against a test database and reads the results back through delayTimes(): the
 * delivered rows, then an append, an update and a delete, then awkward texts stored as name and
 * description. The checks depend on the list's order, with the delivered rows first and an
 * appended row last. Row ids tie the calls together, since an append returns the id that a later
 * delete takes.
 */
#include "reading/engine/PauseStore.h"
#include "tests/doubles/DatabaseFixture.h"

using namespace velmora;
using velmora::test::DatabaseTest;
using velmora::test::kNastyTexts;

namespace {
class PauseStoreTest : public DatabaseTest {
protected:
    PauseStore pauses{dm};
};
} // namespace

TEST_F(PauseStoreTest, DeliversThePauseSymbols)
{
    const struct {
        const char *name, *descript;
        int ms;
    } expected[] = {
        {"逗号", "，", 300}, {"句号", "。", 800}, {"问号", "？", 800}, {"感叹号", "！", 800},
        {"分号", "；", 500}, {"冒号", "：", 400}, {"顿号", "、", 200}, {"省略号", "…", 600},
        {"英文逗号", ",", 300}, {"英文问号", "?", 800}, {"英文感叹号", "!", 800}, {"英文分号", ";", 500},
    };
    const QList<DelayTimeRecord> delays = pauses.delayTimes();
    ASSERT_EQ(delays.size(), int(std::size(expected)));
    for (int i = 0; i < delays.size(); ++i) {
        EXPECT_EQ(delays[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(delays[i].descript, QString::fromUtf8(expected[i].descript)) << i;
        EXPECT_EQ(delays[i].delayTime, expected[i].ms) << i;
        EXPECT_TRUE(delays[i].canDelete) << i;
    }

}

TEST_F(PauseStoreTest, RowsAreEditedAndDeletedOneByOne)
{
    const qint64 row = pauses.appendDelayTime({-1, QStringLiteral("破折号"), QStringLiteral("—"), 700, true});
    QList<DelayTimeRecord> list = pauses.delayTimes();
    ASSERT_EQ(list.size(), 13);
    EXPECT_EQ(list.last().rowId, row);

    DelayTimeRecord r = list.first();
    r.delayTime = 350;
    r.canDelete = false;
    EXPECT_TRUE(pauses.updateDelayTime(r));
    list = pauses.delayTimes();
    EXPECT_EQ(list.first().delayTime, 350);
    EXPECT_FALSE(list.first().canDelete);
    EXPECT_EQ(list.first().name, QStringLiteral("逗号"));

    EXPECT_TRUE(pauses.deleteDelayTime(row));
    // The row is already gone, so the second delete answers false: the result tells whether a row
    // was removed. The list is back from 13 to 12.
    EXPECT_FALSE(pauses.deleteDelayTime(row));
    EXPECT_EQ(pauses.delayTimes().size(), 12);

}

TEST_F(PauseStoreTest, TextsWithQuotesBackslashesOrSqlComeBackUnchanged)
{
    for (const QString &text : kNastyTexts) {
        const qint64 row = pauses.appendDelayTime({-1, text, text, 100, false});
        // Rows from earlier rounds stay in the table, so last() has to be the one just added.
        EXPECT_EQ(pauses.delayTimes().last().rowId, row);
        EXPECT_EQ(pauses.delayTimes().last().name, text);
        EXPECT_EQ(pauses.delayTimes().last().descript, text);
    }
}
