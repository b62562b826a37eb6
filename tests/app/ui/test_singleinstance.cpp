// One copy per user: the lock itself, and two real copies of the program started side by side.

#include "app/ui/SingleInstanceLock.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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

TEST(SingleInstanceLock, RuntimeFolderFollowsXdgRuntimeDir)
{
    test::ProgramFolder folder;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstanceLock::runtimeFolder(), runtime + QLatin1Char('/'));
    SingleInstanceLock lock;
    EXPECT_EQ(lock.path(), runtime + QStringLiteral("/Velmora.lock"));

    // Without a runtime folder the lock goes to the user's private temporary folder.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = SingleInstanceLock::runtimeFolder();
    EXPECT_TRUE(fallback.startsWith(QDir::tempPath())) << fallback.toStdString();
    EXPECT_EQ(QFileInfo(fallback).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFile::Permissions());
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
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VELMORA_HOME"), qEnvironmentVariable("VELMORA_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // Whatever else the copies or their libraries write stays in the test's folder, and they
        // play no sound: their sound server does not exist.
        const QString home = userHome.path();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + home + QStringLiteral("/no-sound-server"));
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

    void startCopy(QProcess &p)
    {
        p.setProcessEnvironment(env);
        p.setProgram(program);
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
