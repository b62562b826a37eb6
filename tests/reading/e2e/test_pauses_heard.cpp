// The pauses a listener hears between chunks: the real reading thread reads through the espeak-ng
// voice into a PulseAudio server of the test's own, whose null-sink monitor is recorded; the
// silent gaps between the spoken stretches are measured in the recording. And a reading after
// that server was killed and started again is heard.
#include "audio/PulseAudioLibrary.h"
#include "reading/engine/ChunkCut.h"
#include "reading/engine/ReadingService.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/FakeEditor.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeVoiceLists.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/engine/ReadingRig.h" // FakeControls, FakeCycleTimer

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr quint32 kRate = 44100; // the private server's null sink: 44.1 kHz stereo
constexpr int kChannels = 2;
constexpr size_t kFrame = 220;   // 5 ms of the recording
constexpr double kFrameMs = 1000.0 * double(kFrame) / kRate;
// The monitor of an idle null sink is exact zeros; speech is in the thousands. Low, so that a gap
// ends where the sound really starts.
constexpr double kSilentRms = 20;
constexpr double kToleranceMs = 60;

#define REQUIRE_SOUND()                                                                            \
    do {                                                                                           \
        if (noSoundServer())                                                                       \
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";                   \
    } while (0)

// The whole recording, first channel only.
class Recording {
public:
    RecordCallback callback()
    {
        return [this](AudioHandle, const void *data, quint32 length) {
            const auto *s = static_cast<const qint16 *>(data);
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i + kChannels <= length / sizeof(qint16); i += kChannels)
                m_left.push_back(s[i]);
            return true;
        };
    }
    size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_left.size();
    }
    std::vector<qint16> from(size_t start) const
    {
        std::lock_guard lock(m_mutex);
        return std::vector<qint16>(m_left.begin() + qsizetype(std::min(start, m_left.size())), m_left.end());
    }

private:
    mutable std::mutex m_mutex;
    std::vector<qint16> m_left;
};

struct Gap {
    double startMs = 0; // from the start of the analysed stretch
    double ms = 0;
};

// The silent stretches between the first and the last sound, in order.
std::vector<Gap> gapsBetweenSound(const std::vector<qint16> &samples)
{
    std::vector<bool> loud;
    for (size_t at = 0; at + kFrame <= samples.size(); at += kFrame)
        loud.push_back(rms(samples.data() + at, kFrame) > kSilentRms);
    std::vector<Gap> gaps;
    const auto first = std::find(loud.begin(), loud.end(), true);
    const auto last = std::find(loud.rbegin(), loud.rend(), true).base();
    for (auto it = first; it < last;) {
        const auto quiet = std::find(it, last, false);
        if (quiet == last)
            break;
        const auto next = std::find(quiet, last, true);
        gaps.push_back({double(quiet - loud.begin()) * kFrameMs, double(next - quiet) * kFrameMs});
        it = next;
    }
    return gaps;
}

// The n longest gaps, in the order they came.
std::vector<Gap> longest(std::vector<Gap> gaps, size_t n)
{
    std::stable_sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.ms > b.ms; });
    gaps.resize(std::min(n, gaps.size()));
    std::sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) { return a.startMs < b.startMs; });
    return gaps;
}

double soundMs(const std::vector<qint16> &samples)
{
    size_t frames = 0;
    for (size_t at = 0; at + kFrame <= samples.size(); at += kFrame)
        frames += rms(samples.data() + at, kFrame) > kSilentRms ? 1 : 0;
    return double(frames) * kFrameMs;
}

void printGaps(const char *what, const std::vector<Gap> &all)
{
    std::printf("[ gaps     ] %s:", what);
    for (const Gap &g : all)
        std::printf(" %.0f ms at %.0f", g.ms, g.startMs);
    std::printf("\n");
    std::fflush(stdout);
}

// Serves the reading thread's requests at once (as the window's event loop would) until pred().
bool serveUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (pred())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    if (!pred())
        loop.exec();
    return pred();
}

// The program's reading engine with the real voice on a private server, and a recording of that
// server's output.
class HeardReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SOUND();
        ASSERT_TRUE(server.running());
        audio = std::make_unique<PulseAudioLibrary>(server.address());
        ASSERT_TRUE(audio->init(-1, kRate));
        ASSERT_TRUE(audio->recordInit(-1)); // the monitor of the null sink
        recordingHandle = audio->recordStart(kRate, kChannels, recording.callback());
        ASSERT_NE(recordingHandle, 0u);
        // An idle null sink renders only every 2 s: play a little silence and wait for the
        // recording to flow before anything is measured.
        {
            std::unique_ptr<PcmStream> prime = audio->openPcmStream(EspeakVoice::kSampleRate, 1);
            ASSERT_NE(prime, nullptr);
            const std::vector<qint16> silence(EspeakVoice::kSampleRate / 5, 0);
            ASSERT_TRUE(prime->write(silence.data(), silence.size()));
            ASSERT_TRUE(prime->drain());
        }
        ASSERT_TRUE(serveUntil([&] { return recording.size() > kRate / 10; }, 6000));

        voice = std::make_unique<EspeakVoice>(*audio);
        ASSERT_EQ(voice->voices().value(0).language, QStringLiteral("cmn-latn-pinyin"));
        reading = std::make_unique<ReadingService>(ReadingServices{state, markup, editor, *voice, controls, timer, invoker, systemClock()});
        // Index 0: the Mandarin voice, as in the engine's list.
        reading->setVoiceList(fakeVoiceDescriptions(), fakeVoiceLabels());
        reading->setVoice(0);
        commands = &reading->commands();
    }

    void TearDown() override
    {
        if (commands)
            commands->shutdown();
        reading.reset();
        commands = nullptr;
        voice.reset();
        if (audio && recordingHandle)
            audio->streamFree(recordingHandle);
    }

    // Reads the text from its start with the window's "read from here" and returns what the
    // monitor heard from the moment the reading began.
    std::vector<qint16> readAloud(const QString &text)
    {
        editor.setText(text);
        const size_t start = recording.size();
        commands->N1Click();
        EXPECT_TRUE(serveUntil([&] { return commands->threads().runningCount() == 0 && !state.isActive(); }, 60000));
        // The monitor lags the sink by a buffer or two.
        serveUntil([] { return false; }, 400);
        return recording.from(start);
    }

    ProgramFolder folder;
    FakeMessageBoxes boxes;
    PrivatePulseServer server;
    Recording recording; // outlives the library that records into it
    std::unique_ptr<PulseAudioLibrary> audio;
    AudioHandle recordingHandle = 0;
    std::unique_ptr<EspeakVoice> voice;

    QObject uiContext;
    UiThreadInvoker invoker{&uiContext};
    ReadingState state;
    SpeechMarkup markup;
    FakeEditor editor;
    FakeControls controls;
    FakeCycleTimer timer;
    std::unique_ptr<ReadingService> reading;
    ReadingCommands *commands = nullptr;
};

} // namespace

TEST_F(HeardReading, ThePauseAfterAChunkIsTheTablesPause)
{
    markup.getdelaystring({{QStringLiteral("逗号"), QStringLiteral("，"), 300, true},
                           {QStringLiteral("句号"), QStringLiteral("。"), 800, true}});
    const std::vector<qint16> heard = readAloud(QString::fromUtf16(u"你好，世界。再见。"));
    ASSERT_EQ(editor.highlights.size(), 3) << "three chunks";
    EXPECT_GT(soundMs(heard), 900) << "the words were heard";

    const std::vector<Gap> gaps = gapsBetweenSound(heard);
    printGaps("all gaps of 你好，世界。再见。", gaps);
    // The silences inside the words are short; the two longest are those after the chunks.
    const std::vector<Gap> cuts = longest(gaps, 2);
    ASSERT_EQ(cuts.size(), 2u);
    std::printf("[ gaps     ] after 你好， %.0f ms (table 300), after 世界。 %.0f ms (table 800)\n", cuts[0].ms, cuts[1].ms);
    EXPECT_NEAR(cuts[0].ms, 300, kToleranceMs) << "after 你好，";
    EXPECT_NEAR(cuts[1].ms, 800, kToleranceMs) << "after 世界。";
}

TEST_F(HeardReading, AChunkWithoutAPauseSymbolIsFollowedByNoAddedPause)
{
    markup.getdelaystring({{QStringLiteral("逗号"), QStringLiteral("，"), 300, true},
                           {QStringLiteral("句号"), QStringLiteral("。"), 800, true}});
    // 500 bytes without a pause symbol fill the first window, so the reading cuts it there.
    const QString text = QString::fromUtf16(u"你好") + QString(int(kReadWindowBytes) - 4, u' ') + QString::fromUtf16(u"世界");
    const std::vector<qint16> heard = readAloud(text);
    ASSERT_EQ(editor.highlights.size(), 2) << "two chunks";
    EXPECT_GT(soundMs(heard), 600) << "both words were heard";

    const std::vector<Gap> gaps = gapsBetweenSound(heard);
    printGaps("all gaps of 你好|世界 (cut by the window)", gaps);
    ASSERT_FALSE(gaps.empty()) << "the two words come apart";
    const Gap cut = longest(gaps, 1).front();
    std::printf("[ gaps     ] between the two chunks %.0f ms (no pause symbol)\n", cut.ms);
    EXPECT_LT(cut.ms, 100) << "only the natural gap between two words";
}

TEST_F(HeardReading, AReadingAfterTheServerRestartedIsHeard)
{
    const QString text = QString::fromUtf16(u"今天天气很好。");
    ASSERT_GT(soundMs(readAloud(text)), 300);

    server.kill();
    ASSERT_TRUE(server.start());
    // The recording died with the old server; the inputs come back on the new one.
    audio->streamFree(recordingHandle);
    recordingHandle = audio->recordStart(kRate, kChannels, recording.callback());
    ASSERT_NE(recordingHandle, 0u);
    const size_t before = recording.size();
    ASSERT_TRUE(serveUntil([&] { return recording.size() > before + kRate / 10; }, 6000));

    // The voice still holds the stream of the old server: the reading must not be lost to it.
    EXPECT_GT(soundMs(readAloud(text)), 300);
}
