// The silence trimmer on made-up sample blocks, and the espeak-ng voice using it for what is heard
// but not for what is exported.
#include "reading/speech/EspeakVoice.h"
#include "reading/speech/SilenceTrimmer.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/speech/WavInspect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using Samples = std::vector<qint16>;

// Small numbers so that each case can be read sample by sample.
SilenceTrimmer::Settings smallSettings()
{
    // Samples from -10 to 10 are silence. Up to 2 of them stay before the first sound and up to 3
    // after the last, and at most 6 are held back while it is unknown whether more sound follows.
    // The hold exceeds the tail, so finish() still has something to cut.
    SilenceTrimmer::Settings s;
    s.threshold = 10;
    s.keepLead = 2;
    s.keepTail = 3;
    s.holdLimit = 6;
    return s;
}

// The parentheses matter: in braces, n and 0 would be read as a list of two samples.
Samples zeros(size_t n) { return Samples(n, 0); }

Samples join(std::initializer_list<Samples> parts)
{
    Samples out;
    for (const Samples &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What the output received, call by call.
struct Received {
    // Kept per call, not only joined, so that tests can see when samples arrive and that no call
    // is empty.
    std::vector<Samples> calls;
    Samples all() const
    {
        Samples out;
        for (const Samples &c : calls)
            out.insert(out.end(), c.begin(), c.end());
        return out;
    }
    // The returned function keeps a pointer to this object, which must therefore stay in place and
    // outlive the trimmer that uses it.
    SilenceTrimmer::Output output()
    {
        return [this](const qint16 *s, size_t n) {
            // The samples are copied, so nothing here depends on the pointer after the call
            // returns.
            calls.emplace_back(s, s + n);
            return true;
        };
    }
};

// Runs one whole utterance through a new trimmer: each block is pushed, finish() settles the held
// silence, and the output calls are joined. Every call is expected to succeed.
Samples trimmed(const std::vector<Samples> &blocks, SilenceTrimmer::Settings settings = smallSettings())
{
    Received got;
    SilenceTrimmer trimmer(settings, got.output());
    for (const Samples &b : blocks)
        EXPECT_TRUE(trimmer.push(b.data(), b.size()));
    EXPECT_TRUE(trimmer.finish());
    for (const Samples &c : got.calls)
        EXPECT_FALSE(c.empty()) << "no empty writes";
    return got.all();
}

} // namespace

TEST(SilenceTrimmer, TrimsBothEndsAndKeepsTheMiddle)
{
    // In the first case 3 and -4 are within the threshold, so they count as the two silent samples
    // kept before 50; of the 6 zeros after 60, finish() keeps 3. With 10 zeros at the end, 4 have
    // already gone out when the hold of 6 is full, and 3 of those held follow, which makes 7. In
    // the threshold case the tail is 10, -10, 10: the samples nearest the sound are kept.
    const struct {
        const char *what;
        std::vector<Samples> blocks;
        // The joined output, whatever calls it came in; the timing of the calls is tested
        // separately below.
        Samples expected;
    } cases[] = {
        {"silence, sound, silence over several blocks: a short lead-in and tail stay",
         {{0, 0, 0, 0}, {0, 3, -4, 50}, {60, 0, 0}, {0, 0, 0, 0}}, {3, -4, 50, 60, 0, 0, 0}},
        {"the lead-in reaches back into earlier blocks",
         {{0, 0, 5}, {-6}, {90, 80}, {0}, {0, 0, 0, 0}}, {5, -6, 90, 80, 0, 0, 0}},
        {"sound in the very first sample", {{100, 0, 0}, {0, 0, 0}}, {100, 0, 0, 0}},
        {"sound up to the very last sample", {{0, 0, 0, 100}, {-100}}, {0, 0, 100, -100}},
        {"a single loud sample", {{0, 0, 0, 0, 20, 0, 0, 0, 0}}, {0, 0, 20, 0, 0, 0}},
        {"an utterance without sound gives nothing", {{0, 0, 5, -5}, {0, 10, -10}, {}}, {}},
        {"no blocks at all", {}, {}},
        {"silence in the middle, longer than the hold, passes whole",
         {{50, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, -50}}, join({{50}, zeros(12), {-50}})},
        {"silence in the middle split by empty blocks", {{50, 0}, {}, {0}, {}, {50}}, {50, 0, 0, 50}},
        {"a trailing silence longer than the hold loses only the held part beyond the tail",
         {{50}, zeros(10)}, join({{50}, zeros(10 - 6 + 3)})},
        {"the threshold itself is silence, one above is sound",
         {{10, -10, 11, 10, -10}, {10, 10, 10, 10}}, {10, -10, 11, 10, -10, 10}},
        {"the most negative sample is sound", {{0, 0, 0, -32768, 0}}, {0, 0, -32768, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trimmed(c.blocks), c.expected) << c.what;
}

TEST(SilenceTrimmer, SoundIsPassedOnAtOnceAndOnlyTheTailIsHeldBack)
{
    Received got;
    SilenceTrimmer trimmer(smallSettings(), got.output());
    const Samples lead = zeros(5);
    ASSERT_TRUE(trimmer.push(lead.data(), lead.size()));
    EXPECT_TRUE(got.calls.empty()) << "leading silence waits for the first sound";

    // The lead-in of 2 spans both blocks: one zero comes from the five before and one from this
    // block. The two zeros at the end are held.
    const Samples first = {0, 40, 41, 0, 0};
    ASSERT_TRUE(trimmer.push(first.data(), first.size()));
    EXPECT_EQ(got.all(), (Samples{0, 0, 40, 41})) << "the first sound does not wait for the next block";
    EXPECT_TRUE(trimmer.soundStarted());

    // Adds to the 2 zeros already held, giving 5, still below the limit of 6.
    const Samples quiet = zeros(3);
    ASSERT_TRUE(trimmer.push(quiet.data(), quiet.size()));
    EXPECT_EQ(got.all().size(), 4u) << "5 silent samples are within the hold";
    // Now 9 silent samples have followed the sound, so the 3 oldest are passed on and 6 stay held.
    const Samples more = zeros(4);
    ASSERT_TRUE(trimmer.push(more.data(), more.size()));
    EXPECT_EQ(got.all(), join({{0, 0, 40, 41}, zeros(3)})) << "beyond the hold, the oldest silence goes on";

    // Of the 6 held samples 3 stay as the tail, which with the 3 already passed on makes 6 zeros.
    ASSERT_TRUE(trimmer.finish());
    EXPECT_EQ(got.all(), join({{0, 0, 40, 41}, zeros(6)}));
}

TEST(SilenceTrimmer, EachUtteranceStartsAfresh)
{
    Received got;
    SilenceTrimmer trimmer(smallSettings(), got.output());
    // Five zeros stay within the hold, so they are all undecided until finish() or reset().
    const Samples a = {70, 0, 0, 0, 0, 0};
    const Samples b = {80, 0};
    ASSERT_TRUE(trimmer.push(a.data(), a.size()));
    ASSERT_TRUE(trimmer.finish());
    // finish() also returns the trimmer to its starting state, so the same object can serve the
    // next utterance.
    EXPECT_FALSE(trimmer.soundStarted());
    ASSERT_TRUE(trimmer.push(b.data(), b.size()));
    ASSERT_TRUE(trimmer.finish());
    EXPECT_EQ(got.all(), (Samples{70, 0, 0, 0, 80, 0})) << "the first one's silence is no lead-in of the second";

    // A cut utterance leaves nothing behind for the next one.
    got.calls.clear();
    ASSERT_TRUE(trimmer.push(a.data(), a.size()));
    // The 70 has already gone out, and reset() drops the five held zeros without passing them on.
    // Had they stayed, they would come out in front of the 80.
    trimmer.reset();
    // These zeros are now a lead-in, of which only 2 survive before the 80.
    const Samples silentStart = {0, 0, 0};
    ASSERT_TRUE(trimmer.push(silentStart.data(), silentStart.size()));
    ASSERT_TRUE(trimmer.push(b.data(), b.size()));
    ASSERT_TRUE(trimmer.finish());
    EXPECT_EQ(got.all(), (Samples{70, 0, 0, 80, 0}));
}

TEST(SilenceTrimmer, AnOutputThatRefusesEndsTheUtterance)
{
    int calls = 0;
    // Accepts the first call and refuses each later one, while counting them.
    SilenceTrimmer trimmer(smallSettings(), [&](const qint16 *, size_t) { return ++calls < 2; });
    const Samples sound = {0, 50, 0};
    EXPECT_TRUE(trimmer.push(sound.data(), sound.size()));
    EXPECT_EQ(calls, 1);
    // The held zero from the first block and the leading zero of this one are due before the 50.
    // Their refusal ends the push, so the count stops at 2 and the sound itself is not offered.
    EXPECT_FALSE(trimmer.push(sound.data(), sound.size())) << "the silence before the sound is refused";
    EXPECT_EQ(calls, 2);
    // The refusal persists until the end of the utterance, so the caller learns of it here as
    // well.
    EXPECT_FALSE(trimmer.finish());
}

// ---------------------------------------------------------------- with the engine

namespace {

// Silent samples at the start and at the end, by the trimmer's own threshold.
struct Ends {
    // For 0, 0, 50, 0 the lead is 2 and the tail is 1. Samples without any sound give their full
    // length for both, so subtracting both from the length makes sense only when there is sound.
    size_t lead = 0;
    size_t tail = 0;
};

Ends silentEnds(const Samples &s, int threshold)
{
    // Widened to int first, because the magnitude of -32768 does not fit in qint16. A sample equal
    // to the threshold is silent, as in the trimmer.
    const auto loud = [threshold](qint16 v) { return std::abs(int(v)) > threshold; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    if (first == s.end())
        return {s.size(), s.size()};
    // Searching backwards makes the distance from rbegin() the number of silent samples after the
    // last sound.
    const auto last = std::find_if(s.rbegin(), s.rend(), loud);
    return {size_t(first - s.begin()), size_t(last - s.rbegin())};
}

} // namespace

TEST(EspeakVoiceTrimming, HeardSpeechLosesTheEngineSilenceButAnExportKeepsIt)
{
    ProgramFolder folder;
    FakeAudioLibrary audio;
    audio.init(-1, 44100);
    EspeakVoice voice(audio);
    voice.setVoice(0);
    // The limits come from the trimmer's own speech settings, so the checks below follow when
    // those change.
    const SilenceTrimmer::Settings settings = SilenceTrimmer::forSpeech(EspeakVoice::kSampleRate);

    // The engine starts 再 with about 40 ms of quiet and the clause after ， with more.
    const QString text = QString::fromUtf16(u"再见，");
    const QString path = folder.file(QStringLiteral("engine.wav"));
    // While the file stream is open, speech goes to the file instead of the audio library.
    // Speaking is asynchronous here, so the wait must come before the stream is closed.
    ASSERT_TRUE(voice.openFileStream(path, 18)); // the engine's own rate and width
    ASSERT_TRUE(voice.speak(text, SpeakAsync));
    ASSERT_TRUE(voice.waitUntilDone(10000));
    ASSERT_TRUE(voice.closeFileStream());
    const WavInfo wav = readWav(path);
    ASSERT_TRUE(wav.valid);
    ASSERT_EQ(wav.sampleRate, EspeakVoice::kSampleRate);
    Samples exported;
    for (double v : wav.firstChannel)
        exported.push_back(qint16(std::lround(v * 32768.0)));
    // The fractions were turned back into 16-bit values because the threshold is in sample units.
    const Ends engine = silentEnds(exported, settings.threshold);
    // Without enough silence from the engine there would be nothing to trim, and the checks on the
    // heard speech would prove nothing.
    ASSERT_GT(engine.lead, settings.keepLead + 400) << "the engine's own lead-in, which this test relies on";

    // Spoken without SpeakAsync, so the log can be read right after the call returns.
    ASSERT_TRUE(voice.speak(text, SpeakPurgeBeforeSpeak));
    const Samples heard = audio.lastPcmLog()->samples();
    const Ends trimmedEnds = silentEnds(heard, settings.threshold);
    EXPECT_LE(trimmedEnds.lead, settings.keepLead);
    // The engine's lead-in is known to be longer than keepLead by now, so together with the check
    // above this fixes the lead at exactly keepLead.
    EXPECT_GE(trimmedEnds.lead, std::min(engine.lead, settings.keepLead)) << "a lead-in stays for a soft onset";
    EXPECT_LE(trimmedEnds.tail, settings.keepTail);
    // Only silence went: the sound in between lasts as long as the exported one (two runs of the
    // engine differ by a few samples).
    const double exportedSound = double(exported.size() - engine.lead - engine.tail);
    EXPECT_NEAR(double(heard.size() - trimmedEnds.lead - trimmedEnds.tail), exportedSound, exportedSound * 0.01);
    // An absolute minimum, as the check before only compares the two runs with each other.
    EXPECT_GT(heard.size(), size_t(EspeakVoice::kSampleRate) / 4) << "the words themselves are all there";
}

TEST(EspeakVoiceTrimming, AMutedVoiceKeepsThePaceOfItsWords)
{
    ProgramFolder folder;
    FakeAudioLibrary audio;
    audio.init(-1, 44100);
    EspeakVoice voice(audio);
    voice.setVoice(0);
    const QString text = QString::fromUtf16(u"你好，世界。");
    ASSERT_TRUE(voice.speak(text, SpeakPurgeBeforeSpeak));
    const double loud = audio.lastPcmLog()->durationMs();
    voice.setVolume(0);
    ASSERT_TRUE(voice.speak(text, SpeakPurgeBeforeSpeak));
    // The log adds up over all utterances, so the first one's time is taken off: 1000 ms and then
    // 2200 ms would mean 1200 ms for the muted one. It is longer than the loud one because silence
    // at volume 0 is not trimmed away.
    const double muted = audio.lastPcmLog()->durationMs() - loud;
    EXPECT_GT(muted, loud) << "the silence of volume 0 is played as long as the words would be";

    // A text the engine has no sound for is not heard at all.
    voice.setVolume(100);
    const double before = audio.lastPcmLog()->durationMs();
    ASSERT_TRUE(voice.speak(QString::fromUtf16(u"。"), SpeakPurgeBeforeSpeak));
    // An unchanged total means that not a single sample reached the output.
    EXPECT_EQ(audio.lastPcmLog()->durationMs(), before);
}
