// The espeak-ng voice end to end: speech into a real PulseAudio null sink, heard on its monitor,
// and a server that dies or stops while a text is spoken.
#include "audio/PulseAudioLibrary.h"
#include "audio/PulseConnection.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <future>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr quint32 kRecordRate = 44100;
// Speech peaks at several thousand; an idle null sink records exact zeros.
constexpr double kSpeechRms = 300;

QString u(const char16_t *s) { return QString::fromUtf16(s); }
QString longText() { return u(u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(8); }

#define REQUIRE_SOUND()                                                                            \
    do {                                                                                           \
        if (noSoundServer())                                                                       \
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";                   \
    } while (0)

double levelOf(const Capture &capture, int ms)
{
    const std::vector<qint16> tail = capture.tail(ms);
    return rms(tail.data(), tail.size());
}

} // namespace

TEST(EspeakVoicePulse, SpeechIsHeardOnTheDefaultOutput)
{
    REQUIRE_SOUND();
    ProgramFolder folder;
    // A server of the test's own: the shared one's sink carries whatever other tests play.
    PrivatePulseServer server;
    ASSERT_TRUE(server.running());
    // Before the library: a recording still running when an assertion ends the test writes into it
    // until the library has gone.
    Capture capture;
    PulseAudioLibrary audio{server.address()};
    ASSERT_TRUE(audio.init(-1, kRecordRate));
    ASSERT_TRUE(audio.recordInit(-1)); // selects the monitor of the default output
    const AudioHandle recording = audio.recordStart(kRecordRate, 2, capture.callback());
    ASSERT_NE(recording, 0u);
    // An idle null sink renders only every 2 s: wait until the recording flows.
    ASSERT_TRUE(waitUntil([&] { return capture.bytes() > 0; }, 6000));
    EXPECT_LT(levelOf(capture, 200), kSpeechRms);

    EspeakVoice voice(audio);
    voice.setVoice(0);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(voice.speak(u(u"你好，世界。今天天气很好。"), SpeakPurgeBeforeSpeak));
    // Returns when heard: the text lasts over three seconds at the normal rate.
    EXPECT_GT(t.elapsed(), 2500);
    // The monitor holds the speech (it lags the sink by a buffer, so look a little back).
    EXPECT_TRUE(waitUntil([&] { return levelOf(capture, 2500) > kSpeechRms; }, 2000))
        << "level " << levelOf(capture, 2500);
    // ... and silence once it is over.
    EXPECT_TRUE(waitUntil([&] { return levelOf(capture, 300) < kSpeechRms / 3; }, 3000));

    // A cut from another thread silences it at once.
    auto reading = std::async(std::launch::async, [&] { return voice.speak(longText(), SpeakPurgeBeforeSpeak); });
    ASSERT_TRUE(waitUntil([&] { return levelOf(capture, 300) > kSpeechRms; }, 5000));
    voice.reconnect();
    ASSERT_EQ(reading.wait_for(std::chrono::milliseconds(1000)), std::future_status::ready);
    EXPECT_TRUE(reading.get());
    EXPECT_TRUE(waitUntil([&] { return levelOf(capture, 300) < kSpeechRms / 3; }, 1500));
    audio.streamFree(recording);
}

// A voice on a private server of the test's own, speaking a long text on another thread, so that
// the test can do to the server what it likes.
class SpeakingOnPrivateServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SOUND();
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(audio.init(-1, kRecordRate));
        voice = std::make_unique<EspeakVoice>(audio);
        ASSERT_TRUE(voice->speak(u(u"你好"), SpeakPurgeBeforeSpeak));
        reading = std::async(std::launch::async, [this] { return voice->speak(longText(), SpeakPurgeBeforeSpeak); });
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    void TearDown() override
    {
        if (reading.valid())
            reading.wait();
        voice.reset();
    }

    PrivatePulseServer server;
    PulseAudioLibrary audio{server.address()};
    std::unique_ptr<EspeakVoice> voice;
    std::future<bool> reading;
};

TEST_F(SpeakingOnPrivateServer, KilledServerEndsTheSpeechWithAFailure)
{
    QElapsedTimer t;
    t.start();
    server.kill();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(reading.get());

    // Later speech fails too, without hanging, and leaves the voice usable for a reconnect.
    EXPECT_FALSE(voice->speak(u(u"你好"), SpeakPurgeBeforeSpeak));
    EXPECT_LT(t.elapsed(), 4000);
    voice->reconnect();
    EXPECT_TRUE(voice->waitUntilDone(2000));
}

TEST_F(SpeakingOnPrivateServer, StoppedServerFailsTheSpeechWithinItsTimeout)
{
    server.pause();
    const auto status = reading.wait_for(std::chrono::seconds(8));
    server.resume();
    ASSERT_EQ(status, std::future_status::ready);
    EXPECT_FALSE(reading.get());
}

// The server goes away between two readings, or is not there when the program starts: the first
// reading once it is back is heard.
class SpeechAfterTheServerCameBack : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_SOUND(); }
    // Records the default output's monitor and speaks; true when the speech was heard.
    bool speechHeard(EspeakVoice &voice)
    {
        const AudioHandle recording = audio.recordStart(kRecordRate, 2, capture.callback());
        if (!recording || !waitUntil([&] { return capture.bytes() > 0; }, 6000))
            return false;
        const bool spoken = voice.speak(u(u"你好，世界。"), SpeakPurgeBeforeSpeak);
        const bool heard = waitUntil([&] { return levelOf(capture, 2500) > kSpeechRms; }, 2000);
        audio.streamFree(recording);
        return spoken && heard;
    }

    ProgramFolder folder;
    Capture capture; // outlives the library, whose recording writes into it
    PrivatePulseServer server{{QStringLiteral("private_null")}, PrivatePulseServer::Start::Later};
    PulseAudioLibrary audio{server.address()};
};

TEST_F(SpeechAfterTheServerCameBack, Restarted)
{
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(audio.init(-1, kRecordRate));
    ASSERT_TRUE(audio.recordInit(-1));
    EspeakVoice voice(audio);
    ASSERT_TRUE(voice.speak(u(u"你好"), SpeakPurgeBeforeSpeak)); // the voice keeps its stream
    server.kill();
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(speechHeard(voice));
}

TEST_F(SpeechAfterTheServerCameBack, NotRunningAtStart)
{
    EXPECT_FALSE(audio.init(-1, kRecordRate));
    EXPECT_FALSE(audio.recordInit(-1));
    EspeakVoice voice(audio);
    EXPECT_FALSE(voice.speak(u(u"你好"), SpeakPurgeBeforeSpeak));
    ASSERT_TRUE(server.start());
    // A failed attempt holds off the next one for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(PulseConnection::kRetryMs + 50));
    EXPECT_TRUE(speechHeard(voice));
}
