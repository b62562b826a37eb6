// The time services in the assembled program, on a fake clock, with an in-memory sound layer, a
// recording voice and a power control that only records: the clock and the announcement at start,
// a shutdown task with a modified text, a stop task against a reading, and the session's end.
#include "app/parts/TimeServicesPart.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/AppController.h"
#include "reading/engine/ExportActivity.h"
#include "app/window/Tf_vocarn.h"
#include "core/IniFile.h"
#include "reading/engine/ReadingCommands.h"
#include "timeservices/Chime.h"
#include "timeservices/HourlyAnnouncer.h"
#include "timeservices/ScheduledTask.h"
#include "timeservices/TellTimeMirror.h"
#include "timeservices/ui/Tf_shutprompt.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeClock.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakePowerControl.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs the time services inside the whole program on a clock the tests set by hand. Most tests set
// a time and call the timer method themselves, so a check does not wait for the real hour; phrases
// and quits that arrive later are awaited with waitUntil. The sound, voice and power fakes belong
// to the program, and the fixture keeps plain pointers to them. Calling start() again in one test
// acts as a restart: the folder, the clock, the shown boxes and the quit count carry over.
class TimeServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
    }
    void TearDown() override { app.reset(); }

    bool start()
    {
        // The old program has to be gone before a new one is built on the same folder, so that the
        // restart finds what the first one left on disk.
        app.reset();
        AppPlatform platform = fakes.services();
        platform.boxes = &boxes;
        platform.clock = &clock;
        platform.makeAudio = [this] {
            auto a = std::make_unique<FakeAudioLibrary>();
            // Ownership goes to the program and the fixture keeps a plain pointer. It holds until
            // the program is reset and is replaced at the next start.
            audio = a.get();
            return a;
        };
        platform.makeVoice = [this](AudioLibrary &) {
            auto v = std::make_unique<FakeSpeechVoice>();
            voice = v.get();
            return v;
        };
        platform.makePowerControl = [this] {
            auto p = std::make_unique<FakePowerControl>();
            power = p.get();
            return p;
        };
        platform.quit = [this] { ++quits; };
        app = std::make_unique<AppController>(platform);
        return app->start();
    }
    TimeServicesPart &part() { return app->timeServices(); }
    test::WindowControls ui() { return test::WindowControls(app->window()); }
    void setClock(QTime t) { clock.setWallClock(QDateTime(QDate(2024, 5, 6), t)); }
    QString setting(const char *section, const char *key)
    {
        // The fallback text makes a setting that was not written differ from one stored empty.
        return IniFile::program().readString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"));
    }
    QStringList recoveryFiles() const
    {
        return QDir(folder.path()).entryList({QStringLiteral("未保存的文章_*")}, QDir::Files);
    }
    bool asked() const
    {
        // Looks for boxes that ask a question; information and error boxes do not count.
        return std::any_of(boxes.shown.begin(), boxes.shown.end(), [](const auto &s) { return s.kind == QStringLiteral("ask"); });
    }

    ProgramFolder folder;
    FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    FakeClock clock{QDateTime(QDate(2024, 5, 6), QTime(9, 5, 7))};
    FakeAudioLibrary *audio = nullptr;
    FakeSpeechVoice *voice = nullptr;
    FakePowerControl *power = nullptr;
    std::unique_ptr<AppController> app;
    int quits = 0;
};

} // namespace

// Takes the announcement across a full hour: the chime plays first, then the phrase follows in the
// voice picked in the list.
TEST_F(TimeServices, StartShowsTheClockAndTheAnnouncementSpeaksInTheListedVoice)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(app->window().statusText(1), QStringLiteral("2024-05-06 星期一 9:05:07"));
    EXPECT_EQ(part().tellTimeMirror().rowCount(), 49);
    EXPECT_TRUE(part().announcer().isActive());

    ui().flatComboBox1->setCurrentIndex(2);
    // The first timer call sees 9:59:59.900. Advancing 200 ms gives 10:00:00.100, so the second
    // call finds the hour just passed.
    setClock(QTime(9, 59, 59, 900));
    part().announcer().telltimeTimer();
    clock.advance(200);
    part().announcer().telltimeTimer();
    FakeAudioLibrary::Stream *chime = audio->lastStream();
    ASSERT_NE(chime, nullptr);
    EXPECT_EQ(chime->plays, 1);
    EXPECT_EQ(chime->memory, chimeSound());
    // The phrase does not come with the timer call but later in real time, so up to four seconds
    // are allowed for it.
    ASSERT_TRUE(waitUntil([&] { return voice->speakCount() > 0; }, 4000));
    const auto said = voice->spoken().last();
    EXPECT_EQ(said.text, QStringLiteral("现在是北京时间10:00正"));
    EXPECT_EQ(said.voiceIndex, 2);
    EXPECT_TRUE(said.flags & SpeakAsync);
}

TEST_F(TimeServices, ThePhraseWaitsForASoundFileExportToEnd)
{
    ASSERT_TRUE(start());
    app->exports().begin();
    setClock(QTime(9, 59, 59, 900));
    part().announcer().telltimeTimer();
    clock.advance(200);
    part().announcer().telltimeTimer();
    // The chime plays; the phrase would go into the file being written, so it waits.
    QTest::qWait(1800);
    // After 1.8 real seconds the voice is still silent, because the export begun above has not
    // ended.
    EXPECT_EQ(voice->speakCount(), 0);
    app->exports().end();
    ASSERT_TRUE(waitUntil([&] { return voice->speakCount() > 0; }, 4000));
    // The phrase is postponed, not dropped, and still names ten o'clock.
    EXPECT_EQ(voice->spoken().last().text, QStringLiteral("现在是北京时间10:00正"));
}

// Follows a shutdown from the warning to the power-off and through two restarts. The text must be
// on disk before the power goes, nobody may be asked about it, and the next start reports the file
// once.
TEST_F(TimeServices, AShutdownTaskKeepsTheTextPowersOffOnceAndEndsWithoutAsking)
{
    ASSERT_TRUE(start());
    setClock(QTime(14, 0));
    // Inserting marks the document modified, as typing does, while setPlainText would leave it
    // unmodified and there would be nothing to keep.
    ui().Memo1->insertPlainText(QStringLiteral("会议通知\n明天九点")); // typed
    ASSERT_TRUE(ui().Memo1->document()->isModified());
    ui().TrackBar2->setValue(-3);
    ASSERT_TRUE(part().task().execute(QTime(14, 35), TaskKind::Shutdown));

    setClock(QTime(14, 30, 0));
    // At 14:30, five minutes before the task, the warning is already up and names the task's time.
    part().task().Timer1Timer();
    ASSERT_NE(part().warningWindow(), nullptr);
    EXPECT_TRUE(part().warningWindow()->isVisible());
    EXPECT_EQ(part().warningWindow()->Label2->text(), QStringLiteral("计算机将在14:35之后自动关机，"));

    QStringList filesAtPowerOff;
    // The folder is listed at the very moment the power-off is requested, so a file written
    // afterwards would not be in the list.
    power->onCall = [&] { filesAtPowerOff = recoveryFiles(); };
    setClock(QTime(14, 35, 0));
    part().task().Timer1Timer();
    // A second tick at the same time must not power off again; the count below stays 1.
    part().task().Timer1Timer();
    EXPECT_EQ(power->calls, 1);
    // The name carries the date and time of the fake clock at the power-off, 14:35:00 as 143500.
    EXPECT_EQ(filesAtPowerOff, QStringList{QStringLiteral("未保存的文章_2024-05-06_143500.txt")});
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    EXPECT_FALSE(asked());
    EXPECT_EQ(setting("Vocarn", "Rate"), QStringLiteral("-3"));
    QFile kept(folder.file(filesAtPowerOff.value(0)));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("\xbb\xe1\xd2\xe9\xcd\xa8\xd6\xaa\r\n\xc3\xf7\xcc\xec\xbe\xc5\xb5\xe3")); // GBK, CR LF

    // The next start says where the text is, once.
    ASSERT_TRUE(start());
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.last().kind, QStringLiteral("information"));
    EXPECT_TRUE(boxes.shown.last().text.endsWith(kept.fileName()));
    const qsizetype told = boxes.shown.size();
    ASSERT_TRUE(start());
    // The third start adds no box, so the notice was used up by the second.
    EXPECT_EQ(boxes.shown.size(), told);
}

TEST_F(TimeServices, ARefusedPowerOffKeepsTheProgramOpen)
{
    ASSERT_TRUE(start());
    // The power control will refuse with this reason, which must reach the user word for word.
    power->nextResult = {false, QStringLiteral("Interactive authentication required.")};
    setClock(QTime(14, 0));
    ASSERT_TRUE(part().task().execute(QTime(14, 35), TaskKind::Shutdown));
    setClock(QTime(14, 31, 0));
    part().task().Timer1Timer();
    ASSERT_NE(part().warningWindow(), nullptr);
    ASSERT_TRUE(part().warningWindow()->isVisible());
    setClock(QTime(14, 35, 0));
    part().task().Timer1Timer();
    ASSERT_TRUE(waitUntil([&] { return !boxes.shown.isEmpty(); }));
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("计算机没有关机：Interactive authentication required."));
    EXPECT_EQ(quits, 0);
    // A refused task is dropped and not retried at the next tick, so the warning stays away one
    // second later as well.
    EXPECT_FALSE(part().task().isActive());
    // The warning that the computer will shut down goes with the refusal, and does not come back.
    EXPECT_FALSE(part().warningWindow()->isVisible());
    setClock(QTime(14, 35, 1));
    part().task().Timer1Timer();
    EXPECT_FALSE(part().warningWindow()->isVisible());
}

TEST_F(TimeServices, AStopTaskStopsAReadingStartedAfterItsTimeWithinASecond)
{
    ASSERT_TRUE(start());
    setClock(QTime(14, 0));
    ASSERT_TRUE(part().task().execute(QTime(14, 35), TaskKind::StopReading));
    // The clock jumps past 14:35 without a tick being called by hand, so the reading starts when
    // the task is already due.
    setClock(QTime(14, 40, 0));
    // While held, the voice does not finish, so the reading cannot end by itself and its end must
    // come from the task.
    voice->setHold(true);
    ui().Memo1->setPlainText(QStringLiteral("一，二，三。"));
    app->readingCommands()->N1Click();
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }));
    // The task's own timer, once a second.
    EXPECT_TRUE(waitUntil([&] { return !app->readingCommands()->state().isActive(); }, 1500));
    EXPECT_GE(voice->reconnectCount(), 1);
    voice->setHold(false);
}

// The end of the session saves the settings and the typed text without a question. It stops the
// reading and quits, but must not touch the computer's power.
TEST_F(TimeServices, TheSessionsEndWritesTheExitSettingsAndPowersNothingOff)
{
    ASSERT_TRUE(start());
    ui().TrackBar2->setValue(4);
    ui().Memo1->insertPlainText(QStringLiteral("草稿"));
    part().endSession();
    // Checked without waiting: endSession() has to quit before it returns.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(power->calls, 0);
    EXPECT_FALSE(asked());
    EXPECT_EQ(setting("Vocarn", "Rate"), QStringLiteral("4"));
    EXPECT_EQ(recoveryFiles().size(), 1);
    EXPECT_TRUE(app->readingCommands()->state().stopWasRequested());
}

TEST_F(TimeServices, SigtermEndsTheProgramAsTheSessionsEnd)
{
    ASSERT_TRUE(start());
    ui().TrackBar2->setValue(5);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    // The signal is raised in this very process. The quit may follow later from the event loop, so
    // it is awaited and not checked at once.
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }));
    EXPECT_EQ(power->calls, 0);
    EXPECT_EQ(setting("Vocarn", "Rate"), QStringLiteral("5"));
    EXPECT_TRUE(recoveryFiles().isEmpty()); // nothing was typed
}
