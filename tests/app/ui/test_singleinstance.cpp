// One copy per user: the lock itself, and two real copies of the program started side by side.

#include "app/desktop/SingleInstanceLock.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::waitUntil;

TEST(SingleInstanceLock, ASecondLockInTheSameFolderIsRefused)
{
    QTemporaryDir folder;
    SingleInstanceLock first(QStringLiteral("Velmora"), folder.path());
    SingleInstanceLock second(QStringLiteral("Velmora"), folder.path());
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(QFileInfo::exists(folder.path() + QStringLiteral("/Velmora.lock")));
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_FALSE(second.isHeld());

    // Another application name is another lock.
    SingleInstanceLock other(QStringLiteral("Other"), folder.path());
    EXPECT_TRUE(other.tryAcquire());

    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstanceLock, ARenamedApplicationStillKnowsItsOwnLock)
{
    // The lock records the holder's program; a changed application name must not make a running
    // holder look like a stranger whose lock can be taken.
    QTemporaryDir folder;
    const QString before = QCoreApplication::applicationName();
    SingleInstanceLock first(QStringLiteral("Velmora"), folder.path());
    ASSERT_TRUE(first.tryAcquire());
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    SingleInstanceLock second(QStringLiteral("Velmora"), folder.path());
    EXPECT_FALSE(second.tryAcquire());
    QCoreApplication::setApplicationName(before);
}

namespace {

// Points TMPDIR at a private folder and takes XDG_RUNTIME_DIR away for the lifetime of a test.
class NoRuntimeFolder {
public:
    NoRuntimeFolder()
        : m_oldTmp(qgetenv("TMPDIR"))
        , m_hadTmp(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
    }
    ~NoRuntimeFolder()
    {
        if (m_hadTmp)
            qputenv("TMPDIR", m_oldTmp);
        else
            qunsetenv("TMPDIR");
    }
    QString tmp() const { return m_tmp.path(); }
    QString userFolder() const { return m_tmp.path() + QStringLiteral("/velmora-%1").arg(::geteuid()); }

private:
    QTemporaryDir m_tmp;
    QByteArray m_oldTmp;
    bool m_hadTmp;
};

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(SingleInstanceLock, RuntimeFolderFollowsXdgRuntimeDir)
{
    test::ProgramFolder folder;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstanceLock::runtimeFolder(), runtime + QLatin1Char('/'));
    SingleInstanceLock lock;
    EXPECT_EQ(lock.path(), runtime + QStringLiteral("/Velmora.lock"));

    // A runtime folder that others may enter is no place for the lock.
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::permissions(runtime) | QFile::ReadOther | QFile::ExeOther));
    QTemporaryDir tmp;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    EXPECT_EQ(SingleInstanceLock::runtimeFolder(), tmp.path() + QStringLiteral("/velmora-%1/").arg(::geteuid()));
    qputenv("TMPDIR", oldTmp);
}

TEST(SingleInstanceLock, WithoutARuntimeFolderEveryCopyMeetsInOnePrivateFolder)
{
    test::ProgramFolder program;
    NoRuntimeFolder env;
    const QString folder = SingleInstanceLock::runtimeFolder();
    EXPECT_EQ(folder, env.userFolder() + QLatin1Char('/'));
    EXPECT_EQ(modeOf(env.userFolder()), 0700u);
    EXPECT_EQ(SingleInstanceLock::runtimeFolder(), folder); // the same place every time

    SingleInstanceLock first, second;
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_EQ(first.path(), folder + QStringLiteral("Velmora.lock"));
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(second.error().isEmpty()); // refused because one runs, not because of the folder
    first.release();

    // Opened up by somebody: made private again, still the same place.
    ASSERT_EQ(::chmod(QFile::encodeName(env.userFolder()).constData(), 0777), 0);
    EXPECT_EQ(SingleInstanceLock::runtimeFolder(), folder);
    EXPECT_EQ(modeOf(env.userFolder()), 0700u);
}

TEST(SingleInstanceLock, AFolderUnderOurNameThatIsNotOursIsRefused)
{
    test::ProgramFolder program;
    NoRuntimeFolder env;
    const QByteArray user = QFile::encodeName(env.userFolder());
    QTemporaryDir elsewhere;
    const struct {
        const char *what;
        bool needsRoot; // only root can give a folder away
        std::function<bool()> plant;
    } cases[] = {
        {"a link to another folder", false, [&] { return QFile::link(elsewhere.path(), env.userFolder()); }},
        {"a plain file", false, [&] { QFile f(env.userFolder()); return f.open(QIODevice::WriteOnly); }},
        {"another user's folder", true,
         [&] { return ::mkdir(user.constData(), 0777) == 0 && ::chown(user.constData(), 65534, 65534) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        ::unlink(user.constData());
        ::rmdir(user.constData());
        ASSERT_TRUE(c.plant());
        QString error;
        EXPECT_EQ(SingleInstanceLock::runtimeFolder(&error), QString());
        EXPECT_TRUE(error.contains(env.userFolder())) << error.toStdString();
        SingleInstanceLock lock;
        EXPECT_FALSE(lock.tryAcquire());
        EXPECT_FALSE(lock.error().isEmpty());
    }
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()); // nothing was made through the link
}

namespace {

// Runs build/velmora on the offscreen platform with a private program folder and runtime folder.
class ProgramCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = test::buildDir() + QStringLiteral("/velmora");
        if (!QFileInfo(program).isExecutable())
            GTEST_SKIP() << "no program at " << program.toStdString();
        // The delivered database, so that a copy gets as far as its window.
        const QString db = test::buildDir() + QStringLiteral("/draft.dat");
        if (QFileInfo::exists(db))
            QFile::copy(db, folder.file(QStringLiteral("draft.dat")));
        // Whatever else the copies or their libraries write stays in the test's folder, and they
        // play no sound.
        env = test::privateProgramEnvironment(userHome.path());
        lockPath = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Velmora.lock");
    }

    void TearDown() override
    {
        for (QProcess *p : {&first, &second, &third}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void startCopy(QProcess &p, const QStringList &arguments = {})
    {
        p.setProcessEnvironment(env);
        p.setProgram(program);
        p.setArguments(arguments);
        p.start();
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    // Name, size and modification time of every file of the program folder.
    QStringList snapshot() const
    {
        QStringList out;
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            out << QStringLiteral("%1 %2 %3").arg(info.filePath()).arg(info.size()).arg(
                info.lastModified().toMSecsSinceEpoch());
        }
        out.sort();
        return out;
    }

    bool holdsLock(const QProcess &p) const
    {
        QFile file(lockPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        return file.readLine().trimmed().toLongLong() == p.processId();
    }

    test::ProgramFolder folder;
    QTemporaryDir userHome;
    QString program;
    QString lockPath;
    QProcessEnvironment env;
    QProcess first, second, third;
};

} // namespace

TEST_F(ProgramCopies, ASecondCopySaysSoAndLeavesTheFirstAlone)
{
    startCopy(first);
    ASSERT_TRUE(waitUntil([&] { return holdsLock(first); }, 15000)) << first.readAllStandardError().toStdString();
    // Let the first copy finish its start-up before the folder is looked at.
    QThread::msleep(500);
    const QStringList before = snapshot();

    startCopy(second);
    QByteArray said;
    // The second copy shows its box and waits for the user; its error stream says the same.
    ASSERT_TRUE(waitUntil(
        [&] {
            said += second.readAllStandardError();
            return said.contains("程序已经在运行中!") || second.state() == QProcess::NotRunning;
        },
        15000));
    EXPECT_TRUE(said.contains("程序已经在运行中!")) << said.toStdString();
    second.kill();
    second.waitForFinished(5000);

    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(holdsLock(first));
    EXPECT_EQ(snapshot(), before);
}

// The history rows of the copy's database, newest first.
static QStringList historyOf(const QString &database)
{
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("history-check"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select filename from history order by opendate desc"));
            while (q.next())
                names << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("history-check"));
    return names;
}

TEST_F(ProgramCopies, FilesOfTheCommandLineOpenAndASecondStartHandsItsFileToTheFirst)
{
    const QString first_txt = folder.file(QStringLiteral("第一.txt"));
    const QString second_txt = folder.file(QStringLiteral("第二.txt"));
    for (const QString &path : {first_txt, second_txt}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xc4\xe3\xba\xc3"); // 你好 in GBK
    }
    const QString database = folder.file(QStringLiteral("draft.dat"));
    startCopy(first, {first_txt});
    ASSERT_TRUE(waitUntil([&] { return holdsLock(first) && historyOf(database).contains(first_txt); }, 15000))
        << first.readAllStandardError().toStdString();

    // A relative name, as a file manager or a terminal in that folder gives it.
    second.setWorkingDirectory(folder.path());
    startCopy(second, {QStringLiteral("第二.txt")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return historyOf(database).value(0) == second_txt; }, 15000));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(ProgramCopies, TheLockOfACopyThatDiedIsTakenOver)
{
    startCopy(first);
    ASSERT_TRUE(waitUntil([&] { return holdsLock(first); }, 15000));
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished(5000);
    ASSERT_TRUE(QFileInfo::exists(lockPath)); // left behind

    startCopy(third);
    ASSERT_TRUE(waitUntil([&] { return holdsLock(third); }, 15000)) << third.readAllStandardError().toStdString();
    EXPECT_EQ(third.state(), QProcess::Running);
    EXPECT_FALSE(third.readAllStandardError().contains("程序已经在运行中!"));
}

TEST_F(ProgramCopies, WithoutARuntimeFolderASecondCopyIsStillRefusedAndLeftoversGo)
{
    QTemporaryDir tmp;
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    lockPath = tmp.path() + QStringLiteral("/velmora-%1/Velmora.lock").arg(::geteuid());
    // What a copy killed in the middle of writing the settings leaves behind.
    for (const char *name : {".setinfo.ini.Kx7Qp2.velmora-new", "setinfo.ini.Ab3xQ9"}) {
        QFile f(folder.file(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Vocarn]\r\nVol");
    }

    startCopy(first);
    ASSERT_TRUE(waitUntil([&] { return holdsLock(first); }, 15000)) << first.readAllStandardError().toStdString();
    // Removed right after the lock is taken.
    EXPECT_TRUE(waitUntil([&] {
        return !QFileInfo::exists(folder.file(QStringLiteral(".setinfo.ini.Kx7Qp2.velmora-new")))
            && !QFileInfo::exists(folder.file(QStringLiteral("setinfo.ini.Ab3xQ9")));
    }));

    startCopy(second);
    QByteArray said;
    ASSERT_TRUE(waitUntil(
        [&] {
            said += second.readAllStandardError();
            return said.contains("程序已经在运行中!") || second.state() == QProcess::NotRunning;
        },
        15000));
    EXPECT_TRUE(said.contains("程序已经在运行中!")) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}
