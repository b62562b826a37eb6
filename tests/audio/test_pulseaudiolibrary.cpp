// The sound layer against real PulseAudio servers: the harness's null sink for the round trip of
// play-back and recording, private servers for what changes a server's state or stops or kills it.
#include "audio/PulseAudioLibrary.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr quint32 kRate = 44100;
constexpr double kToneHz = 1234;
// One frame is two channels of 16 bits, 4 bytes, so a second is 44100 * 4 = 176400 bytes.
// Positions and lengths are compared in these units and hold only for stereo at kRate.
constexpr double kBytesPerSecond = kRate * 4.0;

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper
// function it would leave only the helper. The do-while makes it a single statement that takes a
// semicolon.
#define REQUIRE_SOUND()                                                                            \
    do {                                                                                           \
        if (noSoundServer())                                                                       \
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";                   \
    } while (0)

// Records the default monitor and waits until blocks come: an idle null sink renders only every
// 2 s, so before that nothing can be measured.
class MonitorRecording {
public:
    // Recording starts here, before anyone calls started(). A refused recording leaves the handle
    // at 0, which started() reports without waiting.
    explicit MonitorRecording(AudioLibrary &audio)
        : m_audio(audio)
    {
        m_handle = audio.recordStart(kRate, 2, m_capture.callback());
    }
    // The recording is freed in the destructor's body, while m_capture still exists, because its
    // callback belongs to m_capture. The library must outlive this object, so tests declare it
    // after the library.
    ~MonitorRecording()
    {
        if (m_handle)
            m_audio.streamFree(m_handle);
    }
    // The 6 s limit leaves room for several of the idle sink's 2 s rounds.
    bool started() { return m_handle != 0 && waitUntil([&] { return m_capture.bytes() > 0; }, 6000); }
    // Waits until the last 200 ms of the recording hold the test tone.
    bool hearsTone(int timeoutMs = 5000)
    {
        return waitUntil([&] { return share(200) > 0.5; }, timeoutMs);
    }
    // The samples of both channels are interleaved, so half their number is the number of frames:
    // 200 ms is 8820 frames in 17640 samples.
    double share(int ms) const
    {
        const auto t = m_capture.tail(ms);
        return toneShare(t.data(), t.size() / 2, 2, kRate, kToneHz);
    }
    // Unlike share, this passes the count of samples, not frames, because both channels go into
    // one level. Tests compare it with an earlier level or with a small fixed limit.
    double level(int ms) const
    {
        const auto t = m_capture.tail(ms);
        return rms(t.data(), t.size());
    }
    AudioHandle handle() const { return m_handle; }
    Capture &capture() { return m_capture; }

private:
    AudioLibrary &m_audio;
    Capture m_capture;
    AudioHandle m_handle = 0;
};

// On the harness's server, which other tests play into at the same time.
class HarnessSoundTest : public ::testing::Test {
protected:
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can
    // rely on both play-back and recording being ready.
    void SetUp() override
    {
        REQUIRE_SOUND();
        ASSERT_TRUE(audio.init(-1, kRate));
        ASSERT_TRUE(audio.recordInit(-1));
    }
    PulseAudioLibrary audio;
    ProgramFolder folder;
};

// On a server of the test's own, so that levels and timings are ours alone.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SOUND();
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(audio.init(-1, kRate));
        ASSERT_TRUE(audio.recordInit(-1));
    }
    // The order of these members matters: audio takes its address from server, so server must be
    // built first. It is also destroyed after audio, which therefore shuts down while its server
    // still exists.
    PrivatePulseServer server;
    PulseAudioLibrary audio{server.address()};
    ProgramFolder folder;
};

// Gives an empty path on failure, which the caller notices as a stream that cannot be created. The
// QFile is closed on return, so the bytes are in the file before the path is used.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

} // namespace

// ---------------------------------------------------------------- without a server

TEST(PulseAudioLibraryOff, EveryCallFailsSoftlyWithoutInit)
{
    PulseAudioLibrary audio;
    const QByteArray wav = wavImage(sineTone(kRate, 2, 0.1, kToneHz), kRate, 2);
    float volume = -2;
    EXPECT_EQ(audio.streamCreateMemory(wav), 0u);
    EXPECT_EQ(audio.streamCreateFile(QStringLiteral("/nonexistent.mp3")), 0u);
    // No stream was ever created, so none of these values is a live handle. Calls that act return
    // false, and those that measure return a negative value, which cannot be mistaken for a real
    // position at 0.
    for (AudioHandle h : {0u, 1u, 0x80000001u}) {
        EXPECT_FALSE(audio.channelPlay(h, true));
        EXPECT_FALSE(audio.channelStop(h));
        EXPECT_FALSE(audio.streamFree(h));
        EXPECT_FALSE(audio.channelSetVolume(h, 0.5f));
        EXPECT_EQ(audio.channelGetLength(h), -1);
        EXPECT_EQ(audio.channelGetPosition(h), -1);
        EXPECT_LT(audio.channelBytes2Seconds(h, 1000), 0);
        EXPECT_FALSE(audio.channelIsPlaying(h));
    }
    EXPECT_FALSE(audio.recordGetInputName(0).has_value());
    EXPECT_EQ(audio.recordGetInput(0, &volume), -1);
    EXPECT_FALSE(audio.recordSetInput(0, kInputOn, 0.5f));
    EXPECT_EQ(audio.recordStart(kRate, 2, [](AudioHandle, const void *, quint32) { return true; }), 0u);
    EXPECT_EQ(audio.openPcmStream(22050, 1), nullptr);
    // Cleaning up must be harmless when nothing was set up, and also when it is done twice.
    audio.recordFree();
    audio.free();
    audio.free();
}

TEST(PulseAudioLibraryOff, InitFailsAtOnceWhenNoServerListens)
{
    // The folder is new and empty, so no socket can exist at this path. The connection must then
    // fail by itself instead of running into a time limit, hence the bound of one second.
    QTemporaryDir dir;
    PulseAudioLibrary audio("unix:" + QFile::encodeName(dir.path()) + "/no-server");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(audio.init(-1, kRate));
    EXPECT_FALSE(audio.recordInit(-1));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(audio.streamCreateMemory(wavImage(sineTone(kRate, 2, 0.1, kToneHz), kRate, 2)), 0u);
    EXPECT_EQ(audio.openPcmStream(22050, 1), nullptr);
}

// ---------------------------------------------------------------- play-back and recording

TEST_F(HarnessSoundTest, PlayedWavReachesTheMonitorRecording)
{
    // The recording comes first, so that the sink is already rendering when the tone starts and
    // none of the tone's 3 s go by unheard.
    MonitorRecording rec(audio);
    ASSERT_TRUE(rec.started());
    const AudioHandle h = audio.streamCreateFile(
        writeFile(folder.file(QStringLiteral("tone.wav")), wavImage(sineTone(kRate, 2, 3, kToneHz), kRate, 2)));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio.channelPlay(h, true));
    EXPECT_TRUE(audio.channelIsPlaying(h));
    // Other tests may be playing into this sink too, so only the tone's share of the sound is
    // checked, not its level.
    EXPECT_TRUE(rec.hearsTone()) << "tone share " << rec.share(200);
    EXPECT_TRUE(audio.channelIsPlaying(rec.handle()));
    EXPECT_TRUE(audio.streamFree(h));
    // The first free ends the handle's life, so a second one reports failure.
    EXPECT_FALSE(audio.streamFree(h));
}

TEST_F(SoundTest, LengthPositionStopResumeAndRestart)
{
    const AudioHandle h = audio.streamCreateMemory(wavImage(sineTone(kRate, 2, 2, kToneHz), kRate, 2));
    ASSERT_NE(h, 0u);
    EXPECT_GE(h, 45u); // the music player takes smaller values for "no stream"
    // Two seconds are 2 * 176400 = 352800 bytes; converting that length back must give exactly
    // 2.0.
    EXPECT_EQ(audio.channelGetLength(h), qint64(2 * kBytesPerSecond));
    EXPECT_DOUBLE_EQ(audio.channelBytes2Seconds(h, audio.channelGetLength(h)), 2.0);
    EXPECT_EQ(audio.channelGetPosition(h), 0);
    EXPECT_FALSE(audio.channelIsPlaying(h));

    ASSERT_TRUE(audio.channelPlay(h, false));
    ASSERT_TRUE(waitUntil([&] { return audio.channelGetPosition(h) >= qint64(0.5 * kBytesPerSecond); }, 4000));
    ASSERT_TRUE(audio.channelStop(h));
    EXPECT_FALSE(audio.channelIsPlaying(h));
    // Gives the stop a moment to settle before the position is taken as the reference for the
    // checks below.
    QThread::msleep(50);
    const qint64 stoppedAt = audio.channelGetPosition(h);
    EXPECT_LT(stoppedAt, qint64(1.5 * kBytesPerSecond));
    // A position must fall on a frame boundary, a multiple of 4 bytes, or the channels would be
    // swapped or samples split on resuming.
    EXPECT_EQ(stoppedAt % 4, 0);
    // The condition is never true, so this simply lets 300 ms pass. A sound still playing would
    // move on by about 52920 bytes in that time, far beyond the tolerance of 0.05 s, or 8820
    // bytes.
    waitUntil([] { return false; }, 300);
    EXPECT_NEAR(double(audio.channelGetPosition(h)), double(stoppedAt), 0.05 * kBytesPerSecond);

    // Without restart it goes on from where it stopped and plays to the end.
    ASSERT_TRUE(audio.channelPlay(h, false));
    EXPECT_GE(audio.channelGetPosition(h), stoppedAt - qint64(0.05 * kBytesPerSecond));
    ASSERT_TRUE(waitUntil([&] { return !audio.channelIsPlaying(h); }, 5000));
    // After playing out, the position stays at the end and does not jump back to 0, so the restart
    // below has something to undo.
    EXPECT_EQ(audio.channelGetPosition(h), audio.channelGetLength(h));

    // With restart it begins again.
    ASSERT_TRUE(audio.channelPlay(h, true));
    EXPECT_TRUE(audio.channelIsPlaying(h));
    EXPECT_LT(audio.channelGetPosition(h), qint64(0.5 * kBytesPerSecond));
}

TEST_F(SoundTest, MemoryStreamKeepsItsBufferWhenTheCallerReusesHis)
{
    MonitorRecording rec(audio);
    ASSERT_TRUE(rec.started());
    QByteArray buffer = wavImage(sineTone(kRate, 2, 2, kToneHz), kRate, 2);
    const AudioHandle h = audio.streamCreateMemory(buffer);
    ASSERT_NE(h, 0u);
    // The recorder empties and refills its buffer for the next recording.
    buffer.fill('\0');
    // Overwriting comes before clearing on purpose: a library that had kept only a pointer to
    // these bytes would now play silence, and the tone would not be heard.
    buffer.clear();
    ASSERT_TRUE(audio.channelPlay(h, true));
    EXPECT_TRUE(rec.hearsTone());
}

TEST_F(SoundTest, RejectsWhatItCannotDecode)
{
    EXPECT_EQ(audio.streamCreateFile(folder.file(QStringLiteral("missing.wav"))), 0u);
    // The name ends in .wav but the content is plain text, so the content must decide.
    EXPECT_EQ(audio.streamCreateFile(writeFile(folder.file(QStringLiteral("text.wav")), QByteArray(4000, 'x'))), 0u);
    EXPECT_EQ(audio.streamCreateMemory(QByteArray()), 0u);
    // The length is given because the literal holds zero bytes and would otherwise be cut at the
    // first. The header announces 0x24 = 36 more bytes, but the image ends after its 12, with
    // neither format nor data.
    EXPECT_EQ(audio.streamCreateMemory(QByteArray("RIFF\x24\0\0\0WAVE", 12)), 0u);
}

TEST_F(SoundTest, VolumeAppliesAtOnce)
{
    MonitorRecording rec(audio);
    ASSERT_TRUE(rec.started());
    // The tone is 6 s long so that it is still playing when the second level is measured;
    // otherwise its end could pass for a lower volume.
    const AudioHandle h = audio.streamCreateMemory(wavImage(sineTone(kRate, 2, 6, kToneHz, 0.8), kRate, 2));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio.channelPlay(h, true));
    ASSERT_TRUE(rec.hearsTone());
    // hearsTone is content when the tone fills only part of its window. After another 300 ms the
    // whole 200 ms measured for the reference level is tone.
    waitUntil([] { return false; }, 300);
    const double loud = rec.level(200);
    // The check below polls, because its 150 ms window holds louder sound at first. With a
    // reference level of 10000, it accepts anything between 2000 and 3000.
    ASSERT_TRUE(audio.channelSetVolume(h, 0.25f));
    // Within a few hundred ms the level falls to about a quarter (the value is a linear amplitude).
    EXPECT_TRUE(waitUntil([&] { return std::abs(rec.level(150) / loud - 0.25) < 0.05; }, 1000))
        << "ratio " << rec.level(150) / loud;
    // NaN fails every comparison, so a plain range check written as "too low or too high" would
    // let it through; it has to be refused explicitly.
    EXPECT_FALSE(audio.channelSetVolume(h, std::nanf("")));
}

TEST_F(SoundTest, Mp3FilePlays)
{
    const QString wav = writeFile(folder.file(QStringLiteral("tone.wav")), wavImage(sineTone(kRate, 2, 1.5, kToneHz), kRate, 2));
    const QString mp3 = folder.file(QStringLiteral("tone.mp3"));
    QProcess lame;
    // The encoder is an outside program. If it cannot be started or reports an error, the test
    // fails here and not later with a puzzling decoding error.
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3});
    ASSERT_TRUE(lame.waitForFinished(20000));
    ASSERT_EQ(lame.exitCode(), 0);

    MonitorRecording rec(audio);
    ASSERT_TRUE(rec.started());
    const AudioHandle h = audio.streamCreateFile(mp3);
    ASSERT_NE(h, 0u);
    // The encoder's padding is known from its header, so the length is the original's.
    EXPECT_NEAR(audio.channelBytes2Seconds(h, audio.channelGetLength(h)), 1.5, 0.03);
    ASSERT_TRUE(audio.channelPlay(h, false));
    EXPECT_TRUE(rec.hearsTone());
    EXPECT_TRUE(waitUntil([&] { return !audio.channelIsPlaying(h); }, 4000));
}

TEST_F(SoundTest, ShortSoundPlaysToItsEnd)
{
    // Shorter than any prebuffer: it must start by itself and finish.
    const AudioHandle h = audio.streamCreateMemory(wavImage(sineTone(kRate, 2, 0.01, kToneHz), kRate, 2));
    // The sound is only 441 frames, or 1764 bytes, long.
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio.channelPlay(h, true));
    // No recording keeps the sink busy in this test, so the limit must also cover an idle sink
    // that takes up to 2 s to render.
    EXPECT_TRUE(waitUntil([&] { return !audio.channelIsPlaying(h); }, 4000));
    EXPECT_EQ(audio.channelGetPosition(h), audio.channelGetLength(h));
}

TEST_F(SoundTest, RecordingEndsOnStopAndWhenTheCallbackSaysSo)
{
    {
        MonitorRecording rec(audio);
        ASSERT_TRUE(rec.started());
        ASSERT_TRUE(audio.channelStop(rec.handle()));
        EXPECT_FALSE(audio.channelIsPlaying(rec.handle()));
        // Counted after channelStop has returned; from then on not one more block may arrive,
        // however long we wait.
        const int blocks = rec.capture().blocks();
        waitUntil([] { return false; }, 400);
        EXPECT_EQ(rec.capture().blocks(), blocks);
    }
    {
        MonitorRecording rec(audio);
        // The limit is set before started() waits, so that it is in place when the callback counts
        // its second block.
        rec.capture().stopAfter(2);
        ASSERT_TRUE(rec.started());
        // The result is not checked here; the exact count below decides. The further 400 ms would
        // reveal a third block.
        waitUntil([&] { return rec.capture().blocks() >= 2; }, 6000);
        waitUntil([] { return false; }, 400);
        EXPECT_EQ(rec.capture().blocks(), 2);
        EXPECT_FALSE(audio.channelIsPlaying(rec.handle()));
    }
}

TEST_F(HarnessSoundTest, TheInputsHoldTheMonitorOfTheDefaultOutputSelected)
{
    // PulseAudio names a sink's monitor after the sink, with ".monitor" added.
    const QString monitor = qEnvironmentVariable("VELMORA_TEST_SINK", QStringLiteral("velmora_null")) + QStringLiteral(".monitor");
    int found = -1, on = 0, count = 0;
    // The name is missing for the first index past the end, which stops the loop. Afterwards count
    // is the number of inputs and serves below as the smallest invalid index.
    for (; audio.recordGetInputName(count); ++count) {
        float volume = -1;
        const qint64 flags = audio.recordGetInput(count, &volume);
        // This must come before the bit tests: the error value -1 has all its bits set and would
        // look like an input that is switched off.
        ASSERT_GE(flags, 0);
        EXPECT_GE(volume, 0.0f);
        EXPECT_LE(volume, 1.0f);
        if (!(flags & kInputOff))
            ++on;
        if (audio.recordGetInputSource(count) == monitor) {
            found = count;
            EXPECT_EQ(flags & kInputOff, 0);
        }
    }
    EXPECT_GE(found, 0);
    EXPECT_EQ(on, 1);
    float volume = -1;
    EXPECT_EQ(audio.recordGetInput(count, &volume), -1);
    EXPECT_FALSE(audio.recordSetInput(count, kInputOn, -1.0f));
    EXPECT_FALSE(audio.recordSetInput(-1, kInputOn, -1.0f));
}

TEST(PulseInputs, TheSelectedInputIsTheOneRecorded)
{
    REQUIRE_SOUND();
    // Two sinks give two monitors, of which only one receives the tone, so recording the wrong one
    // cannot go unnoticed.
    PrivatePulseServer server({QStringLiteral("sink_a"), QStringLiteral("sink_b")});
    ASSERT_TRUE(server.running());
    PulseAudioLibrary audio(server.address());
    ASSERT_TRUE(audio.init(-1, kRate));
    ASSERT_TRUE(audio.recordInit(-1));
    int a = -1, b = -1;
    // The inputs are looked up by source name, as their order is not something the test may rely
    // on.
    for (int i = 0; audio.recordGetInputName(i); ++i) {
        if (audio.recordGetInputSource(i) == QLatin1String("sink_a.monitor"))
            a = i;
        if (audio.recordGetInputSource(i) == QLatin1String("sink_b.monitor"))
            b = i;
    }
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    float volume = -1;
    EXPECT_EQ(audio.recordGetInput(a, &volume), 0) << "the default output's monitor starts selected";
    EXPECT_EQ(audio.recordGetInput(b, &volume), qint64(kInputOff));

    // The recorder switches every input off, then the chosen one on, then sets its level.
    int count = 0;
    // The call fails for the first index past the end, so the loop needs no count in advance and
    // leaves the number of inputs in count.
    while (audio.recordSetInput(count, kInputOff, -1.0f))
        ++count;
    EXPECT_GE(count, 2);
    ASSERT_TRUE(audio.recordSetInput(b, kInputOn, -1.0f));
    // Flags of 0 change the level and leave the selection as it is: the input still reads as on
    // below.
    ASSERT_TRUE(audio.recordSetInput(b, 0, 0.35f));
    EXPECT_EQ(audio.recordGetInput(a, &volume), qint64(kInputOff));
    EXPECT_EQ(audio.recordGetInput(b, &volume), 0);
    EXPECT_NEAR(volume, 0.35f, 0.01f);

    // The tone plays on the default output (sink_a); the recording of sink_b stays silent.
    const AudioHandle h = audio.streamCreateMemory(wavImage(sineTone(kRate, 2, 8, kToneHz), kRate, 2));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio.channelPlay(h, true));
    {
        MonitorRecording recB(audio);
        ASSERT_TRUE(recB.started());
        // This has to run into its limit, so the recorder listens for a full 1.5 s before the
        // silence is believed.
        EXPECT_FALSE(recB.hearsTone(1500));
        EXPECT_LT(recB.level(500), 10.0);
    }
    // The selection changes before recA is built, because its constructor already starts the
    // recording. The block above has ended recB by then.
    ASSERT_TRUE(audio.recordSetInput(a, kInputOn, -1.0f));
    MonitorRecording recA(audio);
    ASSERT_TRUE(recA.started());
    EXPECT_TRUE(recA.hearsTone());
}
