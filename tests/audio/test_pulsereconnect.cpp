// The sound layer follows its server: killed and started again, or not running when the layer
// started, the next stream, speech stream, recording and input query connect anew and are heard.
// Every test has a server of its own; what is heard is recorded from its null sink's monitor.
#include "audio/PulseAudioLibrary.h"
#include "audio/PulseConnection.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr quint32 kRate = 44100;
constexpr double kToneHz = 1234;

QByteArray toneWav(double seconds) { return wavImage(sineTone(kRate, 2, seconds, kToneHz), kRate, 2); }

// Records the selected input (the default output's monitor) until destroyed.
class Listener {
public:
    explicit Listener(AudioLibrary &audio)
        : m_audio(audio)
        , m_handle(audio.recordStart(kRate, 2, m_capture.callback()))
    {
    }
    ~Listener()
    {
        if (m_handle)
            m_audio.streamFree(m_handle);
    }
    // An idle null sink renders only every 2 s: nothing can be heard before its blocks come.
    bool started() { return m_handle != 0 && waitUntil([&] { return m_capture.bytes() > 0; }, 6000); }
    bool hearsTone(int timeoutMs = 5000)
    {
        return waitUntil(
            [&] {
                const auto t = m_capture.tail(200);
                return toneShare(t.data(), t.size() / 2, 2, kRate, kToneHz) > 0.5;
            },
            timeoutMs);
    }

private:
    AudioLibrary &m_audio;
    Capture m_capture;
    AudioHandle m_handle;
};

// Writes a tone on the speech stream until the listener hears it or the writes fail.
bool speechHeard(PcmStream &pcm, Listener &listener)
{
    const std::vector<qint16> block = sineTone(kRate, 2, 0.1, kToneHz);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (!pcm.write(block.data(), block.size()))
            return false;
        if (listener.hearsTone(0))
            return true;
    }
    return false;
}

class ReconnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (noSoundServer())
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";
    }
};

} // namespace

TEST_F(ReconnectTest, AfterARestartEverythingIsHeardAgain)
{
    PrivatePulseServer server;
    ASSERT_TRUE(server.running());
    PulseAudioLibrary audio(server.address());
    ASSERT_TRUE(audio.init(-1, kRate));
    ASSERT_TRUE(audio.recordInit(-1));
    const AudioHandle music = audio.streamCreateMemory(toneWav(4));
    ASSERT_NE(music, 0u);
    auto speech = audio.openPcmStream(kRate, 2);
    ASSERT_NE(speech, nullptr);

    server.kill();
    // While it is gone, everything fails softly, and soon.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(audio.streamCreateMemory(toneWav(1)), 0u);
    EXPECT_FALSE(audio.channelPlay(music, true));
    EXPECT_EQ(audio.openPcmStream(kRate, 2), nullptr);
    const std::vector<qint16> block = sineTone(kRate, 2, 0.05, kToneHz);
    EXPECT_FALSE(speech->write(block.data(), block.size()));
    float volume = -1;
    EXPECT_EQ(audio.recordGetInput(0, &volume), -1);
    EXPECT_EQ(audio.recordStart(kRate, 2, [](AudioHandle, const void *, quint32) { return true; }), 0u);
    EXPECT_LT(t.elapsed(), 500);

    ASSERT_TRUE(server.start());
    // The inputs keep their numbers and their volumes answer again.
    ASSERT_TRUE(waitUntil([&] { return audio.recordGetInput(0, &volume) >= 0; }, 2000));
    Listener listener(audio);
    ASSERT_TRUE(listener.started());

    // The speech stream of before the restart plays again ...
    EXPECT_TRUE(speechHeard(*speech, listener));
    ASSERT_TRUE(speech->drain());
    // ... and so do a new stream and the file stream of before.
    const AudioHandle fresh = audio.streamCreateMemory(toneWav(2));
    ASSERT_NE(fresh, 0u);
    ASSERT_TRUE(audio.channelPlay(fresh, true));
    EXPECT_TRUE(listener.hearsTone());
    ASSERT_TRUE(waitUntil([&] { return !audio.channelIsPlaying(fresh); }, 4000));
    ASSERT_TRUE(waitUntil([&] { return !listener.hearsTone(0); }, 2000));
    ASSERT_TRUE(audio.channelPlay(music, false));
    EXPECT_TRUE(audio.channelIsPlaying(music));
    EXPECT_TRUE(listener.hearsTone());
}

TEST_F(ReconnectTest, AServerThatComesUpLaterIsUsedOnceItIsThere)
{
    PrivatePulseServer server({QStringLiteral("private_null")}, PrivatePulseServer::Start::Later);
    PulseAudioLibrary audio(server.address());
    EXPECT_FALSE(audio.init(-1, kRate));
    EXPECT_FALSE(audio.recordInit(-1));
    EXPECT_EQ(audio.streamCreateMemory(toneWav(1)), 0u);
    EXPECT_EQ(audio.openPcmStream(kRate, 2), nullptr);
    EXPECT_FALSE(audio.recordGetInputName(0).has_value());

    ASSERT_TRUE(server.start());
    // An attempt just before may hold off the next for a moment.
    ASSERT_TRUE(waitUntil([&] { return audio.recordGetInputName(0).has_value(); }, 2000));
    Listener listener(audio);
    ASSERT_TRUE(listener.started());
    auto speech = audio.openPcmStream(kRate, 2);
    ASSERT_NE(speech, nullptr);
    EXPECT_TRUE(speechHeard(*speech, listener));
    ASSERT_TRUE(speech->drain());
    ASSERT_TRUE(waitUntil([&] { return !listener.hearsTone(0); }, 2000));
    const AudioHandle h = audio.streamCreateMemory(toneWav(2));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio.channelPlay(h, true));
    EXPECT_TRUE(listener.hearsTone());
}

TEST_F(ReconnectTest, AfterFreeNothingConnects)
{
    PrivatePulseServer server;
    ASSERT_TRUE(server.running());
    PulseAudioLibrary audio(server.address());
    ASSERT_TRUE(audio.init(-1, kRate));
    ASSERT_TRUE(audio.recordInit(-1));
    auto speech = audio.openPcmStream(kRate, 2);
    ASSERT_NE(speech, nullptr);
    audio.free();
    const std::vector<qint16> block = sineTone(kRate, 2, 0.05, kToneHz);
    EXPECT_FALSE(speech->write(block.data(), block.size()));
    EXPECT_EQ(audio.streamCreateMemory(toneWav(1)), 0u);
    EXPECT_EQ(audio.openPcmStream(kRate, 2), nullptr);
    EXPECT_FALSE(audio.recordGetInputName(0).has_value());
}

// The program connects while it builds its window; init() then uses that connection, and a server
// that let the early attempt run to its timeout is not waited for a second time.
TEST_F(ReconnectTest, TheConnectionMadeAheadIsTheOneInitUses)
{
    PrivatePulseServer server;
    ASSERT_TRUE(server.running());
    PulseAudioLibrary audio(server.address());
    audio.connectAhead();
    EXPECT_TRUE(audio.init(-1, kRate));
    EXPECT_TRUE(audio.recordInit(-1));
    EXPECT_TRUE(audio.recordGetInputName(0).has_value());
    EXPECT_NE(audio.openPcmStream(kRate, 2), nullptr);
}

TEST_F(ReconnectTest, AStoppedServerDelaysTheStartOnlyOnce)
{
    PrivatePulseServer server;
    ASSERT_TRUE(server.running());
    server.pause();
    QElapsedTimer clock;
    clock.start();
    {
        PulseAudioLibrary audio(server.address());
        audio.connectAhead();
        EXPECT_FALSE(audio.init(-1, kRate));
        EXPECT_LT(clock.elapsed(), PulseConnection::kConnectTimeoutMs * 3 / 2);
    }
    server.resume();
}
