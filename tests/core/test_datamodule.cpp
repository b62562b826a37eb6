#include "core/DataModule.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlTableModel>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QString kFailure = QStringLiteral("数据连接失败!");

// Texts that would break a statement built by pasting values into SQL.
const QString kNastyTexts[] = {
    QStringLiteral("O'Brien's \"draft\""),
    QStringLiteral("C:\\docs\\报价单.txt"),
    QStringLiteral("x'); DROP TABLE draft; --"),
    QStringLiteral("%_* ? :name @p $1 \\' \\\" ;"),
    QStringLiteral("line1\nline2\r\n\ttab 𠀀"),
};

class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(test::copyDeliveredDatabase(folder).isEmpty()) << "the build makes draft.dat";
        ASSERT_TRUE(dm.open());
        ASSERT_TRUE(boxes.shown.isEmpty());
    }
    void exec(const QString &sql)
    {
        QSqlQuery q(dm.database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    test::FakeClock clock;
    TDM dm{DataModuleOptions{QString(), QStringLiteral("284062"), &clock}};
};

} // namespace

TEST(DataModuleOpen, AFileThatIsNotTheDatabaseFailsOnceAndIsNeverCreated)
{
    const struct {
        const char *name;
        const char *content; // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"empty file", ""},
        {"text file", "this is not a database\n"},
        {"truncated header", "SQLite format"},
    };
    for (const auto &c : cases) {
        test::ProgramFolder folder;
        test::FakeMessageBoxes boxes;
        const QString path = folder.file(QStringLiteral("draft.dat"));
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const QByteArray before = c.content ? QByteArray(c.content) : QByteArray();
        {
            TDM dm;
            EXPECT_EQ(dm.path(), path);
            EXPECT_FALSE(dm.open()) << c.name;
            EXPECT_FALSE(dm.isOpen());
        }
        ASSERT_EQ(boxes.shown.size(), 1) << c.name;
        EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("warning"));
        EXPECT_EQ(boxes.shown[0].text, kFailure);
        EXPECT_EQ(QFile::exists(path), c.content != nullptr) << c.name;
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before) << c.name;
        }
    }
}

TEST(DataModuleOpen, AnSqliteFileWithoutTheTablesIsRejected)
{
    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    const QString path = test::copyDeliveredDatabase(folder);
    ASSERT_FALSE(path.isEmpty());
    {
        TDM dm;
        ASSERT_TRUE(dm.open());
        QSqlQuery(dm.database()).exec(QStringLiteral("alter table draft rename column memory to body"));
    }
    TDM dm;
    EXPECT_FALSE(dm.open());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, kFailure);
}

TEST(DataModuleOpen, AFolderWithAwkwardCharactersIsReached)
{
    test::ProgramFolder folder;
    test::FakeMessageBoxes boxes;
    const QString copy = test::copyDeliveredDatabase(folder);
    ASSERT_FALSE(copy.isEmpty());
    const QString dir = folder.file(QStringLiteral("程序 a#b?c%20d"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/draft.dat");
    ASSERT_TRUE(QFile::rename(copy, path));
    {
        TDM dm{DataModuleOptions{path}};
        ASSERT_TRUE(dm.open());
        EXPECT_EQ(dm.tellTimes().size(), 48);
        dm.recordHistory(QStringLiteral("/x.txt"));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The very file was used: nothing was made beside it under a mangled name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("draft.dat")});
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    TDM again{DataModuleOptions{path}};
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.historyFileNames(), QStringList{QStringLiteral("/x.txt")});
}

TEST(DataModuleOpen, KeepsTheInstallationPasswordWithoutUsingIt)
{
    TDM dm;
    EXPECT_EQ(dm.databasePassword(), QStringLiteral("284062"));
}

TEST_F(DataModuleTest, DeliversThePauseSymbolsAndAnnouncementTimes)
{
    const struct {
        const char *name, *descript;
        int ms;
    } expected[] = {
        {"逗号", "，", 300}, {"句号", "。", 800}, {"问号", "？", 800}, {"感叹号", "！", 800},
        {"分号", "；", 500}, {"冒号", "：", 400}, {"顿号", "、", 200}, {"省略号", "…", 600},
        {"英文逗号", ",", 300}, {"英文问号", "?", 800}, {"英文感叹号", "!", 800}, {"英文分号", ";", 500},
    };
    const QList<DelayTimeRecord> delays = dm.delayTimes();
    ASSERT_EQ(delays.size(), int(std::size(expected)));
    for (int i = 0; i < delays.size(); ++i) {
        EXPECT_EQ(delays[i].name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(delays[i].descript, QString::fromUtf8(expected[i].descript)) << i;
        EXPECT_EQ(delays[i].delayTime, expected[i].ms) << i;
        EXPECT_TRUE(delays[i].canDelete) << i;
    }

    const QList<TellTimeRecord> times = dm.tellTimes();
    ASSERT_EQ(times.size(), 48);
    for (int i = 0; i < 48; ++i) {
        const int hour = i / 2;
        const bool onTheHour = i % 2 == 0;
        const TellTimeRecord &t = times[i];
        EXPECT_EQ(t.id, i + 1);
        EXPECT_EQ(t.stime, QStringLiteral("%1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(onTheHour ? QStringLiteral("00") : QStringLiteral("30")));
        EXPECT_EQ(t.text, onTheHour ? QStringLiteral("整点报时") : QStringLiteral("半点报时"));
        EXPECT_TRUE(t.vocarn.isNull());
        EXPECT_EQ(t.isPlay, onTheHour && hour >= 8 && hour <= 20) << t.stime.toStdString();
    }
    EXPECT_TRUE(dm.historyFileNames().isEmpty());
    EXPECT_TRUE(dm.drafts().isEmpty());
}

TEST_F(DataModuleTest, HistoryIsNewestFirstWithoutEmptyNames)
{
    exec(QStringLiteral("insert into history values ('', '2030-01-01 00:00:00.000')"));
    exec(QStringLiteral("insert into history values (null, '2030-01-01 00:00:00.000')"));
    const QString a = QStringLiteral("/docs/a.txt"), b = QStringLiteral("/docs/b.doc"), c = QStringLiteral("/docs/c.txt");
    dm.recordHistory(a);
    clock.advance(1000);
    dm.recordHistory(b);
    clock.advance(1000);
    dm.recordHistory(c);
    EXPECT_EQ(dm.historyFileNames(), (QStringList{c, b, a}));

    // Reopening keeps one row and moves it to the top; names are compared exactly.
    clock.advance(1000);
    dm.recordHistory(a);
    clock.advance(1000);
    dm.recordHistory(QStringLiteral("/docs/A.txt"));
    EXPECT_EQ(dm.historyFileNames(), (QStringList{QStringLiteral("/docs/A.txt"), a, c, b}));

    clock.advance(1000);
    EXPECT_TRUE(dm.refreshHistory(b));
    EXPECT_FALSE(dm.refreshHistory(QStringLiteral("/never/opened.txt")));
    EXPECT_EQ(dm.historyFileNames().first(), b);

    EXPECT_TRUE(dm.deleteHistory(c));
    EXPECT_FALSE(dm.deleteHistory(c));
    EXPECT_EQ(dm.historyFileNames(), (QStringList{b, QStringLiteral("/docs/A.txt"), a}));

    // Dates stay in order across days and years.
    clock.setWallClock(QDateTime(QDate(2015, 1, 1), QTime(0, 0, 1)));
    dm.recordHistory(c);
    EXPECT_EQ(dm.historyFileNames().first(), c);
}

TEST_F(DataModuleTest, DraftsInTableOrderAndByOrderNumber)
{
    QSignalSpy changed(&dm, &TDM::draftsChanged);
    const int first = dm.addDraft({0, QStringLiteral("first"), 2, QStringLiteral("body 1")});
    const int second = dm.addDraft({0, QStringLiteral("second"), 0, QString()});
    const int third = dm.addDraft({0, QStringLiteral("third"), 2, QStringLiteral("")});
    const int fourth = dm.addDraft({0, QStringLiteral("fourth"), 0, QStringLiteral("body 4")});
    EXPECT_EQ(changed.count(), 4);

    auto ids = [](const QList<DraftRecord> &list) {
        QList<int> out;
        for (const auto &d : list)
            out.append(d.id);
        return out;
    };
    EXPECT_EQ(ids(dm.drafts()), (QList<int>{first, second, third, fourth}));
    // Equal numbers keep the order in which the drafts were added.
    EXPECT_EQ(ids(dm.draftsByOrder()), (QList<int>{second, fourth, first, third}));

    // A null body stays null, an empty one empty.
    EXPECT_TRUE(dm.draft(second)->memory.isNull());
    EXPECT_FALSE(dm.draft(third)->memory.isNull());
    EXPECT_TRUE(dm.draft(third)->memory.isEmpty());

    DraftRecord d = *dm.draft(first);
    d.orderNo = -1;
    d.memory = QString();
    EXPECT_TRUE(dm.updateDraft(d));
    EXPECT_TRUE(dm.draft(first)->memory.isNull());
    EXPECT_EQ(ids(dm.draftsByOrder()).first(), first);

    EXPECT_TRUE(dm.deleteDraft(second));
    EXPECT_FALSE(dm.deleteDraft(second));
    EXPECT_FALSE(dm.updateDraft({second, QStringLiteral("gone"), 0, QString()}));
    EXPECT_FALSE(dm.draft(second).has_value());
    EXPECT_EQ(changed.count(), 6);

    // Ids are never reused, so a deleted draft's id cannot come back as another draft.
    const int fifth = dm.addDraft({0, QStringLiteral("fifth"), 0, QString()});
    EXPECT_GT(fifth, fourth);
}

TEST_F(DataModuleTest, TextsWithQuotesBackslashesOrSqlComeBackUnchanged)
{
    for (const QString &text : kNastyTexts) {
        dm.recordHistory(text);
        const int id = dm.addDraft({0, text, 0, text});
        const qint64 row = dm.appendDelayTime({-1, text, text, 100, false});
        EXPECT_EQ(dm.historyFileNames().first(), text);
        EXPECT_EQ(dm.draft(id)->name, text);
        EXPECT_EQ(dm.draft(id)->memory, text);
        EXPECT_EQ(dm.delayTimes().last().rowId, row);
        EXPECT_EQ(dm.delayTimes().last().name, text);
        EXPECT_EQ(dm.delayTimes().last().descript, text);
        EXPECT_TRUE(dm.refreshHistory(text));
        clock.advance(10);
    }
    EXPECT_EQ(dm.drafts().size(), int(std::size(kNastyTexts)));
    EXPECT_EQ(dm.historyFileNames().size(), int(std::size(kNastyTexts)));
    EXPECT_EQ(dm.tellTimes().size(), 48);
}

TEST_F(DataModuleTest, PauseSymbolsAndAnnouncementsAreEditable)
{
    const qint64 row = dm.appendDelayTime({-1, QStringLiteral("破折号"), QStringLiteral("—"), 700, true});
    QList<DelayTimeRecord> list = dm.delayTimes();
    ASSERT_EQ(list.size(), 13);
    EXPECT_EQ(list.last().rowId, row);

    DelayTimeRecord r = list.first();
    r.delayTime = 350;
    r.canDelete = false;
    EXPECT_TRUE(dm.updateDelayTime(r));
    list = dm.delayTimes();
    EXPECT_EQ(list.first().delayTime, 350);
    EXPECT_FALSE(list.first().canDelete);
    EXPECT_EQ(list.first().name, QStringLiteral("逗号"));

    EXPECT_TRUE(dm.deleteDelayTime(row));
    EXPECT_FALSE(dm.deleteDelayTime(row));
    EXPECT_EQ(dm.delayTimes().size(), 12);

    EXPECT_TRUE(dm.setTellTimePlay(1, true));
    EXPECT_TRUE(dm.setTellTimePlay(17, false)); // 08:00
    EXPECT_FALSE(dm.setTellTimePlay(49, true));
    const QList<TellTimeRecord> times = dm.tellTimes();
    EXPECT_TRUE(times[0].isPlay);
    EXPECT_FALSE(times[16].isPlay);
    EXPECT_TRUE(times[18].isPlay); // 09:00 untouched
}

TEST_F(DataModuleTest, WindowsCanBuildModelsOnTheConnection)
{
    dm.addDraft({0, QStringLiteral("grid row"), 3, QStringLiteral("x")});
    QSqlTableModel model(nullptr, QSqlDatabase::database(dm.connectionName()));
    model.setTable(QLatin1String(TDM::DraftTable));
    ASSERT_TRUE(model.select());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, model.fieldIndex(QStringLiteral("name")))).toString(), QStringLiteral("grid row"));

    QSqlQuery q(dm.database());
    ASSERT_TRUE(q.exec(QLatin1String(TDM::HistoryQuery)));
    ASSERT_TRUE(q.exec(QLatin1String(TDM::DelayTimeQuery)));
    ASSERT_TRUE(q.exec(QLatin1String(TDM::TellTimeQuery)));
    ASSERT_TRUE(q.exec(QLatin1String(TDM::DraftByOrderQuery)));
}

TEST_F(DataModuleTest, StatementErrorsSurfaceAsExceptions)
{
    exec(QStringLiteral("drop table history"));
    EXPECT_THROW(dm.historyFileNames(), DatabaseError);
    EXPECT_THROW(dm.recordHistory(QStringLiteral("/a.txt")), DatabaseError);
}
