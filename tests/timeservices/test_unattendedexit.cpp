// The program's end with nobody asked: a shutdown task keeps a modified text in a recovery file
// before it requests the power-off, and stays open, saying why, when the power-off is refused; the
// end of the desktop session keeps the text and ends the program without any power-off.
#include "timeservices/UnattendedExit.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakePowerControl.h"
#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

namespace {

class UnattendedExitTest : public ::testing::Test {
protected:
    QString read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    QStringList recoveryFiles() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("未保存的文章_*")}, QDir::Files, QDir::Name);
    }

    ProgramFolder folder;
    FakeMessageBoxes boxes;
    FakeClock clock{QDateTime(QDate(2024, 5, 6), QTime(14, 35, 0))};
    FakePowerControl power;
    bool failWrite = false;
    RecoveryFile recovery{folder.path(), IniFile(folder.file(QStringLiteral("setinfo.ini"))),
                          [this](const QString &path, const QString &text) {
                              QFile f(path);
                              if (failWrite || !f.open(QIODevice::NewOnly))
                                  throw std::runtime_error("disk full");
                              f.write(text.toUtf8());
                          }};
    bool modified = true;
    int ends = 0;
    UnattendedExit exit{{power, recovery, clock, [this] { return modified; }, [] { return QStringLiteral("会议通知"); },
                         [this] { ++ends; }}};
};

} // namespace

TEST_F(UnattendedExitTest, AShutdownKeepsTheModifiedTextBeforeItPowersOff)
{
    const QString expected = folder.file(QStringLiteral("未保存的文章_2024-05-06_143500.txt"));
    bool keptFirst = false;
    power.onCall = [&] { keptFirst = read(expected) == QStringLiteral("会议通知") && recovery.noted() == expected; };
    exit.shutDown();
    EXPECT_EQ(power.calls, 1);
    EXPECT_TRUE(keptFirst);
    EXPECT_TRUE(exit.powerOffPending());
    EXPECT_EQ(ends, 0); // not before the system has accepted
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }));
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The session's end that follows keeps nothing twice and ends nothing twice.
    exit.endSession();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(recoveryFiles().size(), 1);
    EXPECT_EQ(recovery.noted(), expected);
}

TEST_F(UnattendedExitTest, ARefusedPowerOffIsReportedAndTheProgramStays)
{
    power.nextResult = {false, QStringLiteral("Access denied")};
    exit.shutDown();
    ASSERT_TRUE(waitUntil([&] { return !exit.powerOffPending(); }));
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    const QString kept = folder.file(QStringLiteral("未保存的文章_2024-05-06_143500.txt"));
    EXPECT_EQ(boxes.shown[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("计算机没有关机：Access denied\n未保存的文章已另存为：") + kept);
    // The copy stays; the user is at the desk, so the next start has nothing to tell.
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(recovery.noted(), QString());
}

TEST_F(UnattendedExitTest, ATextThatCannotBeKeptStopsThePowerOff)
{
    failWrite = true;
    exit.shutDown();
    EXPECT_EQ(power.calls, 0);
    EXPECT_EQ(ends, 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("disk full")));
}

TEST_F(UnattendedExitTest, AnUnchangedTextLeavesNoFile)
{
    modified = false;
    exit.shutDown();
    ASSERT_TRUE(waitUntil([&] { return ends == 1; }));
    EXPECT_EQ(power.calls, 1);
    EXPECT_TRUE(recoveryFiles().isEmpty());
    EXPECT_EQ(recovery.noted(), QString());
}

TEST_F(UnattendedExitTest, TheSessionsEndKeepsTheTextAndNeverPowersOff)
{
    exit.endSession();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(power.calls, 0);
    EXPECT_EQ(recovery.noted(), folder.file(QStringLiteral("未保存的文章_2024-05-06_143500.txt")));
    exit.endSession();
    exit.shutDown();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(power.calls, 0);
}

TEST_F(UnattendedExitTest, RecoveryFilesNeverReplaceOneAnother)
{
    const QDateTime moment(QDate(2024, 5, 6), QTime(14, 35, 0));
    const QString first = recovery.keep(QStringLiteral("一"), moment);
    const QString second = recovery.keep(QStringLiteral("二"), moment);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("未保存的文章_2024-05-06_143500.txt"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("未保存的文章_2024-05-06_143500_2.txt"));
    EXPECT_EQ(read(first), QStringLiteral("一"));
    EXPECT_EQ(recovery.noted(), second);
    QFile::remove(second);
    EXPECT_EQ(recovery.noted(), QString()); // a file the user removed is not told about
}
