// Random mixed texts through the whole plan of a Mandarin voice: nothing is lost, pinyin stands
// only for Chinese characters, and every Latin word still goes to the English voice.
#include "ReadingsFixture.h"

#include "reading/speech/SpeechPlan.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

using namespace velmora;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// The tests choose a voice by its position here, so the order matters: 0 is the voice that takes
// pinyin, 3 the one with the same language number, 0x804, that must get characters. 0xC04 is what
// the LANGID="C04" element finds.
QList<VoiceInfo> voices()
{
    return {{QStringLiteral("Mandarin"), QStringLiteral("m"), QStringLiteral("sit/cmn-Latn-pinyin"),
             QStringLiteral("cmn-latn-pinyin"), 0x804},
            {QStringLiteral("English"), QStringLiteral("e"), QStringLiteral("gmw/en-US"), QStringLiteral("en-us"), 0x409},
            {QStringLiteral("Cantonese"), QStringLiteral("c"), QStringLiteral("sit/yue"), QStringLiteral("yue"), 0xC04},
            {QStringLiteral("Mandarin, Latin as English"), QStringLiteral("p"), QStringLiteral("sit/cmn"), QStringLiteral("cmn"),
             0x804}};
}

QString randomText(QRandomGenerator &random)
{
    static const QStringList pieces = {
        u(u"银行"), u(u"一"), u(u"不"), u(u"重庆"), u(u"长大"), u(u"一个"), u(u"不对"), u(u"第一"), u(u"音乐"),
        u(u"睡觉"), u(u"便宜"), u(u"了解"), u(u"会计"), u(u"行"), u(u"人"), u(u"统一"), u(u"的"), u(u"。"),
        u(u"，"), u(u" "), u(u"Apple"), u(u"iPhone"), u(u"OK"), u(u"hello world"), u(u"3"), u(u"2024年"),
        u(u"5.5"), u(u"%"), u(u"¥100"), u(u"10:30"), u(u"é"), u(u"\U00020000"), u(u"\n"), u(u"中国"), u(u"好"),
        u(u"yi2"), u(u"ABC"), u(u"一二三"), u(u"！"), u(u"\t")};
    QString text;
    // The upper bound is exclusive, so a text has 1 to 11 pieces. They are joined without
    // separators, which lets words and numbers form across the borders.
    const int count = random.bounded(1, 12);
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(int(pieces.size()))];
    return text;
}

} // namespace

// The expected text is rebuilt from spokenSyllables and the segment as it was before, then
// compared with what applyMandarinReadings wrote, so the two must agree on every position,
// syllable and blank.
TEST(MandarinMixedText, TwoThousandRandomTextsLoseNothing)
{
    const auto reader = test::deliveredReader();
    const QRegularExpression syllable(QStringLiteral("^[a-z]+[1-5]$"));
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]+"));
    // The fixed seed gives the same texts on every run. Adding or moving a piece changes them all.
    QRandomGenerator random(20240613);
    for (int n = 0; n < 2000; ++n) {
        const QString text = randomText(random);
        SCOPED_TRACE(text.toStdString());
        const QList<SpeechSegment> before = prepareSpeechText(text, ChineseVariant::Mandarin);
        QList<SpeechSegment> after = before;
        applyMandarinReadings(after, *reader);
        // Has to stop the test on failure, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i].language == SpeechSegment::Language::English) {
                EXPECT_EQ(after[i], before[i]);
                continue;
            }
            // Put each syllable back in its character's place: the segment must come back whole.
            const QString &source = before[i].text;
            QString rebuilt;
            // previous starts at -2, not -1: with -1 a syllable at position 0 would count as
            // following another one and the rebuilt text would begin with a blank.
            qsizetype pos = 0, previous = -2;
            for (const readings::SpokenSyllable &s : reader->spokenSyllables(source)) {
                ASSERT_TRUE(readings::isHan(source[s.position].unicode()));
                const QString pinyin = QString::fromLatin1(s.pinyin.data(), qsizetype(s.pinyin.size()));
                ASSERT_TRUE(syllable.match(pinyin).hasMatch()) << pinyin.toStdString();
                // A blank separates two syllables only when their characters are adjacent. In
                // 我去银行取钱, syllables at 2 and 3 give 我去 and yin2, then a blank and hang2, and the
                // rest follows after the loop: 我去yin2 hang2取钱.
                rebuilt += source.mid(pos, s.position - pos) + (s.position == previous + 1 ? QStringLiteral(" ") : QString())
                    + pinyin;
                pos = s.position + 1;
                previous = s.position;
            }
            rebuilt += source.mid(pos);
            EXPECT_EQ(after[i].text, rebuilt);
        }
        // Every Latin word of the text is spoken by the English voice, unchanged.
        QString english;
        // The plan is made from the raw text, so this covers the whole path and not just the two
        // steps above. The blank added after each segment keeps words of different segments from
        // running together.
        for (const EngineSegment &e : planEngineSegments(text, voices(), 0, reader.get())) {
            if (e.language == QLatin1String("en-us"))
                english += e.text + u' ';
        }
        // This relies on the Latin pieces not being units or currency codes. A piece such as km
        // after 3 would be read in Chinese, and the word would be missing here.
        for (auto it = latinWord.globalMatch(text); it.hasNext();) {
            const QString word = it.next().captured();
            EXPECT_TRUE(english.contains(word)) << word.toStdString();
        }
    }
}

TEST(MandarinMixedText, OnlyTheMandarinVoiceGetsPinyin)
{
    const auto reader = test::deliveredReader();
    const QString text = u(u"我去银行取钱, OK?");
    const QList<EngineSegment> mandarin = planEngineSegments(text, voices(), 0, reader.get());
    // The comma and the blank after it belong to the Chinese segment, so the English one holds
    // just the closing words. In the first, 银行 is written as pinyin and the other characters stay.
    ASSERT_EQ(mandarin.size(), 2);
    EXPECT_EQ(mandarin[0].text, u(u"我去yin2 hang2取钱, "));
    EXPECT_EQ(mandarin[1], (EngineSegment{QStringLiteral("en-us"), QStringLiteral("gmw/en-US"), QStringLiteral("OK?")}));
    // The language element may choose the Cantonese voice: its text stays characters.
    const QList<EngineSegment> cantonese =
        planEngineSegments(QStringLiteral("<LANG LANGID=\"C04\">") + text, voices(), 0, reader.get());
    ASSERT_FALSE(cantonese.isEmpty());
    // Voice 0 was passed, so the element overrides the chosen voice. The reader was passed as
    // well, and must have no effect on Cantonese text.
    EXPECT_EQ(cantonese[0].language, QStringLiteral("yue"));
    EXPECT_TRUE(cantonese[0].text.startsWith(u(u"我去银行取钱"))) << cantonese[0].text.toStdString();
    // A Mandarin voice that would read pinyin as English words gets the characters.
    EXPECT_EQ(planEngineSegments(text, voices(), 3, reader.get()).value(0).text, u(u"我去银行取钱, "));
}
