// The words of a text as the real voice reports them on a private PulseAudio server: each word's
// mark comes when its sound plays, on the sound's own time scale, in order, none skipped; held, the
// sound and the mark wait and go on from the same place; cut, nothing is marked.
#include "audio/PulseAudioLibrary.h"
#include "reading/engine/ChunkMarks.h"
#include "reading/engine/WordFollower.h"
#include "reading/speech/EspeakVoice.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <future>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

int mandarin(EspeakVoice &voice)
{
    const QList<VoiceInfo> voices = voice.voices();
    for (int i = 0; i < voices.size(); ++i) {
        if (voices[i].language == QLatin1String("cmn-latn-pinyin"))
            return i;
    }
    return -1;
}

struct Seen {
    qint64 ms;     // since the speech was handed over
    qint64 offset; // the mark's byte offset
};

class WordTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (noSoundServer())
            GTEST_SKIP() << "no sound server (run under scripts/with-pulse.sh)";
        ASSERT_TRUE(server.running());
        ASSERT_TRUE(audio.init(-1, 44100));
        voice = std::make_unique<EspeakVoice>(audio);
        const int index = mandarin(*voice);
        if (index < 0)
            GTEST_SKIP() << "no Mandarin voice";
        voice->setVoice(index);
        // The stream is opened and the null sink woken before the timing counts.
        ASSERT_TRUE(voice->speak(u(u"你好"), SpeakPurgeBeforeSpeak));
        voice->setWordListener([this](const SpokenWord &w) {
            std::lock_guard lock(mutex);
            sent.append({clock.elapsed(), w.frame});
            follower.wordSent(w);
        });
    }
    void TearDown() override
    {
        if (speaking.valid())
            speaking.wait();
        voice.reset();
    }

    // Speaks text (every character a word of its own) and notes each change of the mark until
    // the speech has ended or stopWhen says so.
    QList<Seen> follow(const QString &text, const std::function<bool(qint64 ms)> &during = {})
    {
        follower.beginChunk(0, text, ChunkMarks(text, text, {}, nullptr, nullptr));
        clock.start();
        speaking = std::async(std::launch::async, [this, text] { return voice->speak(text, SpeakPurgeBeforeSpeak); });
        QList<Seen> seen;
        while (speaking.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            const auto mark = follower.current();
            if (mark && (seen.isEmpty() || seen.back().offset != mark->offset))
                seen.append({clock.elapsed(), mark->offset});
            if (during && during(clock.elapsed()))
                break;
        }
        return seen;
    }

    PrivatePulseServer server;
    PulseAudioLibrary audio{server.address()};
    std::unique_ptr<EspeakVoice> voice;
    WordFollower follower{[this] { return voice->playedFrames(); }};
    std::future<bool> speaking;
    QElapsedTimer clock;
    std::mutex mutex;
    struct Sent {
        qint64 ms;
        qint64 frame;
    };
    QList<Sent> sent;
};

} // namespace

TEST_F(WordTiming, EachWordIsMarkedWhenItsSoundPlays)
{
    const QString text = u(u"今天天气很好我们一起去公园散步");
    const QList<Seen> seen = follow(text);
    ASSERT_TRUE(speaking.get());
    follower.endChunk();

    // Every character once, in order.
    QList<qint64> offsets;
    for (const Seen &s : seen)
        offsets.append(s.offset);
    QList<qint64> expected;
    for (qsizetype i = 0; i < text.size(); ++i)
        expected.append(2 * i);
    EXPECT_EQ(offsets, expected);

    // On the sound's time scale: the time a mark comes less its word's place in the sound is the
    // same for every word, within the server's timing updates and this thread's polls on a busy
    // machine (the benchmark measures the marks against the sound itself).
    std::lock_guard lock(mutex);
    ASSERT_EQ(sent.size(), text.size());
    qint64 lo = std::numeric_limits<qint64>::max();
    qint64 hi = std::numeric_limits<qint64>::min();
    for (qsizetype i = 0; i < seen.size() && i < sent.size(); ++i) {
        const qint64 soundMs = (sent[i].frame - sent[0].frame) * 1000 / EspeakVoice::kSampleRate;
        lo = std::min(lo, seen[i].ms - soundMs);
        hi = std::max(hi, seen[i].ms - soundMs);
        EXPECT_GE(seen[i].ms, sent[i].ms) << "marked before it was even sent: word " << i;
    }
    EXPECT_LT(hi - lo, 120) << "marks drift against the sound";
    if (qEnvironmentVariableIsSet("VELMORA_PRINT_TIMING"))
        std::printf("spread %lld ms, first mark at %lld ms, last word sent at %lld ms, last mark at %lld ms\n", (long long)(hi - lo), (long long)seen.front().ms, (long long)sent.back().ms, (long long)seen.back().ms);
    EXPECT_EQ(follower.current(), std::nullopt);
}

TEST_F(WordTiming, HeldTheSoundAndTheMarkWaitAndGoOnFromTheSamePlace)
{
    const QString text = u(u"今天天气很好我们一起去公园散步");
    std::optional<EditorMark> atHold;
    qint64 playedAtHold = -1;
    bool checked = false;
    const QList<Seen> seen = follow(text, [&](qint64 ms) {
        if (ms > 900 && playedAtHold < 0) {
            EXPECT_TRUE(voice->setHeld(true));
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the device's latency runs out
            playedAtHold = voice->playedFrames();
            atHold = follower.current();
        } else if (ms > 2500 && !checked) {
            checked = true;
            EXPECT_LE(voice->playedFrames() - playedAtHold, EspeakVoice::kSampleRate / 50) << "the sound went on";
            EXPECT_EQ(follower.current(), atHold) << "the mark went on";
            EXPECT_TRUE(voice->isHeld());
            EXPECT_TRUE(voice->setHeld(false));
        }
        return false;
    });
    ASSERT_TRUE(speaking.get());
    ASSERT_TRUE(checked);
    ASSERT_TRUE(atHold.has_value());
    QList<qint64> offsets;
    for (const Seen &s : seen)
        offsets.append(s.offset);
    QList<qint64> expected;
    for (qsizetype i = 0; i < text.size(); ++i)
        expected.append(2 * i);
    EXPECT_EQ(offsets, expected) << "every word once, none skipped over the hold";
    EXPECT_GT(clock.elapsed(), 1500 + 1000) << "the hold lengthened the speech";
}

TEST_F(WordTiming, NothingIsMarkedOnceTheSpeechIsCut)
{
    const QString text = u(u"今天天气很好我们一起去公园散步");
    follow(text, [&](qint64 ms) {
        if (ms < 700)
            return false;
        EXPECT_TRUE(follower.current().has_value());
        follower.clear();
        voice->reconnect();
        return true;
    });
    ASSERT_EQ(speaking.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(follower.current(), std::nullopt);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
