/*
 * Checks which files TDM agrees to open as its database and what a refusal leaves behind. The
 * tests of opening put a good, damaged or foreign file at a path in a temporary program folder,
 * call open(), then compare the result, the boxes FakeMessageBoxes recorded and the files on disk.
 * A TDM made without options takes its path from that folder, so the folder must exist first. The
 * later DatabaseTest cases run statements and a table model over the connection of the fixture's
 * dm.
 */
#include "core/DataModule.h"
#include "tests/doubles/DatabaseFixture.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlTableModel>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;
using velmora::test::DatabaseTest;

namespace {

const QString kFailure = QStringLiteral("数据连接失败!");

} // namespace

TEST(DataModuleOpen, AFileThatIsNotTheDatabaseFailsOnceAndIsNeverCreated)
{
    // SQLite by itself would create a missing file and take an empty one for a new database, so
    // both need a refusal of TDM's own. The last text is 13 bytes of the 16-byte header that
    // starts an SQLite 3 file.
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
        // The test is for a null pointer, not for length: "" still creates a file of zero bytes,
        // while nullptr creates none. The QFile closes at the end of this block, so the bytes are
        // on disk before open() looks.
        if (c.content) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const QByteArray before = c.content ? QByteArray(c.content) : QByteArray();
        {
            // The inner scope destroys the TDM before the folder is inspected, so anything its
            // closing might write is caught as well.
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

// The file stays a valid SQLite database that still has its draft table; only the column memory
// has gone. A refusal therefore needs a look at the columns, not just at the table names. The
// first TDM must be gone before the second opens, and its successful open adds no box to the
// count.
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
    // These characters have a meaning in a file: URI: # starts the fragment, ? the query, and %20
    // decodes to a space. Pasted in unescaped, this name would be cut to "程序 a".
    const QString dir = folder.file(QStringLiteral("程序 a#b?c%20d"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/draft.dat");
    ASSERT_TRUE(QFile::rename(copy, path));
    {
        TDM dm{DataModuleOptions{path}};
        ASSERT_TRUE(dm.open());
        QSqlQuery q(dm.database());
        EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from telltime")) && q.next());
        // The rows of the delivered copy prove that this file was opened and not a new, empty one.
        EXPECT_EQ(q.value(0).toInt(), 48);
        EXPECT_NO_THROW(SqlStatement(dm.database(), "insert into history (filename) values (?)").bind(QStringLiteral("/x.txt")).run());
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The very file was used: nothing was made beside it under a mangled name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("draft.dat")});
    // The rename moved the only copy out of the program folder, so a file here would mean that the
    // default path had been used despite the option.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
    TDM again{DataModuleOptions{path}};
    ASSERT_TRUE(again.open());
    QSqlQuery q(again.database());
    ASSERT_TRUE(q.exec(QStringLiteral("select filename from history")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("/x.txt"));
}

// SQLite opens the database and the journal beside it with a plain open(), which waits for good on
// a FIFO: neither is let through to it, nor a device in their place.
TEST(DataModuleOpen, AFifoOrADeviceAsTheDatabaseOrItsJournalIsRefusedAtOnce)
{
    const struct {
        const char *name;
        const char *file;
        bool fifo; // else a link to /dev/zero
    } cases[] = {
        {"fifo database", "draft.dat", true},
        {"device database", "draft.dat", false},
        {"fifo journal", "draft.dat-journal", true},
        {"device journal", "draft.dat-journal", false},
        {"fifo write-ahead log", "draft.dat-wal", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramFolder folder;
        test::FakeMessageBoxes boxes;
        // The database is a good copy in each case, so in the journal cases only the file beside
        // it can cause the refusal.
        const QString database = test::copyDeliveredDatabase(folder);
        ASSERT_FALSE(database.isEmpty());
        const QString path = folder.file(QString::fromLatin1(c.file));
        // mkfifo() and link() both fail on a name that is taken. In the journal cases nothing is
        // there yet, and the failed removal does no harm.
        QFile::remove(path);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        {
            TDM dm;
            EXPECT_FALSE(dm.open());
        }
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, kFailure);
    }
}

// The value is read from a TDM that was never opened, so it depends on no file or connection.
TEST(DataModuleOpen, KeepsTheInstallationPasswordWithoutUsingIt)
{
    TDM dm;
    EXPECT_EQ(dm.databasePassword(), QStringLiteral("284062"));
}

TEST_F(DatabaseTest, StatementErrorsSurfaceAsExceptions)
{
    // With the table gone, both a query and an insert with bound values must throw. The whole
    // chain stands inside the macro, so it does not matter whether preparing, binding or running
    // notices the error.
    exec(QStringLiteral("drop table history"));
    EXPECT_THROW(SqlStatement(dm.database(), "select * from history").run(), DatabaseError);
    EXPECT_THROW(SqlStatement(dm.database(), "insert into history values (?, ?)").bind(1).bind(2).run(),
                 DatabaseError);
}

TEST_F(DatabaseTest, WindowsCanBuildModelsOnTheConnection)
{
    exec(QStringLiteral("insert into draft (name, orderno, memory) values ('grid row', 3, 'x')"));
    // The model finds the connection by its registered name, as code without access to dm would.
    // The column is looked up by name below, so the table's column order is free to change.
    QSqlTableModel model(nullptr, QSqlDatabase::database(dm.connectionName()));
    model.setTable(QStringLiteral("draft"));
    ASSERT_TRUE(model.select());
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, model.fieldIndex(QStringLiteral("name")))).toString(), QStringLiteral("grid row"));
}
