// Start-up files that are not what they should be (a FIFO, a device, a huge file), and the end of
// the session while a box of the start waits for the user: the assembled controller with its
// doubles, and the program itself.

#include "app/AppController.h"
#include "app/desktop/QtMessageBoxes.h"
#include "core/IniFile.h"
#include "tests/app/FakePlatform.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// The ways a file the program reads at start can be other than a file of its own.
struct Hostile {
    const char *what;
    std::function<void(const QString &path)> make;
    const char *reason;
};

const QString kNotRegular = QStringLiteral("不是普通文件（而是管道、设备或套接字）");

void makeFifo(const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }
void linkToZero(const QString &path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }
// Sparse: no disk is used for it.
void makeHuge(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(64) << 20));
}

// Type and size of what lies at path, to see that it was left as it was.
QString kindOf(const QString &path)
{
    const QFileInfo info(path);
    return QStringLiteral("%1 %2 %3").arg(info.isSymLink()).arg(info.isFile()).arg(info.size());
}

// The program put together with its doubles, in a program folder of its own with the delivered
// database.
struct Program {
    Program() { ready = !test::copyDeliveredDatabase(folder).isEmpty(); }
    ~Program() { app.reset(); }

    bool start(MessageBoxes *shownBoxes = nullptr)
    {
        AppPlatform parts = fakes.services();
        if (shownBoxes)
            parts.boxes = shownBoxes;
        app = std::make_unique<AppController>(parts);
        return app->start();
    }

    test::ProgramFolder folder;
    bool ready = false;
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    std::unique_ptr<AppController> app;
};

} // namespace

TEST(StartupFiles, ASettingsFileThatIsNotARegularFileIsToldAndLeftAsItWas)
{
    const Hostile cases[] = {
        {"fifo", makeFifo, "不是普通文件（而是管道、设备或套接字）"},
        {"/dev/zero", linkToZero, "不是普通文件（而是管道、设备或套接字）"},
        {"huge", makeHuge, "文件太大（超过 4 MB）"},
    };
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.what);
        Program program;
        ASSERT_TRUE(program.ready) << "the build made no draft.dat";
        const QString path = program.folder.file(QStringLiteral("setinfo.ini"));
        c.make(path);
        const QString before = kindOf(path);
        {
            const test::AddressSpaceCap cap;
            EXPECT_FALSE(program.start());
        }
        program.app.reset();
        ASSERT_EQ(program.boxes.shown.size(), 1);
        EXPECT_EQ(program.boxes.shown[0].kind, QStringLiteral("error"));
        EXPECT_EQ(program.boxes.shown[0].text, QStringLiteral("无法读取\"%1\"：%2").arg(path, QString::fromUtf8(c.reason)));
        EXPECT_EQ(kindOf(path), before);
    }
}

namespace {

// The real boxes, which wait in an event loop of their own for the user, and a record of them.
class RecordedBoxes final : public MessageBoxes {
public:
    void warning(const QString &text) override
    {
        texts.append(text);
        real.warning(text);
    }
    bool askYesNo(const QString &text) override
    {
        texts.append(text);
        return real.askYesNo(text);
    }
    void information(const QString &text) override
    {
        texts.append(text);
        real.information(text);
    }
    void error(const QString &title, const QString &text) override
    {
        texts.append(text);
        real.error(title, text);
    }
    void message(const QString &title, const QString &text) override
    {
        texts.append(text);
        real.message(title, text);
    }
    Choice askYesNoCancel(const QString &text) override
    {
        texts.append(text);
        return real.askYesNoCancel(text);
    }

    QStringList texts;

private:
    QtMessageBoxes real;
};

// Ends every open box as a user would, for a start that did not end them itself.
int closeOpenBoxes()
{
    int closed = 0;
    while (auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        box->reject();
        ++closed;
    }
    return closed;
}

void breakPauseTable(const QString &database)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("break-delaytime"));
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("alter table delaytime rename to delaytime_rows")));
        ASSERT_TRUE(q.exec(QStringLiteral("create view delaytime as select rowid as rowid, name, descript, "
                                          "abs(-9223372036854775807 - 1) as delaytime, candelete from delaytime_rows")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("break-delaytime"));
}

} // namespace

// The application's quit does nothing before its event loop runs: SIGTERM (the session's end)
// while a box of the start waited for the user used to leave it open, and wrote the window's
// design values over the settings (or failed to, in a second box).
TEST(StartupFiles, SigtermWithABoxOfTheStartOpenEndsTheProgramAndWritesNothing)
{
    const struct {
        const char *what;
        std::function<void(const test::ProgramFolder &)> prepare;
    } cases[] = {
        {"settings file that is a folder",
         [](const test::ProgramFolder &folder) { ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("setinfo.ini"))); }},
        {"pause table that cannot be read",
         [](const test::ProgramFolder &folder) { breakPauseTable(folder.file(QStringLiteral("draft.dat"))); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Program program;
        ASSERT_TRUE(program.ready) << "the build made no draft.dat";
        c.prepare(program.folder);

        RecordedBoxes shown;
        QTimer::singleShot(300, [] { std::raise(SIGTERM); });
        int closedByTest = 0;
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&] { closedByTest += closeOpenBoxes(); });
        safety.start(8000);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(program.start(&shown));
        safety.stop();
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(closedByTest, 0) << "a box stayed open after SIGTERM";
        EXPECT_TRUE(program.app->endedDuringStart());
        EXPECT_EQ(shown.texts.size(), 1) << shown.texts.join(QLatin1Char('|')).toStdString();
        program.app.reset();
        // The exit's values were not written over what the start had not applied.
        EXPECT_EQ(IniFile::program().readString(QStringLiteral("Vocarn"), QStringLiteral("Rate"), QStringLiteral("<none>")),
                  QStringLiteral("<none>"));
    }
}

namespace {

// build/velmora on the offscreen platform with a private program folder, home and runtime folder,
// and no sound server.
class TheProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = test::buildDir() + QStringLiteral("/velmora");
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "no program at " << program.toStdString();
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        env = test::privateProgramEnvironment(userHome.path());
    }

    void TearDown() override
    {
        if (copy.state() != QProcess::NotRunning) {
            copy.kill();
            copy.waitForFinished(5000);
        }
    }

    void startCopy()
    {
        copy.setProcessEnvironment(env);
        copy.setProgram(program);
        // A copy that reads without end fails within its bounds instead of taking the machine's
        // memory.
        copy.setChildProcessModifier([] { test::AddressSpaceCap::capChild(qint64(3) << 30); });
        copy.start();
        ASSERT_TRUE(copy.waitForStarted(5000));
    }

    test::ProgramFolder folder;
    QTemporaryDir userHome;
    QString program;
    QProcessEnvironment env;
    QProcess copy;
};

} // namespace

TEST_F(TheProgram, SaysWhyItsSettingsFileCannotBeReadAndEndsOnSigtermFromThatBox)
{
    const QString path = folder.file(QStringLiteral("setinfo.ini"));
    const Hostile cases[] = {{"fifo", makeFifo, ""}, {"/dev/zero", linkToZero, ""}};
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.what);
        c.make(path);
        startCopy();
        QByteArray said;
        EXPECT_TRUE(waitUntil(
            [&] {
                said += copy.readAllStandardError();
                return said.contains("无法读取") || copy.state() == QProcess::NotRunning;
            },
            15000));
        EXPECT_TRUE(said.contains(QStringLiteral("无法读取\"%1\"：%2").arg(path, kNotRegular).toUtf8())) << said.toStdString();
        EXPECT_EQ(copy.state(), QProcess::Running); // the box waits for the user
        // The session ends while the box is open.
        copy.terminate();
        EXPECT_TRUE(copy.waitForFinished(5000)) << "SIGTERM left the box open";
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0);
        TearDown();
        QFile::remove(path);
    }
}

TEST_F(TheProgram, ReachesItsWindowWithAPronunciationListThatIsAFifoOrADevice)
{
    const QString path = folder.file(QStringLiteral("pronunciation.txt"));
    env.insert(QStringLiteral("VELMORA_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    const Hostile cases[] = {{"fifo", makeFifo, ""}, {"/dev/zero", linkToZero, ""}};
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.what);
        c.make(path);
        startCopy();
        // The list is read once the window is painted, on the window's thread; the copy then ends.
        EXPECT_TRUE(copy.waitForFinished(20000)) << "the copy hangs";
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        TearDown();
        QFile::remove(path);
    }
}
