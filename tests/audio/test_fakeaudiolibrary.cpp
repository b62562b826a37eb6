// The fake sound layer stands in for the real one in the speech tests, so its timing and abort
// must behave like the real stream's.
#include "tests/doubles/FakeAudioLibrary.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

// Makes mono samples at one constant level, not a wave, since the tests here check only counts and
// times. The product is taken before the division, so the count is rounded down only once: 300 ms
// at 22050 Hz gives 22050 * 300 / 1000 = 6615 samples.
std::vector<qint16> tone(int ms, quint32 rate = 22050)
{
    return std::vector<qint16>(size_t(rate) * ms / 1000, 1000);
}

} // namespace

// The same two calls are made before and after init. That shows init alone turns the refusals, 0
// for a handle and nullptr for a stream, into successes.
TEST(FakeAudioLibrary, NothingWorksBeforeInit)
{
    FakeAudioLibrary audio;
    EXPECT_EQ(audio.streamCreateMemory(QByteArray(100, 'x')), 0u);
    EXPECT_EQ(audio.openPcmStream(22050, 1), nullptr);
    ASSERT_TRUE(audio.init(-1, 44100));
    EXPECT_NE(audio.streamCreateMemory(QByteArray(100, 'x')), 0u);
    EXPECT_NE(audio.openPcmStream(22050, 1), nullptr);
}

TEST(FakeAudioLibrary, RecordsPlaysStopsAndVolumes)
{
    FakeAudioLibrary audio;
    audio.init(-1, 44100);
    // The fake takes bytes that are no decodable sound and reports a length of 100 for these 144.
    const AudioHandle h = audio.streamCreateMemory(QByteArray(144, 'x'));
    EXPECT_EQ(audio.channelGetLength(h), 100);
    EXPECT_TRUE(audio.channelSetVolume(h, 0.3f));
    EXPECT_TRUE(audio.channelPlay(h, true));
    EXPECT_TRUE(audio.channelIsPlaying(h));
    EXPECT_TRUE(audio.channelStop(h));
    EXPECT_FALSE(audio.channelIsPlaying(h));
    // The record is read before streamFree and not touched afterwards. One play with restart set
    // counts under both plays and restarts.
    const auto *s = audio.stream(h);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->volume, 0.3f);
    EXPECT_EQ(s->plays, 1);
    EXPECT_EQ(s->restarts, 1);
    EXPECT_EQ(s->stops, 1);
    EXPECT_TRUE(audio.streamFree(h));
    EXPECT_FALSE(audio.channelPlay(h, false));
    EXPECT_EQ(audio.channelGetLength(h), -1);
}

TEST(FakeAudioLibrary, RecordingCallbackEndsOnFalseAndOnStop)
{
    FakeAudioLibrary audio;
    audio.init(-1, 44100);
    audio.recordInit(-1);
    int calls = 0;
    // Returning false ends the recording. The first call gives 1 < 2, true; the second gives 2 <
    // 2, false; the third feed no longer reaches the callback, so calls stays at 2.
    AudioHandle h = audio.recordStart(44100, 2, [&](AudioHandle, const void *, quint32) { return ++calls < 2; });
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(audio.feedRecording(QByteArray(8, 0)));
    EXPECT_FALSE(audio.feedRecording(QByteArray(8, 0)));
    EXPECT_FALSE(audio.feedRecording(QByteArray(8, 0)));
    EXPECT_EQ(calls, 2);

    // This callback would go on for ever, so only channelStop can end it. An unchanged count
    // proves that it is not called after the stop.
    h = audio.recordStart(44100, 2, [&](AudioHandle, const void *, quint32) { return ++calls, true; });
    audio.channelStop(h);
    EXPECT_FALSE(audio.feedRecording(QByteArray(8, 0)));
    EXPECT_EQ(calls, 2);
}

TEST(FakeAudioLibrary, InputSelection)
{
    FakeAudioLibrary audio;
    audio.recordInit(-1);
    float v = -1;
    // A selected input reports 0 and an unselected one kInputOff. Input 0 starts selected, and
    // switching input 1 on switches it off, so one is selected at a time. Index 2 is past the end.
    EXPECT_EQ(audio.recordGetInput(0, &v), 0);
    EXPECT_EQ(audio.recordGetInput(1, &v), qint64(kInputOff));
    EXPECT_TRUE(audio.recordSetInput(1, kInputOn, 0.5f));
    EXPECT_EQ(audio.recordGetInput(1, &v), 0);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(audio.recordGetInput(0, &v), qint64(kInputOff));
    EXPECT_FALSE(audio.recordSetInput(2, kInputOn, -1));
    EXPECT_FALSE(audio.recordGetInputName(2).has_value());
}

TEST(FakeAudioLibrary, RealTimeStreamLastsAsLongAsItsSound)
{
    FakeAudioLibrary audio;
    audio.init(-1, 44100);
    audio.pcmOptions.realTime = true;
    auto pcm = audio.openPcmStream(22050, 1);
    const auto samples = tone(300);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(pcm->write(samples.data(), samples.size()));
    ASSERT_TRUE(pcm->drain());
    // The 6615 samples last 300 ms, so write and drain together must take about that long; the
    // limits leave room for timer slack and a busy machine.
    EXPECT_GE(t.elapsed(), 280);
    EXPECT_LT(t.elapsed(), 600);
    EXPECT_EQ(audio.lastPcmLog()->sampleCount(), samples.size());
    EXPECT_NEAR(audio.lastPcmLog()->durationMs(), 300, 1);
}

TEST(FakeAudioLibrary, AbortFromAnotherThreadUnblocksAndResetRecovers)
{
    FakeAudioLibrary audio;
    audio.init(-1, 44100);
    audio.pcmOptions.realTime = true;
    // The tone lasts 5000 ms and the buffer holds 100 ms, so write is still waiting when the abort
    // arrives.
    audio.pcmOptions.bufferMs = 100;
    auto pcm = audio.openPcmStream(22050, 1);
    const auto samples = tone(5000);
    std::thread aborter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pcm->abort();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(pcm->write(samples.data(), samples.size()));
    EXPECT_LT(t.elapsed(), 1000);
    // The join ends the other thread's use of pcm before this one goes on. The abort outlasts the
    // write it broke off: drain fails too, until reset is called.
    aborter.join();
    EXPECT_FALSE(pcm->drain());

    pcm->reset();
    const auto shortTone = tone(50);
    EXPECT_TRUE(pcm->write(shortTone.data(), shortTone.size()));
    EXPECT_TRUE(pcm->drain());
}
