// The hourly announcement as a listener hears it: the timer of the program on a clock set just
// before a table time, the chime through the sound layer and the phrase through the espeak-ng voice,
// recorded from the test server's null-sink monitor. Also with the event loop blocked for 800 ms
// across the table second.
#include "audio/PulseAudioLibrary.h"
#include "reading/engine/SpeechInterlude.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/TestSupport.h"
#include "timeservices/Chime.h"
#include "timeservices/HourlyAnnouncer.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr quint32 kRate = 44100;
constexpr size_t kFrame = 441; // 10 ms of the recording
constexpr double kSilentRms = 20;
const QTime kTableTime(8, 0, 0);

// The system's clock moved so that a chosen moment is the table time.
class ShiftedClock final : public Clock {
public:
    void setNow(const QDateTime &t) { m_offset = QDateTime::currentDateTime().msecsTo(t); }
    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(m_offset); }
    qint64 monotonicMs() const override { return systemClock().monotonicMs(); }

private:
    qint64 m_offset = 0;
};

// The left channel of everything recorded.
class Recording {
public:
    RecordCallback callback()
    {
        return [this](AudioHandle, const void *data, quint32 length) {
            const auto *s = static_cast<const qint16 *>(data);
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i + 2 <= length / sizeof(qint16); i += 2)
                m_left.push_back(s[i]);
            return true;
        };
    }
    size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_left.size();
    }
    std::vector<qint16> samples() const
    {
        std::lock_guard lock(m_mutex);
        return m_left;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<qint16> m_left;
};

// Starts of sound (a loud frame after at least 400 ms of silence) from sample `from` on, as
// sample indexes.
std::vector<size_t> onsets(const std::vector<qint16> &s, size_t from)
{
    std::vector<size_t> found;
    size_t quietFrames = 40;
    for (size_t at = from; at + kFrame <= s.size(); at += kFrame) {
        if (rms(s.data() + at, kFrame) > kSilentRms) {
            if (quietFrames >= 40)
                found.push_back(at);
            quietFrames = 0;
        } else {
            ++quietFrames;
        }
    }
    return found;
}

double levelBetween(const std::vector<qint16> &s, size_t from, size_t to)
{
    to = std::min(to, s.size());
    return from < to ? rms(s.data() + from, to - from) : 0;
}

size_t samplesOf(int ms) { return size_t(ms) * kRate / 1000; }

class AnnouncementHeard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("PULSE_SERVER"))
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";
        ASSERT_TRUE(audio.init(-1, kRate));
        ASSERT_TRUE(audio.recordInit(-1)); // the monitor of the default output
        handle = audio.recordStart(kRate, 2, recording.callback());
        ASSERT_NE(handle, 0u);
        // An idle null sink renders only every 2 s: wait until the recording flows.
        ASSERT_TRUE(waitUntil([&] { return recording.size() > 0; }, 6000));
        voice = std::make_unique<EspeakVoice>(audio);
        interlude = std::make_unique<SpeechInterlude>(*voice);
        mirror.fill(QList<TellTimeRecord>{{1, QStringLiteral("08:00:00"), QStringLiteral("整点报时"), QString(), true}});
    }
    void TearDown() override
    {
        if (handle)
            audio.streamFree(handle);
    }

    // Runs the announcer from `lead` ms before the table time for `ms` in all.
    void run(int lead, int ms)
    {
        const QDateTime table(QDate::currentDate(), kTableTime);
        clock.setNow(table.addMSecs(-lead));
        tableSample = recording.size() + samplesOf(lead);
        announcer.start();
        QElapsedTimer t;
        t.start();
        waitUntil([&] { return t.elapsed() >= ms; }, ms + 1000);
        announcer.stop();
        voice->waitUntilDone(5000);
    }

    PulseAudioLibrary audio;
    Recording recording;
    AudioHandle handle = 0;
    std::unique_ptr<EspeakVoice> voice;
    std::unique_ptr<SpeechInterlude> interlude;
    AudioChime chime{audio};
    ShiftedClock clock;
    TellTimeMirror mirror;
    QList<qint64> chimeLateMs;  // after the table time, on the clock
    QList<qint64> phraseLateMs; // after the chime
    size_t tableSample = 0;     // where the table time falls in the recording (by the wall clock)
    size_t chimeSample = 0;     // how much was recorded when the chime was started
    HourlyAnnouncer announcer{{clock, mirror, {},
                               [this] {
                                   chimeLateMs.append(QDateTime(QDate::currentDate(), kTableTime).msecsTo(clock.now()));
                                   chimeSample = recording.size();
                                   ASSERT_TRUE(chime.play());
                               },
                               [this](const QString &phrase) {
                                   phraseLateMs.append(QDateTime(QDate::currentDate(), kTableTime).msecsTo(clock.now())
                                                       - chimeLateMs.value(0));
                                   const int mandarin = 0; // the engine's list puts Chinese first
                                   ASSERT_TRUE(interlude->say(phrase, mandarin));
                               }}};
};

} // namespace

TEST_F(AnnouncementHeard, TheChimeStartsOnTheSecondAndThePhraseFollowsIt)
{
    run(700, 5500);
    ASSERT_EQ(chimeLateMs.size(), 1);
    EXPECT_GE(chimeLateMs[0], 0);
    EXPECT_LE(chimeLateMs[0], 250);
    ASSERT_EQ(phraseLateMs.size(), 1);
    EXPECT_GE(phraseLateMs[0], HourlyAnnouncer::kPhraseDelayMs);
    EXPECT_LE(phraseLateMs[0], HourlyAnnouncer::kPhraseDelayMs + 250);

    // Heard: one start of sound, shortly after the chime was started; the chime alone is over
    // after 2.6 s, so sound after 3 s is the phrase.
    const std::vector<qint16> heard = recording.samples();
    const std::vector<size_t> starts = onsets(heard, chimeSample >= samplesOf(500) ? chimeSample - samplesOf(500) : 0);
    ASSERT_EQ(starts.size(), 1u);
    const double latencyMs = 1000.0 * (double(starts[0]) - double(chimeSample)) / kRate;
    std::printf("[ measured ] chime %lld ms after the table second, recorded %.0f ms after it was started; "
                "phrase %lld ms after the chime\n",
                static_cast<long long>(chimeLateMs[0]), latencyMs, static_cast<long long>(phraseLateMs[0]));
    EXPECT_LT(latencyMs, 300);
    EXPECT_GT(levelBetween(heard, starts[0] + samplesOf(3000), starts[0] + samplesOf(3500)), 100)
        << "the phrase is heard after the chime has died away";
}

TEST_F(AnnouncementHeard, ABusyEventLoopAcrossTheSecondStillAnnouncesOnce)
{
    // Blocks the user-interface thread from 400 ms before the table second to 400 ms after it.
    QTimer::singleShot(300, [] { QThread::msleep(800); });
    run(700, 3500);
    ASSERT_EQ(chimeLateMs.size(), 1);
    EXPECT_LE(chimeLateMs[0], 400 + 250);
    const std::vector<qint16> heard = recording.samples();
    EXPECT_EQ(onsets(heard, tableSample - samplesOf(600)).size(), 1u);
}
