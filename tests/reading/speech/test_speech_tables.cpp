// The speech layer's pure parts: the export formats, the rate curve, language ids, the language
// element, the voice order and the binding of normalised pieces to engine voices.
#include "reading/speech/AudioFormats.h"
#include "reading/speech/SpeechPlan.h"
#include "reading/speech/VoiceCatalog.h"
#include "reading/speech/VoiceTables.h"

#include <gtest/gtest.h>

#include <QSet>

#include <limits>

using namespace velmora;

namespace {

// Checks the parts of the speech layer that need neither engine nor sound device, mostly by tables
// of inputs and expected results. The voice tests feed the made-up engineList() through
// arrangeVoices(), and the plan tests use the arranged list in turn, where voices are named by
// position. Changing an entry or its place in engineList() therefore shifts the indices expected
// further down. Whether an mbrola voice is installed is passed in as a function, which keeps the
// results independent of the machine.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

// ---------------------------------------------------------------- formats

TEST(AudioFormats, IndexDecidesRateBitsAndChannels)
{
    // Fatal, because the loop below finds the expected rate by dividing the index and would read
    // past the nine rates if the table were longer.
    ASSERT_EQ(audioFormats().size(), size_t(kAudioFormatCount));
    // Nine rates, each in the order 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo.
    const int rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    QSet<QString> names;
    for (const AudioFormat &f : audioFormats()) {
        SCOPED_TRACE(f.index);
        // Index 24, for example, gives 24 / 4 = 6, the seventh rate of 32000, and 24 % 4 = 0,
        // which is 8-bit mono.
        EXPECT_EQ(f.sampleRate, rates[f.index / 4]);
        EXPECT_EQ(f.bitsPerSample, (f.index % 4) < 2 ? 8 : 16);
        EXPECT_EQ(f.channels, f.index % 2 ? 2 : 1);
        // Compares addresses: the lookup returns the table's own entry and not a copy, so the
        // pointer can be kept.
        EXPECT_EQ(audioFormat(f.index), &f);
        EXPECT_EQ(audioFormatIndex(QLatin1String(f.name)), f.index);
        names.insert(QLatin1String(f.name));
    }
    // Names must be unique, or looking up an index by name could not lead back to each format.
    EXPECT_EQ(names.size(), kAudioFormatCount);

    const AudioFormat *standard = audioFormat(kDefaultAudioFormatIndex);
    ASSERT_NE(standard, nullptr);
    EXPECT_STREQ(standard->name, "SAFT32kHz8BitMono");
    EXPECT_EQ(standard->sampleRate, 32000);
    EXPECT_EQ(standard->bitsPerSample, 8);
    EXPECT_EQ(standard->channels, 1);
    // 32000 samples of one byte in one channel.
    EXPECT_EQ(standard->bytesPerSecond(), 32000);

    EXPECT_EQ(audioFormat(-1), nullptr);
    EXPECT_EQ(audioFormat(kAudioFormatCount), nullptr);
    // The whole name has to match; a known name with something appended is unknown, and unknown
    // names give -1.
    EXPECT_EQ(audioFormatIndex(QStringLiteral("SAFT32kHz8BitMonoX")), -1);
}

// The labels are compared to the letter because their blanks follow no rule that the other fields
// could supply: three before Mono at index 24, one at 26, two at 34. Building them from rate, bits
// and channels would lose that.
TEST(AudioFormats, LabelsKeepTheirUnevenBlanks)
{
    const struct {
        int index;
        const char *label;
    } cases[] = {
        {0, "8kHz 8Bit Mono"},      {5, "11kHz 8Bit   Stereo"}, {4, "11kHz 8Bit Mono"},
        {24, "32kHz 8Bit   Mono"},  {26, "32kHz 16Bit Mono"},   {34, "48kHz 16Bit  Mono"},
        {35, "48kHz 16Bit  Stereo"}, {19, "22kHz 16Bit Stereo"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(audioFormat(c.index)->label, c.label) << c.index;
}

// ---------------------------------------------------------------- rate

TEST(VoiceTables, RateFollowsTheCurveAndItsLimits)
{
    // The values fit a curve of constant ratio on either side of 175: 175 × (450/175)^(rate/10)
    // upwards and 175 × (80/175)^(-rate/10) downwards. Rate 5 gives 281 and rate -5 gives 118.
    // Beyond the usual ten steps it runs on until a limit: rate 19 would be about 1053 and is held
    // at 1000, while -11 would be about 74 and is held at 80. The extremes of int must end at the
    // limits too.
    const struct {
        int rate;
        int wpm;
    } cases[] = {
        {-1000, 80}, {-11, 80}, {-10, 80}, {-5, 118}, {-1, 162}, {0, 175}, {1, 192},
        {5, 281},    {10, 450}, {11, 495}, {15, 722}, {17, 872}, {18, 958}, {19, 1000}, {100, 1000},
        {std::numeric_limits<int>::max(), 1000}, {std::numeric_limits<int>::min(), 80},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wordsPerMinuteForRate(c.rate), c.wpm) << "rate " << c.rate;
}

TEST(VoiceTables, RateNeverSlowsDownAsItRises)
{
    // Equality is allowed because neighbouring rates beyond either limit share the same speed. The
    // range from -20 to 30 covers both flat ends and the curve between them.
    for (int r = -20; r < 30; ++r)
        EXPECT_LE(wordsPerMinuteForRate(r), wordsPerMinuteForRate(r + 1)) << r;
}

// ---------------------------------------------------------------- languages

TEST(VoiceTables, LanguageIdsAndChineseVariants)
{
    // Tags match regardless of case, and a longer tag without an entry of its own uses the nearest
    // shorter one, as en-gb-scotland uses en-gb. An unknown or empty tag gives id 0. The variant
    // is separate from the id: cmn-tw has its own id but is still Mandarin.
    const struct {
        const char *language;
        int id;
        ChineseVariant variant;
    } cases[] = {
        {"cmn-latn-pinyin", 0x804, ChineseVariant::Mandarin},
        {"cmn", 0x804, ChineseVariant::Mandarin},
        {"yue", 0xC04, ChineseVariant::Cantonese},
        {"zh-yue", 0xC04, ChineseVariant::Cantonese},
        {"cmn-tw", 0x404, ChineseVariant::Mandarin},
        {"en-us", 0x409, ChineseVariant::None},
        {"en-gb", 0x809, ChineseVariant::None},
        {"en-gb-scotland", 0x809, ChineseVariant::None}, // falls back along the tag
        {"en-us-nyc", 0x409, ChineseVariant::None},
        {"EN-US", 0x409, ChineseVariant::None},
        {"fr-fr", 0x40C, ChineseVariant::None},
        {"hak", 0, ChineseVariant::None},
        {"qya", 0, ChineseVariant::None},
        {"", 0, ChineseVariant::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(languageIdForLanguage(QLatin1String(c.language)), c.id);
        EXPECT_EQ(chineseVariantForLanguage(QLatin1String(c.language)), c.variant);
    }
}

// The prefix is reported in three parts: whether an element was there, the id it asked for, and
// the text left to speak. An element with an unreadable id is still present and still removed,
// with id 0, so that its markup is not read aloud.
TEST(SpeechPlan, LanguageElementIsTakenOffTheText)
{
    // Ids are hexadecimal, and of several separated by semicolons the first counts. Blanks before
    // the element, lower case, single quotes and a closing tag are accepted. Without a leading
    // element the text comes back unchanged, including signs that merely look like markup.
    const struct {
        const char16_t *text;
        bool present;
        int id;
        const char16_t *rest;
    } cases[] = {
        {u"<LANG LANGID=\"804\">你好", true, 0x804, u"你好"},
        {u"<LANG LANGID=\"C04\">你好", true, 0xC04, u"你好"},
        {u"  <lang langid='409'>hello", true, 0x409, u"hello"},
        {u"<LANG LANGID = \"804\" >你好</LANG>", true, 0x804, u"你好"},
        {u"<LANG LANGID=\"804;409\">你好", true, 0x804, u"你好"},
        {u"<LANG LANGID=\"\">你好", true, 0, u"你好"},         // an id the voice could not tell
        {u"<LANG LANGID=\"xyz\">你好", true, 0, u"你好"},
        {u"你好<LANG LANGID=\"804\">", false, 0, u"你好<LANG LANGID=\"804\">"}, // only a leading one
        {u"<LANGUAGE>你好", false, 0, u"<LANGUAGE>你好"},
        {u"a < b & c", false, 0, u"a < b & c"},
        {u"", false, 0, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(u(c.text).toStdString());
        const LanguagePrefix p = splitLanguagePrefix(u(c.text));
        EXPECT_EQ(p.present, c.present);
        EXPECT_EQ(p.languageId, c.id);
        EXPECT_EQ(p.rest, u(c.rest));
    }
}

// ---------------------------------------------------------------- voices

namespace {

// Made up to hold the awkward cases: a plain Mandarin voice beside the pinyin one, a name with
// underscores, two mbrola voices, and two voices sharing the language yue. The Chinese voices
// stand in the middle so that moving them to the front shows.
QList<EngineVoiceEntry> engineList()
{
    return {
        {QStringLiteral("Afrikaans"), QStringLiteral("gmw/af"), QStringLiteral("af")},
        {QStringLiteral("Chinese (Mandarin, latin as English)"), QStringLiteral("sit/cmn"), QStringLiteral("cmn")},
        {QStringLiteral("Chinese_(Mandarin,_latin_as_Pinyin)"), QStringLiteral("sit/cmn-Latn-pinyin"),
         QStringLiteral("cmn-latn-pinyin")},
        {QStringLiteral("English (America)"), QStringLiteral("gmw/en-US"), QStringLiteral("en-us")},
        {QStringLiteral("chinese-mb-cn1"), QStringLiteral("mb/mb-cn1"), QStringLiteral("zh")},
        {QStringLiteral("german-mb-de2"), QStringLiteral("mb/mb-de2"), QStringLiteral("de")},
        {QStringLiteral("Chinese (Cantonese)"), QStringLiteral("sit/yue"), QStringLiteral("yue")},
        {QStringLiteral("Chinese (Cantonese, latin as Jyutping)"), QStringLiteral("sit/yue-Latn-jyutping"),
         QStringLiteral("yue")},
    };
}

// Reduces a list to its identifiers in the same order, so that one comparison covers both
// selection and order.
QStringList identifiers(const QList<VoiceInfo> &voices)
{
    QStringList ids;
    for (const VoiceInfo &v : voices)
        ids << v.identifier;
    return ids;
}

} // namespace

TEST(VoiceCatalog, ChineseFirstPlainMandarinAndMissingMbrolaLeftOut)
{
    // Claims that only the German mbrola voice has its database, so the other one has to
    // disappear.
    const auto installed = [](const QString &id) { return id == QLatin1String("mb/mb-de2"); };
    const QList<VoiceInfo> voices = arrangeVoices(engineList(), installed);
    // Of eight entries six remain: plain Mandarin and the mbrola voice without a database are
    // gone. Pinyin Mandarin and the first Cantonese voice move to the front; the rest keep the
    // engine's order, including the second Cantonese voice at the end.
    EXPECT_EQ(identifiers(voices),
              (QStringList{QStringLiteral("sit/cmn-Latn-pinyin"), QStringLiteral("sit/yue"), QStringLiteral("gmw/af"), QStringLiteral("gmw/en-US"), QStringLiteral("mb/mb-de2"),
                           QStringLiteral("sit/yue-Latn-jyutping")}));
    ASSERT_GE(voices.size(), 2);
    EXPECT_EQ(voices[0].description, QStringLiteral("Chinese (Mandarin, latin as Pinyin)"));
    // The name keeps the engine's spelling with its underscores; only the description is tidied.
    EXPECT_EQ(voices[0].name, QStringLiteral("Chinese_(Mandarin,_latin_as_Pinyin)"));
    EXPECT_EQ(voices[0].language, QStringLiteral("cmn-latn-pinyin"));
    EXPECT_EQ(voices[0].languageId, 0x804);
    EXPECT_EQ(voices[1].description, QStringLiteral("Chinese (Cantonese)"));
    EXPECT_EQ(voices[1].languageId, 0xC04);
    EXPECT_EQ(voices[3].languageId, 0x409);

    // No predicate: no mbrola voice at all.
    EXPECT_FALSE(identifiers(arrangeVoices(engineList(), {})).join(QLatin1Char(' ')).contains(QLatin1String("mb/")));
}

TEST(VoiceCatalog, WithoutChineseVoicesTheEngineOrderStays)
{
    const QList<EngineVoiceEntry> list{
        {QStringLiteral("German"), QStringLiteral("gmw/de"), QStringLiteral("de")},
        {QStringLiteral("English (America)"), QStringLiteral("gmw/en-US"), QStringLiteral("en-us")},
    };
    EXPECT_EQ(identifiers(arrangeVoices(list, {})), (QStringList{QStringLiteral("gmw/de"), QStringLiteral("gmw/en-US")}));
    // An empty list is valid input and gives an empty result.
    EXPECT_TRUE(arrangeVoices({}, {}).isEmpty());
}

TEST(VoiceCatalog, MbrolaVoiceNeedsItsDatabase)
{
    // Whatever this machine has installed, a voice file that does not exist is never installed.
    EXPECT_FALSE(mbrolaVoiceInstalled(QStringLiteral("mb/no-such-voice"), QStringLiteral("/nonexistent")));
}

// ---------------------------------------------------------------- plan

TEST(SpeechPlan, LanguageIdPicksTheVoice)
{
    // Arranged without a predicate, so both mbrola voices are missing and the positions differ
    // from those in the catalog test above.
    const QList<VoiceInfo> voices = arrangeVoices(engineList(), {});
    // 0 cmn-latn-pinyin (804), 1 yue (C04), 2 af, 3 en-us (409), 4 yue jyutping (C04)
    const struct {
        int current;
        int id;
        int expected;
    } cases[] = {
        {2, 0x804, 0}, {2, 0xC04, 1}, {0, 0xC04, 1}, {4, 0xC04, 4}, // the current one when it fits
        {0, 0x409, 3}, {2, 0x809, 3},                                 // British asks, American speaks
        {2, 0x404, 0},                                                // Taiwan: the first Chinese voice
        {1, 0x404, 1},                                                // ... or the Chinese voice in use
        {3, 0x0, 3},   {3, 0x416, 3},                                 // none or unknown: unchanged
        {-1, 0x0, 0},  {99, 0x409, 3},
    };
    // A current voice that already has the wanted id stays, as index 4 does for 0xC04 although
    // index 1 comes first. Otherwise a match is searched, then a voice of a related language. With
    // nothing to go by the current index stays, but an index outside the list is not passed on: -1
    // with id 0 becomes 0.
    for (const auto &c : cases)
        EXPECT_EQ(voiceForLanguageId(voices, c.current, c.id), c.expected) << c.current << " " << c.id;
    // With no voices there is no valid index to return, so the caller must expect -1.
    EXPECT_EQ(voiceForLanguageId({}, 0, 0x804), -1);
}

TEST(SpeechPlan, EnglishPiecesGoToTheEnglishVoiceInOrder)
{
    VoiceInfo mandarin;
    mandarin.language = QStringLiteral("cmn-latn-pinyin");
    mandarin.identifier = QStringLiteral("sit/cmn-Latn-pinyin");
    VoiceInfo english;
    english.language = QStringLiteral("en-us");
    english.identifier = QStringLiteral("gmw/en-US");
    using L = SpeechSegment::Language;
    // The last piece is built with an explicit length of 3, because otherwise the conversion would
    // itself stop at the NUL and the case would test nothing.
    const QList<SpeechSegment> pieces{
        {L::Voice, u(u"我用")},
        {L::English, QStringLiteral("Windows 11")},
        {L::Voice, QStringLiteral("  ")}, // nothing to say: dropped
        {L::English, QStringLiteral("and")},
        {L::Voice, u(u"系统")},
        {L::Voice, QString::fromUtf16(u"一\0二", 3)}, // a NUL would end the engine's text early
    };
    const QString cmn = mandarin.language, cmnId = mandarin.identifier;
    const QString en = english.language, enId = english.identifier;
    // Five segments from six pieces. The two English pieces become neighbours once the blank one
    // between them is dropped, yet they are not joined, and the NUL turns into a blank.
    const QList<EngineSegment> expected{
        {cmn, cmnId, u(u"我用")},  {en, enId, QStringLiteral("Windows 11")}, {en, enId, QStringLiteral("and")},
        {cmn, cmnId, u(u"系统")}, {cmn, cmnId, u(u"一 二")},
    };
    EXPECT_EQ(toEngineSegments(pieces, mandarin, english), expected);
}

TEST(SpeechPlan, WholePlanObeysTheLanguageElement)
{
    const QList<VoiceInfo> voices = arrangeVoices(engineList(), {});
    // Current voice: Afrikaans. The element asks for Mandarin, so the Chinese normaliser runs and
    // the Latin word goes to the English voice.
    const QList<EngineSegment> plan = planEngineSegments(u(u"<LANG LANGID=\"804\">我有3个apple"), voices, 2);
    // The normaliser has written the digit 3 as a Chinese numeral, and the text is split where the
    // Latin word begins.
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(plan[0].identifier, QStringLiteral("sit/cmn-Latn-pinyin"));
    EXPECT_EQ(plan[0].text, u(u"我有三个"));
    EXPECT_EQ(plan[1].identifier, QStringLiteral("gmw/en-US"));
    EXPECT_EQ(plan[1].text, QStringLiteral("apple"));

    // No element: Afrikaans speaks everything as written, in one piece.
    const QList<EngineSegment> plain = planEngineSegments(u(u"我有3个apple"), voices, 2);
    // Index 2 is the Afrikaans voice. It gets neither normalising nor splitting, so the digit and
    // the Latin word stay in place.
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].identifier, QStringLiteral("gmw/af"));
    EXPECT_EQ(plain[0].text, u(u"我有3个apple"));

    // An element followed only by blanks leaves nothing to say, and the plan is empty instead of
    // holding a blank segment.
    EXPECT_TRUE(planEngineSegments(QStringLiteral("<LANG LANGID=\"804\">  "), voices, 0).isEmpty());
}
