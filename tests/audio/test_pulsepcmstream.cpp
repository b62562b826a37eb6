// The speech stream: timing, abort, and what happens when the server is stopped or killed. Every
// test has a server of its own.
#include "audio/PulseAudioLibrary.h"
#include "audio/PulsePcmStream.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <future>
#include <thread>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;

namespace {

constexpr quint32 kSpeechRate = 22050;
constexpr double kToneHz = 1234;

// Writes in blocks of the size a synthesiser hands out.
bool writeAll(PcmStream &pcm, const std::vector<qint16> &samples)
{
    // The last block may be shorter: 2205 samples go out as 1024, 1024 and 157. The first refused
    // block ends the loop, so an abort or a lost server is reported without trying the rest. An
    // empty vector succeeds without a write.
    constexpr size_t kBlock = 1024;
    for (size_t at = 0; at < samples.size(); at += kBlock) {
        if (!pcm.write(samples.data() + at, std::min(kBlock, samples.size() - at)))
            return false;
    }
    return true;
}

// Speech is mono here, so one second is 22050 samples, half as many as a stereo sound of the same
// rate would need.
std::vector<qint16> tone(double seconds) { return sineTone(kSpeechRate, 1, seconds, kToneHz); }

class PcmStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (noSoundServer())
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(audio.init(-1, 44100));
        ASSERT_TRUE(audio.recordInit(-1));
    }

    // An idle null sink renders only every 2 s; timings mean something once it runs.
    void startSink()
    {
        // The checks in here need a function without a return value, because a failed ASSERT
        // leaves by a plain return. The recording is kept running for the whole test so that the
        // sink does not fall idle again.
        m_monitor = audio.recordStart(44100, 2, m_capture.callback());
        ASSERT_NE(m_monitor, 0u);
        ASSERT_TRUE(waitUntil([&] { return m_capture.bytes() > 0; }, 6000));
    }
    bool monitorHearsTone()
    {
        return waitUntil(
            [&] {
                // The monitor is recorded in stereo at 44100 Hz although the speech is mono at
                // 22050 Hz, so the window is measured with the recording's format.
                const auto t = m_capture.tail(200);
                return toneShare(t.data(), t.size() / 2, 2, 44100, kToneHz) > 0.5;
            },
            3000);
    }
    // A stream whose drain lasts until something ends it: its output plays nothing.
    std::unique_ptr<PcmStream> stuckStream()
    {
        // The sink is suspended before the stream is opened, so not even the first of the roughly
        // 441 samples is played. They are few enough to be written without blocking, which leaves
        // the waiting to drain. Any failure on the way gives nullptr.
        if (!server.suspendSink(QStringLiteral("private_null"), true))
            return nullptr;
        auto pcm = audio.openPcmStream(kSpeechRate, 1);
        if (pcm && !writeAll(*pcm, tone(0.02)))
            return nullptr;
        return pcm;
    }

    // Declared first because audio needs its address, and thus destroyed last, after the library
    // has let go of it.
    PrivatePulseServer server;
    Capture m_capture; // outlives the library, whose recording writes into it
    PulseAudioLibrary audio{server.address()};
    AudioHandle m_monitor = 0;
};

} // namespace

TEST_F(PcmStreamTest, OneSecondOfSoundTakesAboutOneSecond)
{
    startSink();
    auto pcm = audio.openPcmStream(kSpeechRate, 1);
    ASSERT_NE(pcm, nullptr);
    QElapsedTimer t;
    // The clock covers both write and drain. Writing alone may finish early, since the stream
    // buffers; the lower limit shows that drain waits until the sound has been played and not
    // merely handed over.
    t.start();
    ASSERT_TRUE(writeAll(*pcm, tone(1.0)));
    ASSERT_TRUE(pcm->drain());
    EXPECT_GT(t.elapsed(), 850);
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_TRUE(monitorHearsTone());
}

TEST_F(PcmStreamTest, ShortUtterancesEachStartAndDrain)
{
    startSink();
    auto pcm = audio.openPcmStream(kSpeechRate, 1);
    ASSERT_NE(pcm, nullptr);
    // Shorter than the prebuffer: without the drain's trigger it would never start.
    for (double seconds : {0.004, 0.05, 0.004}) {
        // One stream serves all three sounds without a reset, so a drain must leave it ready for
        // the next write. The shortest, about 88 samples, comes again after the longer one to
        // check that a later start works as well as the first.
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(writeAll(*pcm, tone(seconds)));
        ASSERT_TRUE(pcm->drain());
        EXPECT_LT(t.elapsed(), 500) << seconds;
    }
    // Nothing written: the drain returns at once.
    EXPECT_TRUE(pcm->drain());
}

TEST_F(PcmStreamTest, AbortFromAnotherThreadEndsABlockedWriteAtOnce)
{
    auto pcm = audio.openPcmStream(kSpeechRate, 1);
    ASSERT_NE(pcm, nullptr);
    // The launch policy matters: without it the call could be deferred until get(), and no abort
    // would come while the write is blocked.
    auto aborter = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(300ms);
        pcm->abort();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(writeAll(*pcm, tone(5.0)));
    // The abort comes after 300 ms, which leaves the blocked write at most about 300 ms to notice
    // it. Five seconds of sound could not have been finished by then.
    EXPECT_LT(t.elapsed(), 600);
    // Waiting here makes sure that abort has returned before the stream is used again.
    aborter.get();
    // Aborted stays aborted until reset; then the stream plays again.
    EXPECT_FALSE(pcm->drain());
    const auto more = tone(0.1);
    EXPECT_FALSE(pcm->write(more.data(), more.size()));
    pcm->reset();
    EXPECT_TRUE(writeAll(*pcm, more));
    EXPECT_TRUE(pcm->drain());
}

TEST_F(PcmStreamTest, AbortFromAnotherThreadEndsADrainAtOnce)
{
    // On a running sink this short sound would be over before the abort, and drain would succeed.
    // The stuck stream keeps it waiting.
    auto pcm = stuckStream();
    ASSERT_NE(pcm, nullptr);
    auto aborter = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(300ms);
        pcm->abort();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(pcm->drain());
    EXPECT_LT(t.elapsed(), 600);
    aborter.get();
}

TEST_F(PcmStreamTest, KilledServerFailsWriteAndEverythingElseSoftly)
{
    // Music plays beside the speech, so that the loss of the server is tested on both kinds of
    // stream.
    const AudioHandle music = audio.streamCreateMemory(wavImage(sineTone(44100, 2, 5, kToneHz), 44100, 2));
    ASSERT_NE(music, 0u);
    ASSERT_TRUE(audio.channelPlay(music, true));
    auto pcm = audio.openPcmStream(kSpeechRate, 1);
    ASSERT_NE(pcm, nullptr);
    // Ten seconds of sound keep the writer busy well past the 500 ms, so the kill hits a write in
    // progress.
    auto writer = std::async(std::launch::async, [&] { return writeAll(*pcm, tone(10.0)); });
    std::this_thread::sleep_for(500ms);
    QElapsedTimer t;
    // The clock starts before the kill, so the limit also covers the time needed to notice the
    // loss.
    t.start();
    server.kill();
    ASSERT_EQ(writer.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(writer.get());
    EXPECT_FALSE(pcm->drain());
    EXPECT_LT(t.elapsed(), 2000);

    // From here on the library answers as if it had never been initialised: false, 0, nullptr or
    // -1, and no waiting.
    EXPECT_FALSE(audio.channelIsPlaying(music));
    EXPECT_FALSE(audio.channelPlay(music, true));
    EXPECT_EQ(audio.streamCreateMemory(wavImage(sineTone(44100, 2, 1, kToneHz), 44100, 2)), 0u);
    EXPECT_EQ(audio.openPcmStream(kSpeechRate, 1), nullptr);
    float volume = 0;
    EXPECT_EQ(audio.recordGetInput(0, &volume), -1);
    EXPECT_EQ(audio.recordStart(44100, 2, [](AudioHandle, const void *, quint32) { return true; }), 0u);
    // Freeing still succeeds, because the handle is the library's own and does not depend on the
    // server.
    EXPECT_TRUE(audio.streamFree(music));
    // This is the smart pointer's reset, which destroys the stream; pcm->reset() would make it
    // usable again after an abort. It goes before the library is freed.
    pcm.reset();
    audio.free();
}

TEST_F(PcmStreamTest, KilledServerFailsADrainAtOnce)
{
    auto pcm = stuckStream();
    ASSERT_NE(pcm, nullptr);
    auto drainer = std::async(std::launch::async, [&] { return pcm->drain(); });
    std::this_thread::sleep_for(300ms);
    // A wait of 0 ms only asks whether drain is still blocked. Had it failed earlier for another
    // reason, the kill would wrongly get the credit.
    ASSERT_EQ(drainer.wait_for(0ms), std::future_status::timeout) << "the drain ended before the kill";
    server.kill();
    ASSERT_EQ(drainer.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(drainer.get());
}

TEST_F(PcmStreamTest, StoppedServerFailsWriteByTimeoutAndResetRecovers)
{
    const AudioHandle music = audio.streamCreateMemory(wavImage(sineTone(44100, 2, 5, kToneHz), 44100, 2));
    ASSERT_NE(music, 0u);
    auto pcm = audio.openPcmStream(kSpeechRate, 1);
    ASSERT_NE(pcm, nullptr);
    auto writer = std::async(std::launch::async, [&] { return writeAll(*pcm, tone(10.0)); });
    std::this_thread::sleep_for(300ms);
    server.pause();
    QElapsedTimer t;
    t.start();
    // A paused server reports no error, so the write has to give up by its own time limit. The
    // check after it shows that it really waited for more than a second and did not fail at once.
    ASSERT_EQ(writer.wait_for(3s), std::future_status::ready);
    EXPECT_FALSE(writer.get());
    EXPECT_GT(t.elapsed(), 1000);

    // Calls of the user-interface thread do not wait for the stopped server either.
    t.restart();
    // The results do not matter here, only that the five calls together stay under 200 ms, so a
    // window would not freeze.
    audio.channelPlay(music, true);
    audio.channelIsPlaying(music);
    audio.channelGetPosition(music);
    audio.channelSetVolume(music, 0.5f);
    audio.channelStop(music);
    EXPECT_LT(t.elapsed(), 200);

    // The server must run again before the reset. After that the same stream object plays, without
    // being opened anew.
    server.resume();
    pcm->reset();
    EXPECT_TRUE(writeAll(*pcm, tone(0.1)));
    EXPECT_TRUE(pcm->drain());
}

TEST_F(PcmStreamTest, StoppedServerFailsADrainByTimeout)
{
    auto pcm = stuckStream();
    ASSERT_NE(pcm, nullptr);
    auto drainer = std::async(std::launch::async, [&] { return pcm->drain(); });
    std::this_thread::sleep_for(300ms);
    // The drain is already waiting when the server stops, so its time limit has to work in the
    // middle of a wait.
    server.pause();
    ASSERT_EQ(drainer.wait_for(3s), std::future_status::ready);
    EXPECT_FALSE(drainer.get());
}

TEST(PcmStreamStoppedServer, InitGivesUpWithinAFewSeconds)
{
    if (noSoundServer())
        GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";
    PrivatePulseServer server;
    ASSERT_TRUE(server.running());
    // Paused before the library first connects, so that init itself meets a server that does not
    // answer. This takes longer than finding no server at all, hence the wider limit.
    server.pause();
    PulseAudioLibrary audio(server.address());
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(audio.init(-1, 44100));
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(audio.openPcmStream(kSpeechRate, 1), nullptr);
}

TEST_F(PcmStreamTest, OutputThatPlaysNothingFailsADrainByTimeout)
{
    auto pcm = stuckStream();
    ASSERT_NE(pcm, nullptr);
    QElapsedTimer t;
    // The server answers normally here and only the output stands still, so neither a lost
    // connection nor a missing reply can end the drain.
    t.start();
    EXPECT_FALSE(pcm->drain());
    // The limits follow the stream's own constant, so they stay right when it changes. The lower
    // one catches a drain that gives up too early, the upper one a drain that hangs.
    EXPECT_GT(t.elapsed(), PulsePcmStream::kNoPlaybackMs - 500);
    EXPECT_LT(t.elapsed(), PulsePcmStream::kNoPlaybackMs + 2000);
}
