/*
 * Checks the list of opened files that HistoryStore keeps in the database, and the step that
 * enters a document lying beside the program on the first run. The list is ordered by the time of
 * recording, so the tests move the fixture's clock on between entries instead of waiting. The
 * first-run test does without the fixture: it sets up its own folder, copies the delivered
 * database into it and then opens it.
 */
#include "documents/files/HistoryStore.h"
#include "tests/doubles/DatabaseFixture.h"

#include <QFile>

using namespace velmora;
using velmora::test::DatabaseTest;
using velmora::test::kNastyTexts;

namespace {
class HistoryStoreTest : public DatabaseTest {
protected:
    HistoryStore history{dm};
};
} // namespace

TEST_F(HistoryStoreTest, HistoryIsNewestFirstWithoutEmptyNames)
{
    // The far-future dates would put these two rows at the top if empty and null names were not
    // left out.
    exec(QStringLiteral("insert into history values ('', '2030-01-01 00:00:00.000')"));
    exec(QStringLiteral("insert into history values (null, '2030-01-01 00:00:00.000')"));
    const QString a = QStringLiteral("/docs/a.txt"), b = QStringLiteral("/docs/b.doc"), c = QStringLiteral("/docs/c.txt");
    history.recordHistory(a);
    // Without a step between the records their times could be equal, and the order would not be
    // settled by time.
    clock.advance(1000);
    history.recordHistory(b);
    clock.advance(1000);
    history.recordHistory(c);
    EXPECT_EQ(history.historyFileNames(), (QStringList{c, b, a}));

    // Reopening keeps one row and moves it to the top; names are compared exactly.
    clock.advance(1000);
    history.recordHistory(a);
    clock.advance(1000);
    history.recordHistory(QStringLiteral("/docs/A.txt"));
    EXPECT_EQ(history.historyFileNames(), (QStringList{QStringLiteral("/docs/A.txt"), a, c, b}));

    clock.advance(1000);
    EXPECT_TRUE(history.refreshHistory(b));
    EXPECT_FALSE(history.refreshHistory(QStringLiteral("/never/opened.txt")));
    EXPECT_EQ(history.historyFileNames().first(), b);

    EXPECT_TRUE(history.deleteHistory(c));
    EXPECT_FALSE(history.deleteHistory(c));
    EXPECT_EQ(history.historyFileNames(), (QStringList{b, QStringLiteral("/docs/A.txt"), a}));

    // Dates stay in order across days and years.
    clock.setWallClock(QDateTime(QDate(2015, 1, 1), QTime(0, 0, 1)));
    // c was deleted above, so this call enters it anew instead of moving an existing row.
    history.recordHistory(c);
    EXPECT_EQ(history.historyFileNames().first(), c);
}

TEST_F(HistoryStoreTest, NamesWithQuotesBackslashesOrSqlComeBackUnchanged)
{
    for (const QString &text : kNastyTexts) {
        history.recordHistory(text);
        EXPECT_EQ(history.historyFileNames().first(), text);
        EXPECT_TRUE(history.refreshHistory(text));
        // Entries only 10 ms apart must still come out newest first, so whole seconds would be too
        // coarse.
        clock.advance(10);
    }
    EXPECT_EQ(history.historyFileNames().size(), int(std::size(kNastyTexts)));
}

TEST(FirstRunDocument, IsRecordedOnlyOnTheFirstRun)
{
    velmora::test::ProgramFolder folder;
    velmora::test::FakeMessageBoxes boxes;
    ASSERT_FALSE(velmora::test::copyDeliveredDatabase(folder).isEmpty());
    TDM dm;
    ASSERT_TRUE(dm.open());
    HistoryStore history{dm};
    Settings settings;

    // No document beside the program: nothing happens.
    EXPECT_EQ(recordFirstRunDocument(settings, history), QString());
    EXPECT_TRUE(history.historyFileNames().isEmpty());

    const QString doc = folder.file(QStringLiteral("报价单.txt"));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("offer");
    }
    EXPECT_EQ(recordFirstRunDocument(settings, history), doc);
    EXPECT_EQ(history.historyFileNames(), QStringList{doc});
    EXPECT_TRUE(settings.isFirstRun()); // the step itself writes no settings

    // Reading the startup settings ends the first run. The same call then returns an empty name
    // and adds nothing, although the document is still there.
    readStartupSettings(settings);
    EXPECT_EQ(recordFirstRunDocument(settings, history), QString());
    EXPECT_EQ(history.historyFileNames(), QStringList{doc});
}
