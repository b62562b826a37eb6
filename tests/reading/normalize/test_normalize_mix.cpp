// Random mixes of digits, separators, signs, units, keywords, Chinese and Latin text: whatever
// the rules make of them, the engine is given no digit and no sign that stood between numbers,
// nothing that no rule reads is lost, and the segments rebuild the normalised text.

#include "reading/normalize/SpeechText.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Pieces rather than single characters, so that the rules' shapes (dates, times, codes, units)
// come up often and meet each other in every order.
const QStringList kPieces = [] {
    QStringList p;
    for (const char16_t *s :
         {u"0", u"1", u"2", u"5", u"7", u"9", u"00", u"12", u"2024", u"13800138000", u"100000000", u"０",
          u"５", u".", u":", u"-", u"/", u",", u"%", u"+", u"=", u"×", u"÷", u"±", u"≤", u"<", u"~", u" ",
          u"．", u"：", u"－", u"−", u"年", u"月", u"日", u"号", u"点", u"元", u"个", u"第", u"¥", u"$",
          u"€", u"HKD", u"A$", u"km", u"ms", u"h", u"s", u"GB", u"m²", u"am", u"p.m.", u"电话", u"尾号",
          u"比分", u"队", u"热线", u"比赛", u"次", u"航班", u"G", u"CA", u" / ", u"<=", u"\\", u"猫", u"好", u"。", u"q", u"w", u"Hello", u"iPhone"})
        p.append(QString::fromUtf16(s));
    return p;
}();

// Signs that a rule reads when they stand between two digits, and the currency signs before one.
const QString kBetweenDigits = QStringLiteral("/:+=×÷±≤<：");
const QString kBeforeDigit = QStringLiteral("¥$€");
// Characters no rule consumes: they must all survive.
const QString kKept = QStringLiteral("猫好。qw");

bool isDigitAt(const QString &t, qsizetype i) { return i >= 0 && i < t.size() && t[i].isDigit(); }

// How many of c stand where a rule must read them.
qsizetype boundCount(const QString &t, QChar c)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != c)
            continue;
        const bool between = kBetweenDigits.contains(c) && isDigitAt(t, i - 1) && isDigitAt(t, i + 1);
        const bool before = kBeforeDigit.contains(c) && isDigitAt(t, i + 1);
        n += between || before;
    }
    return n;
}

std::string describe(const QString &in, const QString &out) { return (in + QStringLiteral(" -> ") + out).toStdString(); }

} // namespace

TEST(NormalizeChinese, NoDigitSurvivesAnyMix)
{
    QRandomGenerator rng(20140407);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int pieces = int(rng.bounded(1, 16));
        for (int i = 0; i < pieces; ++i)
            text += kPieces[int(rng.bounded(kPieces.size()))];

        const QString out = normalizeChinese(text, ChineseVariant::Mandarin);
        for (QChar c : out)
            ASSERT_FALSE(c.isDigit()) << describe(text, out);
        for (QChar c : kBetweenDigits + kBeforeDigit)
            ASSERT_LE(out.count(c), text.count(c) - boundCount(text, c)) << QString(c).toStdString() << ": " << describe(text, out);
        for (QChar c : kKept)
            ASSERT_EQ(out.count(c), text.count(c)) << describe(text, out);

        const QList<SpeechSegment> segments = prepareSpeechText(text, ChineseVariant::Mandarin);
        QString joined;
        for (const SpeechSegment &s : segments) {
            joined += s.text;
            if (s.language != SpeechSegment::Language::English)
                continue;
            for (QChar c : s.text)
                ASSERT_FALSE(c.isDigit() || c.script() == QChar::Script_Han) << describe(text, s.text);
        }
        ASSERT_EQ(joined, out) << describe(text, out);
    }
}
