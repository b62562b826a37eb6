/*
 * Runs texts through prepareSpeechText and compares the segments it returns, language and text
 * together, with lists written by hand or with what normalizeChinese gives for the same text. V
 * and E build the expected segments, while describe and joined turn a result into a failure
 * message or back into one string. The table fixes where a Latin run starts and ends, and two
 * short tests change the variant. The last test checks rules that hold for long mixed texts
 * instead of their exact output.
 */
#include "reading/normalize/SpeechText.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

using Language = SpeechSegment::Language;

SpeechSegment V(const char16_t *s) { return {Language::Voice, QString::fromUtf16(s)}; }
SpeechSegment E(const char16_t *s) { return {Language::English, QString::fromUtf16(s)}; }

std::string describe(const QList<SpeechSegment> &segments)
{
    QString out;
    // The brackets show blanks at a segment's edges, which is where many of these cases differ:
    // "V[我喜欢 ] E[Apple] V[ 手机] ".
    for (const SpeechSegment &s : segments)
        out += QString::fromUtf16(s.language == Language::English ? u"E[" : u"V[") + s.text + QStringLiteral("] ");
    return out.toStdString();
}

QString joined(const QList<SpeechSegment> &segments)
{
    QString out;
    for (const SpeechSegment &s : segments)
        out += s.text;
    return out;
}

} // namespace

TEST(SpeechSegments, LatinWordsGoToTheEnglishVoice)
{
    const struct {
        const char16_t *input;
        QList<SpeechSegment> expected;
    } cases[] = {
        {u"今天天气很好", {V(u"今天天气很好")}},
        {u"Hello", {E(u"Hello")}},
        {u"我喜欢Apple手机", {V(u"我喜欢"), E(u"Apple"), V(u"手机")}},
        {u"我喜欢 Apple 手机", {V(u"我喜欢 "), E(u"Apple"), V(u" 手机")}},
        // Blanks, apostrophes, hyphens and other marks between Latin words keep one segment.
        {u"请说 don't stop 吧", {V(u"请说 "), E(u"don't stop"), V(u" 吧")}},
        {u"rock 'n' roll", {E(u"rock 'n' roll")}},
        {u"e-mail地址", {E(u"e-mail"), V(u"地址")}},
        {u"AT&T公司", {E(u"AT&T"), V(u"公司")}},
        // Marks that close an English sentence go with it; the blank after stays Chinese.
        {u"Hello, world. 你好", {E(u"Hello, world."), V(u" 你好")}},
        {u"你说OK?好", {V(u"你说"), E(u"OK?"), V(u"好")}},
        {u"我喜欢Apple。", {V(u"我喜欢"), E(u"Apple。")}},
        {u"“Hi”", {E(u"“Hi”")}},
        // Digits are read in Chinese, so they split English words apart.
        {u"iPhone 15 Pro", {E(u"iPhone"), V(u" 十五 "), E(u"Pro")}},
        {u"MP3播放器", {E(u"MP"), V(u"三播放器")}},
        {u"5G网络", {V(u"五"), E(u"G"), V(u"网络")}},
        {u"5km", {V(u"五公里")}},
        {u"café和crème", {E(u"café"), V(u"和"), E(u"crème")}},
        // Letters outside the Latin script stay with the voice.
        {u"Ωmega", {V(u"Ω"), E(u"mega")}},
        {u"ＡＢＣ", {V(u"ＡＢＣ")}},
        {u"", {V(u"")}},
        {u"。。", {V(u"。。")}},
    };
    // Expected texts are normalised ones. In 5km the letters are read as a unit before the split,
    // so no English segment remains, while the G of 5G is not a unit and stays English.
    for (const auto &c : cases) {
        const QList<SpeechSegment> got = prepareSpeechText(QString::fromUtf16(c.input), ChineseVariant::Mandarin);
        EXPECT_EQ(got, c.expected) << QString::fromUtf16(c.input).toStdString() << " gave " << describe(got);
    }
}

TEST(SpeechSegments, CantoneseSplitsTheSameWay)
{
    // The number becomes traditional characters, 10000 to 一萬, and joins the Chinese around it in
    // one segment.
    EXPECT_EQ(prepareSpeechText(QStringLiteral("我用Google搜索10000次"), ChineseVariant::Cantonese),
              (QList<SpeechSegment>{V(u"我用"), E(u"Google"), V(u"搜索一萬次")}));
}

TEST(SpeechSegments, OtherVoicesGetOneUnchangedSegment)
{
    // The date must keep its digits and Hello must not be split off. The null string checks that
    // empty input still gives one segment rather than an empty list.
    for (const QString &text : {QStringLiteral("Hello 2014-04-07 你好"), QString()}) {
        EXPECT_EQ(prepareSpeechText(text, ChineseVariant::None), (QList<SpeechSegment>{{Language::Voice, text}}));
    }
}

// No text is lost or doubled, languages alternate, and no English segment carries a digit or a
// Chinese character.
TEST(SpeechSegments, SegmentsRebuildTheNormalisedText)
{
    const char16_t *texts[] = {
        u"现在是北京时间08:00正，Good morning!  今天是2014-04-07。",
        u"  leading blanks and trailing marks...  ",
        u"混合 mixed\ttext\nwith 换行 and-hyphens' 'quotes' 𠀀 emoji😀 end",
        u"C++和C#, Qt 6.4, PulseAudio 16.1; ¥5 or $5?",
        u"a1b2c3 x-1 y−2 50%off",
    };
    for (const char16_t *t : texts) {
        const QString text = QString::fromUtf16(t);
        const QList<SpeechSegment> segments = prepareSpeechText(text, ChineseVariant::Mandarin);
        EXPECT_EQ(joined(segments), normalizeChinese(text, ChineseVariant::Mandarin)) << describe(segments);
        for (qsizetype i = 0; i < segments.size(); ++i) {
            // This holds because none of the texts above is empty; an empty input does give one
            // empty segment.
            EXPECT_FALSE(segments[i].text.isEmpty()) << describe(segments);
            if (i > 0) {
                // Two neighbours of the same language would mean that one run was cut in two.
                EXPECT_NE(segments[i].language, segments[i - 1].language) << describe(segments);
            }
            if (segments[i].language != Language::English)
                continue;
            for (QChar c : segments[i].text) {
                EXPECT_FALSE(c.isDigit()) << describe(segments);
                EXPECT_FALSE(c.script() == QChar::Script_Han) << describe(segments);
            }
        }
    }
}
