// The espeak-ng voice with the real engine over the in-memory sound layer: voice list, speaking
// synchronously and queued, cutting from another thread, the file stream, failures of the output.
#include "reading/speech/AudioFormats.h"
#include "reading/speech/EspeakVoice.h"
#include "reading/voices/VoiceNames.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/TestSupport.h"
#include "tests/reading/speech/WavInspect.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

// No length is passed, so fromUtf16 reads up to the terminating zero; the text must end in one and
// cannot contain one.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

const char16_t kGreeting[] = u"你好，世界。";
const char16_t kTwoSentences[] = u"你好，世界。今天天气很好。";
// About half a minute of speech: long enough that a cut is unmistakable.
QString longText() { return u(u"我们一起去公园散步，看看湖边的风景，再回家吃晚饭。").repeated(8); }

// Compares the whole language tag and gives the first match, or -1 when there is none. Callers
// must check for -1 before indexing the list; setVoice refuses it.
int indexOfLanguage(const QList<VoiceInfo> &voices, const char *language)
{
    for (int i = 0; i < voices.size(); ++i) {
        if (voices[i].language == QLatin1String(language))
            return i;
    }
    return -1;
}

// Keeps what the engine is handed, in order.
class SegmentLog {
public:
    // The returned function captures this log by pointer, so no segment may be reported once the
    // log is gone. It may run on the synthesis thread while the test reads, hence the lock.
    std::function<void(const EngineSegment &)> observer()
    {
        return [this](const EngineSegment &s) {
            std::lock_guard lock(m_mutex);
            m_segments.append(s);
        };
    }
    // Returns a copy made under the lock, so a test can walk the list while further segments are
    // being appended.
    QList<EngineSegment> segments() const
    {
        std::lock_guard lock(m_mutex);
        return m_segments;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_segments.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<EngineSegment> m_segments;
};

// GoogleTest builds a fresh fixture for each test, so streams, settings and heard sound never
// carry over from one test to the next. Within a test they add up, which is why many checks
// compare a value before and after.
class EspeakVoiceTest : public ::testing::Test {
protected:
    // The body runs after the members are constructed: the voice is created on a library that is
    // not initialised yet, and init has to come before the first speak.
    EspeakVoiceTest() { audio.init(-1, 44100); }

    // Length of everything written to the most recently opened stream, 0 while there is none. The
    // stream is kept between utterances, so the length of one utterance is the difference of two
    // readings; a new stream starts again from 0.
    double heardMs() const
    {
        const auto log = audio.lastPcmLog();
        return log ? log->durationMs() : 0;
    }
    // Sound is played as long as it lasts and the "server" holds 100 ms ahead, as a real one does.
    void realTime()
    {
        // Set before the first speak in the tests that time something. Without real-time playing,
        // elapsed time would say nothing about when the sound was heard.
        audio.pcmOptions.realTime = true;
        audio.pcmOptions.bufferMs = 100;
    }
    // The fake's list of streams is not thread-safe: have the stream opened before a test watches
    // it from its own thread while the synthesis thread speaks.
    void openStream() { ASSERT_TRUE(voice.speak(QStringLiteral("a"), SpeakPurgeBeforeSpeak)); }

    // The declaration order matters: the voice is built on the library and must be destroyed
    // before it, and members are destroyed in reverse order. The folder goes last, after the voice
    // that may have written into it.
    ProgramFolder folder;
    FakeAudioLibrary audio;
    EspeakVoice voice{audio};
};

} // namespace

// ---------------------------------------------------------------- voices

TEST_F(EspeakVoiceTest, EveryVoiceOfTheEngineHasADistinctChineseName)
{
    const QList<VoiceInfo> voices = voice.voices();
    // Guards the loop: with an empty or very short list the checks below would pass without
    // proving anything.
    ASSERT_GT(voices.size(), 100);
    QSet<QString> names;
    for (const VoiceInfo &v : voices) {
        // The letter check below rejects letters under U+2E80, such as 'A' at U+0041, and lets
        // Chinese characters such as 中 at U+4E2D through. Digits and punctuation are not letters
        // and pass.
        const QString name = chineseVoiceName(v.description);
        EXPECT_FALSE(name.isEmpty()) << v.description.toStdString();
        // Chinese throughout: no letter of the engine's English name is left in it.
        EXPECT_FALSE(std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x2E80; }))
            << name.toStdString();
        // Must be tested before the insert, or each name would find itself. Two voices with one
        // name could not be told apart in a list.
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(chineseVoiceName(QStringLiteral("Chinese (Mandarin, latin as Pinyin)")), u(u"普通话（拼音）"));
    EXPECT_EQ(chineseVoiceName(QStringLiteral("Chinese (Cantonese)")), u(u"粤语"));
    EXPECT_EQ(chineseVoiceName(QStringLiteral("English (America)")), u(u"英语（美国）"));
    // An unknown description gives an empty name. The emptiness check in the loop relies on this
    // to reveal an engine voice that has no Chinese name.
    EXPECT_TRUE(chineseVoiceName(QStringLiteral("Some Future Voice")).isEmpty());
}

TEST_F(EspeakVoiceTest, VoicesMandarinFirstThenCantoneseWithoutThePlainMandarin)
{
    const QList<VoiceInfo> voices = voice.voices();
    ASSERT_GE(voices.size(), 3);
    EXPECT_EQ(voices[0].language, QStringLiteral("cmn-latn-pinyin"));
    EXPECT_EQ(voices[0].description, QStringLiteral("Chinese (Mandarin, latin as Pinyin)"));
    EXPECT_EQ(voices[0].languageId, 0x804);
    EXPECT_EQ(voices[1].language, QStringLiteral("yue"));
    // The parenthesis is left open on purpose in the prefix, so a description that adds something
    // after "Cantonese" matches too.
    EXPECT_TRUE(voices[1].description.startsWith(QLatin1String("Chinese (Cantonese")));
    EXPECT_EQ(voices[1].languageId, 0xC04);
    for (const VoiceInfo &v : voices) {
        EXPECT_NE(v.language, QStringLiteral("cmn")) << v.identifier.toStdString();
        EXPECT_FALSE(v.description.contains(QLatin1Char('_'))) << v.identifier.toStdString();
        // mbrola databases are not part of the build machine's packages.
        EXPECT_FALSE(v.identifier.startsWith(QLatin1String("mb/"))) << v.identifier.toStdString();
    }
    const int english = indexOfLanguage(voices, "en-us");
    // Stops the test here when the voice is missing, since -1 would index outside the list on the
    // next line.
    ASSERT_GE(english, 0);
    EXPECT_EQ(voices[english].languageId, 0x409);

    // Voices are selected by index, so the same index must mean the same voice in a second object,
    // even while the first one exists. The identifiers are therefore compared in order.
    EspeakVoice second(audio);
    QStringList a, b;
    for (const VoiceInfo &v : voices)
        a << v.identifier;
    for (const VoiceInfo &v : second.voices())
        b << v.identifier;
    EXPECT_EQ(a, b);
}

TEST_F(EspeakVoiceTest, SettingsKeepTheirRangesAndReconnectRestoresDefaults)
{
    // Before a voice is chosen the index is -1, unlike after a reconnect, which selects index 0.
    EXPECT_EQ(voice.voiceIndex(), -1);
    EXPECT_FALSE(voice.setVoice(-1));
    // The size itself is the first index past the end: with 100 voices, 0 to 99 are accepted and
    // 100 is refused.
    EXPECT_FALSE(voice.setVoice(int(voice.voices().size())));
    EXPECT_TRUE(voice.setVoice(1));
    EXPECT_EQ(voice.voiceIndex(), 1);
    // A rate beyond 10 is accepted and reported back unchanged, whereas a volume outside 0 to 100
    // is refused.
    EXPECT_TRUE(voice.setRate(25));
    EXPECT_EQ(voice.rate(), 25);
    EXPECT_FALSE(voice.setVolume(101));
    EXPECT_FALSE(voice.setVolume(-1));
    EXPECT_TRUE(voice.setVolume(40));
    EXPECT_EQ(voice.volume(), 40);

    voice.reconnect();
    EXPECT_EQ(voice.voiceIndex(), 0);
    EXPECT_EQ(voice.rate(), 0);
    EXPECT_EQ(voice.volume(), 100);
}

// ---------------------------------------------------------------- speaking

TEST_F(EspeakVoiceTest, SynchronousSpeechReturnsWhenItHasBeenHeard)
{
    realTime();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
    const qint64 elapsed = t.elapsed();

    const auto log = audio.lastPcmLog();
    ASSERT_NE(log, nullptr);
    // The stream is opened at the speech's own rate, not at the 44100 the library was initialised
    // with.
    EXPECT_EQ(log->sampleRate, 22050u);
    EXPECT_EQ(log->channels, 1);
    EXPECT_GT(log->durationMs(), 600);
    EXPECT_LT(log->durationMs(), 3000);
    EXPECT_GE(log->drains(), 1);
    // Proves that the call waited for the sound: for 1500 ms of speech it may return after 1460 ms
    // at the earliest. Returning with the 100 ms buffer still unplayed, at 1400 ms, would fail.
    EXPECT_GE(double(elapsed), log->durationMs() - 40);

    // The stream is kept for the next utterance.
    ASSERT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
    // One log is kept per opened stream, so a count of 1 after two utterances means the second
    // reused the first one's stream.
    EXPECT_EQ(audio.pcmLogs.size(), 1);
}

TEST_F(EspeakVoiceTest, QueuedTextsReturnAtOnceAndAreSpokenInOrder)
{
    realTime();
    SegmentLog log;
    // Set before anything is queued, so that the first sentence cannot reach the engine
    // unobserved.
    voice.setSegmentObserver(log.observer());
    const QStringList texts{u(u"第一句。"), u(u"第二句。"), u(u"第三句。")};
    QElapsedTimer t;
    t.start();
    for (const QString &text : texts)
        ASSERT_TRUE(voice.speak(text, SpeakAsync));
    EXPECT_LT(t.elapsed(), 500); // not the 4 s they take to be heard
    // A timeout of 0 merely asks for the present state; false means that speech is still pending.
    EXPECT_FALSE(voice.waitUntilDone(0));

    ASSERT_TRUE(voice.waitUntilDone(20000));
    QStringList spoken;
    for (const EngineSegment &s : log.segments())
        spoken << s.text;
    EXPECT_EQ(spoken, texts);
    EXPECT_GT(heardMs(), 1500);
    EXPECT_GE(double(t.elapsed()), heardMs() - 40); // waited until everything was heard
}

TEST_F(EspeakVoiceTest, PurgeOrReconnectFromAnotherThreadCutsALongTextShort)
{
    realTime();
    // Both ways of stopping must behave alike. The purging speak gets an empty text, so it adds
    // nothing to say and acts purely as a cut.
    const struct {
        const char *name;
        std::function<void(EspeakVoice &)> stop;
    } stoppers[] = {
        {"purging speak", [](EspeakVoice &v) { v.speak(QString(), SpeakPurgeBeforeSpeak); }},
        {"reconnect", [](EspeakVoice &v) { v.reconnect(); }},
    };
    openStream();
    for (const auto &stopper : stoppers) {
        SCOPED_TRACE(stopper.name);
        const double before = heardMs();
        // The synchronous speak blocks its own thread. Its lambda refers to the fixture, which is
        // sound even when an assertion leaves early: the future from std::async waits for the
        // thread in its destructor.
        auto reading = std::async(std::launch::async, [&] { return voice.speak(longText(), SpeakPurgeBeforeSpeak); });
        // The cut must hit speech in progress: stopping before any sound was written would show
        // nothing about interrupting it.
        ASSERT_TRUE(waitUntil([&] { return heardMs() - before > 300; }, 5000));
        QElapsedTimer t;
        t.start();
        stopper.stop(voice);
        // Checked before get(), which would otherwise block for the rest of the long text if the
        // cut did not work.
        ASSERT_EQ(reading.wait_for(std::chrono::milliseconds(1000)), std::future_status::ready);
        EXPECT_LT(t.elapsed(), 500);
        EXPECT_TRUE(reading.get()); // cut short is no failure
        EXPECT_LT(heardMs() - before, 5000);

        // The next text plays in full on the same stream.
        const double again = heardMs();
        ASSERT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
        EXPECT_GT(heardMs() - again, 600);
    }
    EXPECT_EQ(audio.pcmLogs.size(), 1);
    // Two stoppers ran on the one stream, and each must have thrown away its buffered sound at
    // least once.
    EXPECT_GE(audio.lastPcmLog()->resets(), 2);
}

TEST_F(EspeakVoiceTest, PurgeDropsWhatIsQueued)
{
    realTime();
    // Speaks before the observer is set, so this opening text does not appear among the segments
    // counted below.
    openStream();
    const double before = heardMs();
    SegmentLog log;
    voice.setSegmentObserver(log.observer());
    ASSERT_TRUE(voice.speak(longText(), SpeakAsync));
    ASSERT_TRUE(voice.speak(u(u"不该听到。"), SpeakAsync));
    ASSERT_TRUE(waitUntil([&] { return heardMs() - before > 200; }, 5000));
    // A synchronous call: when it returns, the new sentence has been through the engine and the
    // log can be read at once.
    ASSERT_TRUE(voice.speak(u(u"现在说。"), SpeakPurgeBeforeSpeak));
    QStringList spoken;
    for (const EngineSegment &s : log.segments())
        spoken << s.text;
    // The long text as the engine is given it (with the word readings), then the new one: the
    // queued sentence between them never reaches the engine.
    ASSERT_EQ(spoken.size(), 2) << spoken.join(u'|').toStdString();
    EXPECT_TRUE(spoken[0].contains(u(u"公园散步"))) << spoken[0].toStdString();
    EXPECT_EQ(spoken[1], u(u"现在说。"));
    EXPECT_FALSE(spoken.join(QString()).contains(u(u"听到")));
    EXPECT_TRUE(voice.waitUntilDone(1000));
}

TEST_F(EspeakVoiceTest, RateAndVolumeShapeTheSound)
{
    // Speaks at the given rate and returns the added length in ms. It uses EXPECT because a fatal
    // ASSERT needs a function returning void. The rate stays set afterwards.
    const auto lengthAt = [&](int rate) {
        voice.setRate(rate);
        const double before = heardMs();
        EXPECT_TRUE(voice.speak(u(kTwoSentences), SpeakPurgeBeforeSpeak));
        return heardMs() - before;
    };
    const double normal = lengthAt(0);
    // The bounds are relative to the normal length: if that is 3000 ms, rate 10 must stay below
    // 1800 ms and rate -10 must exceed 4800 ms.
    EXPECT_LT(lengthAt(10), normal * 0.6);
    EXPECT_GT(lengthAt(-10), normal * 1.6);
    EXPECT_LT(lengthAt(15), lengthAt(10));
    voice.setRate(0);

    // Needs a stream that is already open, which the rate checks above have provided, because it
    // notes the sample count before speaking. Starting there keeps earlier, louder utterances out
    // of the peak.
    const auto peakAt = [&](int volume) {
        voice.setVolume(volume);
        const size_t from = audio.lastPcmLog()->sampleCount();
        EXPECT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
        const std::vector<qint16> s = audio.lastPcmLog()->samples();
        int peak = 0;
        for (size_t i = from; i < s.size(); ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        return peak;
    };
    const int loud = peakAt(100);
    EXPECT_GT(loud, 3000);
    EXPECT_LT(peakAt(50), loud * 0.7);
    EXPECT_EQ(peakAt(0), 0);
}

TEST_F(EspeakVoiceTest, EngineReceivesTheShownSegmentsInOrder)
{
    SegmentLog log;
    voice.setSegmentObserver(log.observer());
    const struct {
        const char *name;
        int voice; // -1: Mandarin (index 0)
        const char16_t *text;
    } cases[] = {
        {"mixed Chinese and English", 0, u"我用Windows系统，也用Linux。今天是2014-04-07。"},
        {"language element asks for English", 0, u"<LANG LANGID=\"409\">Good morning"},
        {"English voice reads signs as text", -2, u"a < b & c > d"},
    };
    const QList<VoiceInfo> voices = voice.voices();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A value of -2 means that the English voice is looked up, as its index depends on the
        // engine's list; other values are used as the index directly.
        voice.setVoice(c.voice == -2 ? indexOfLanguage(voices, "en-us") : c.voice);
        const QList<EngineSegment> shown = voice.engineSegments(u(c.text));
        // Without this, two empty lists would count as equal below.
        ASSERT_FALSE(shown.isEmpty());
        log.clear();
        ASSERT_TRUE(voice.speak(u(c.text), SpeakPurgeBeforeSpeak));
        // engineSegments shows in advance what speak will hand over. The two must agree in text,
        // language and order, or the preview would be misleading.
        EXPECT_EQ(log.segments(), shown);
    }

    // The loop ended with the English voice selected, and the segments depend on the voice, so
    // Mandarin is chosen again first.
    voice.setVoice(0);
    const QList<EngineSegment> mixed = voice.engineSegments(u(cases[0].text));
    QStringList languages;
    for (const EngineSegment &s : mixed)
        languages << s.language;
    EXPECT_TRUE(languages.contains(QStringLiteral("en-us")));
    EXPECT_EQ(languages.first(), QStringLiteral("cmn-latn-pinyin"));
    for (const EngineSegment &s : mixed)
        EXPECT_FALSE(s.text.contains(QLatin1String("2014"))); // normalised before the engine

    const QList<EngineSegment> element = voice.engineSegments(u(cases[1].text));
    // The element switches the language and leaves no segment or text of its own, even with a
    // Mandarin voice selected.
    ASSERT_EQ(element.size(), 1);
    EXPECT_EQ(element[0].language, QStringLiteral("en-us"));
    EXPECT_EQ(element[0].text, QStringLiteral("Good morning"));

    voice.setVoice(indexOfLanguage(voices, "en-us"));
    const QList<EngineSegment> signs = voice.engineSegments(u(cases[2].text));
    ASSERT_EQ(signs.size(), 1);
    EXPECT_EQ(signs[0].text, QStringLiteral("a < b & c > d"));
}

TEST_F(EspeakVoiceTest, LanguageElementIsNotSpoken)
{
    const double before = heardMs();
    ASSERT_TRUE(voice.speak(u(u"你好"), SpeakPurgeBeforeSpeak));
    const double plain = heardMs() - before;
    ASSERT_TRUE(voice.speak(u(u"<LANG LANGID=\"804\">你好"), SpeakPurgeBeforeSpeak));
    // The log's length is cumulative, so both the start and the first utterance are subtracted. If
    // 你好 alone takes 800 ms, the version with the element must take 720 to 880 ms; reading the tag
    // aloud would exceed that.
    const double withElement = heardMs() - before - plain;
    EXPECT_NEAR(withElement, plain, plain * 0.1);
}

TEST_F(EspeakVoiceTest, EmptyTextSpeaksNothing)
{
    // Having nothing to say counts as success, for an empty text as for one of spaces, and leaves
    // nothing pending.
    EXPECT_TRUE(voice.speak(QString(), SpeakAsync));
    EXPECT_TRUE(voice.speak(QStringLiteral("   "), SpeakPurgeBeforeSpeak));
    EXPECT_TRUE(voice.waitUntilDone(1000));
    EXPECT_EQ(heardMs(), 0);
}

// ---------------------------------------------------------------- failures of the output

TEST_F(EspeakVoiceTest, LostOutputFailsTheSpeechAndTheNextOneConnectsAnew)
{
    // The long text makes sure that the speech is still being written when the output fails; -1
    // further down turns the failure off again.
    audio.pcmOptions.failAfterWrites = 3;
    EXPECT_FALSE(voice.speak(longText(), SpeakPurgeBeforeSpeak));
    ASSERT_EQ(audio.pcmLogs.size(), 1);

    audio.pcmOptions.failAfterWrites = -1;
    EXPECT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
    EXPECT_EQ(audio.pcmLogs.size(), 2);
    EXPECT_TRUE(audio.pcmLogs[0]->destroyed());
    // heardMs looks at the newest stream, so what the lost one received before failing is not
    // counted here.
    EXPECT_GT(heardMs(), 600);
}

TEST_F(EspeakVoiceTest, NoOutputOrAStalledOneFailsWithoutHanging)
{
    audio.openPcmResult = false;
    EXPECT_FALSE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
    EXPECT_TRUE(voice.speak(u(kGreeting), SpeakAsync)); // queued; its failure has nobody to tell
    // True means that nothing is pending any more, not that the speech succeeded: the queued text
    // could not be played.
    EXPECT_TRUE(voice.waitUntilDone(5000));

    audio.openPcmResult = true;
    // Here the stream opens and accepts the sound, but waiting for it to be played fails.
    // Synchronous speech promises that it was heard, so it must report this as well.
    audio.pcmOptions.failDrain = true;
    EXPECT_FALSE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
}

// ---------------------------------------------------------------- file stream

namespace {

class FileStreamFormats : public EspeakVoiceTest, public ::testing::WithParamInterface<int> {
protected:
    // Exports the two sentences and returns the file's length in seconds, or -1 when the stream
    // cannot be opened or closed, which no length check accepts. The file is read after closing,
    // when its header and data are finished.
    double exportSeconds(int format, const QString &name)
    {
        const QString path = folder.file(name);
        if (!voice.openFileStream(path, format))
            return -1;
        voice.speak(u(kTwoSentences), SpeakAsync);
        voice.waitUntilDone(30000);
        if (!voice.closeFileStream())
            return -1;
        m_wav = readWav(path);
        return m_wav.seconds();
    }
    // Holds the latest successful export, so the checks after a second call see that file and not
    // the reference.
    WavInfo m_wav;
};

} // namespace

TEST_P(FileStreamFormats, WavHasTheFormatAndTheSpeechLength)
{
    const AudioFormat &format = *audioFormat(GetParam());
    // The engine's own rate and width are the reference the conversion must keep in length.
    const double reference = exportSeconds(18, QStringLiteral("reference.wav"));
    ASSERT_GT(reference, 1.0);

    const double seconds = exportSeconds(format.index, QStringLiteral("export.wav"));
    ASSERT_TRUE(m_wav.valid);
    EXPECT_EQ(m_wav.sampleRate, format.sampleRate);
    EXPECT_EQ(m_wav.bits, format.bitsPerSample);
    EXPECT_EQ(m_wav.channels, format.channels);
    // A RIFF size leaves out the first 8 bytes, the tag and the size field itself: a file of 1000
    // bytes must state 992.
    EXPECT_EQ(qint64(m_wav.riffSize), m_wav.fileSize - 8);
    // Identical synthesis differs by a few hundred samples, after a cut-off text by up to 80 ms.
    EXPECT_NEAR(seconds, reference, 0.1);
    EXPECT_GT(rmsOf(m_wav.firstChannel), 0.02); // speech, not silence
    EXPECT_TRUE(m_wav.channelsEqual);
    EXPECT_EQ(heardMs(), 0); // nothing went to the device meanwhile
}

INSTANTIATE_TEST_SUITE_P(SomeOfTheFormats, FileStreamFormats, ::testing::Values(0, 7, 19, 24, 29, 35),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // GoogleTest accepts letters, digits and underscores in these names
                             // and needs them to be unique, so the format names used here must
                             // meet that.
                             return std::string(audioFormat(info.param)->name);
                         });

TEST_F(EspeakVoiceTest, DefaultExportFormatIs32kHz8BitMono)
{
    const QString path = folder.file(QStringLiteral("default.wav"));
    ASSERT_TRUE(voice.openFileStream(path, kDefaultAudioFormatIndex));
    ASSERT_TRUE(voice.speak(u(u"<LANG LANGID=\"804\">你好"), SpeakAsync));
    ASSERT_TRUE(voice.waitUntilDone(10000));
    ASSERT_TRUE(voice.closeFileStream());
    const WavInfo wav = readWav(path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, 32000);
    EXPECT_EQ(wav.bits, 8);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_GT(wav.seconds(), 0.3);
}

TEST_F(EspeakVoiceTest, FileStreamRefusesBadIndexAndUnwritablePath)
{
    EXPECT_FALSE(voice.openFileStream(folder.file(QStringLiteral("a.wav")), -1));
    // The count is the first invalid index, so this and the -1 above test both ends of the range.
    EXPECT_FALSE(voice.openFileStream(folder.file(QStringLiteral("a.wav")), kAudioFormatCount));
    // A missing folder is not created, and the next line tries a path that is itself a folder.
    // Both must be refused when opening, before any speech is lost.
    EXPECT_FALSE(voice.openFileStream(folder.file(QStringLiteral("missing/a.wav")), 24));
    EXPECT_FALSE(voice.openFileStream(folder.path(), 24));
    EXPECT_FALSE(voice.closeFileStream()); // nothing is open

    // Speech still goes to the device.
    ASSERT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
    EXPECT_GT(heardMs(), 600);
}

TEST_F(EspeakVoiceTest, ClosingOrReconnectingSendsSpeechToTheDeviceAgain)
{
    const QString path = folder.file(QStringLiteral("x.wav"));
    ASSERT_TRUE(voice.openFileStream(path, 24));
    ASSERT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak)); // into the file, at file speed
    EXPECT_EQ(heardMs(), 0);
    voice.reconnect(); // closes the file stream
    // False because the reconnect has already closed the stream; the file must nevertheless be
    // complete, as its length shows.
    EXPECT_FALSE(voice.closeFileStream());
    EXPECT_GT(readWav(path).seconds(), 0.6);

    ASSERT_TRUE(voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak));
    EXPECT_GT(heardMs(), 600);
}

// ---------------------------------------------------------------- threads

TEST_F(EspeakVoiceTest, ReadingThreadAndUserInterfaceThreadTogether)
{
    realTime();
    // Overrides the 100 ms that realTime has just set, so it has to follow that call.
    audio.pcmOptions.bufferMs = 0;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // Reads six texts synchronously while the loop below changes settings and interrupts. A text
    // that is cut short still returns true, so a counted failure is a real one.
    std::thread reading([&] {
        for (int i = 0; i < 6; ++i) {
            if (!voice.speak(u(u"第一段，第二段。"), SpeakPurgeBeforeSpeak))
                ++failures;
        }
        done = true;
    });
    const int voiceCount = int(voice.voices().size());
    for (int i = 0; !done; ++i) {
        // Runs through -10 to 10: i = 0 gives -10, i = 20 gives 10 and i = 21 starts again. The
        // volume runs through 0 to 100 likewise. A reconnect resets both, and the next pass sets
        // them anew.
        voice.setRate(i % 21 - 10);
        voice.setVolume(i % 101);
        voice.setVoice(i % 2);
        if (i % 7 == 0)
            voice.speak(u(u"插一句"), SpeakAsync);
        if (i % 23 == 0)
            voice.reconnect();
        EXPECT_LT(voice.voiceIndex(), voiceCount);
        // Sets the pace: a sentence is inserted about every 105 ms and a reconnect comes about
        // every 345 ms, so both fall at varying points of the reading.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // The thread uses this test's locals and must be joined before they go; destroying a joinable
    // std::thread ends the program.
    reading.join();
    EXPECT_EQ(failures, 0);
    // An inserted sentence may still be pending, so it is cut before checking that the voice comes
    // to rest.
    voice.reconnect();
    EXPECT_TRUE(voice.waitUntilDone(3000));
}

TEST_F(EspeakVoiceTest, TwoVoiceObjectsShareTheEngineSafely)
{
    // A separate library gives the second voice its own stream log, so each voice's sound can be
    // measured by itself.
    FakeAudioLibrary otherAudio;
    otherAudio.init(-1, 44100);
    EspeakVoice other(otherAudio);
    auto first = std::async(std::launch::async, [&] { return voice.speak(u(kGreeting), SpeakPurgeBeforeSpeak); });
    auto second = std::async(std::launch::async, [&] { return other.speak(u(kGreeting), SpeakPurgeBeforeSpeak); });
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_GT(heardMs(), 600);
    ASSERT_NE(otherAudio.lastPcmLog(), nullptr);
    // The same text must come out at about the same length on both sides; samples lost or
    // delivered to the other voice would show as a difference.
    EXPECT_NEAR(otherAudio.lastPcmLog()->durationMs(), heardMs(), 100);
}
