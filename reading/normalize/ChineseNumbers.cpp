#include "reading/normalize/ChineseNumbers.h"

namespace velmora::normalize {

namespace {

constexpr char16_t kDigits[] = u"零一二三四五六七八九";
constexpr char16_t kSmallUnits[] = {0, u'十', u'百', u'千'};

QStringView withoutLeadingZeros(QStringView digits)
{
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i);
}

} // namespace

void appendDigitByDigit(Words &out, QStringView digits)
{
    char16_t *d = out.grow(digits.size());
    for (QChar c : digits)
        *d++ = kDigits[c.unicode() - u'0'];
}

void appendPhoneDigits(Words &out, QStringView digits)
{
    char16_t *d = out.grow(digits.size());
    for (QChar c : digits)
        *d++ = c == u'1' ? u'幺' : kDigits[c.unicode() - u'0'];
}

QString digitByDigit(QStringView digits)
{
    Words out;
    appendDigitByDigit(out, digits);
    return out.toString();
}

void appendCardinal(Words &out, QStringView digits, Two two)
{
    const QStringView s = withoutLeadingZeros(digits);
    if (s.isEmpty()) {
        out += u'零';
        return;
    }
    if (s.size() > kMaxCardinalDigits) {
        appendDigitByDigit(out, s);
        return;
    }

    // Positions come in groups of four (个十百千); a group's unit (万, 亿, 万 again for 万亿) is
    // said once after a group that holds a value. A run of zeros is said as a single 零, and only
    // when a digit follows it; zeros that end a group are silent once its unit is said, so only a
    // lower group that starts with a zero brings one (十万一千一百, but 十万零一百).
    // At most a digit, a place word and a 零 per digit, and the three group words.
    char16_t words[kMaxCardinalDigits * 3 + 3];
    qsizetype w = 0;
    bool zeroPending = false;
    bool groupHasValue = false;
    bool highGroupHasValue = false; // the 万亿 group, which shares 亿 with the group below it
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype pos = n - 1 - i;
        const int place = int(pos % 4);
        const int group = int(pos / 4);
        const int d = s[i].unicode() - u'0';
        if (d != 0) {
            if (zeroPending)
                words[w++] = u'零';
            zeroPending = false;
            const bool leading = w == 0;
            // 十二, not 一十二, when the number starts with its tens.
            if (d == 2 && leading && two == Two::Liang
                && (place == 3 || (place == 2 && group == 0) || (place == 0 && group > 0)))
                words[w++] = u'两';
            else if (!(d == 1 && place == 1 && leading))
                words[w++] = kDigits[d];
            if (place > 0)
                words[w++] = kSmallUnits[place];
            groupHasValue = true;
        } else if (w > 0) {
            zeroPending = true;
        }
        if (place == 0) {
            if ((group == 1 || group == 3) && groupHasValue) {
                words[w++] = u'万';
                highGroupHasValue = group == 3;
                zeroPending = false;
            } else if (group == 2 && (groupHasValue || highGroupHasValue)) {
                words[w++] = u'亿';
                zeroPending = false;
            }
            groupHasValue = false;
        }
    }
    out += QStringView(words, w);
}

QString cardinal(QStringView digits, Two two)
{
    Words out;
    appendCardinal(out, digits, two);
    return out.toString();
}

void appendCardinal(Words &out, int value, Two two)
{
    char16_t digits[12];
    qsizetype n = sizeof digits / sizeof digits[0];
    const qsizetype last = n;
    do {
        digits[--n] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    appendCardinal(out, QStringView(digits + n, last - n), two);
}

void appendDecimal(Words &out, QStringView integerDigits, QStringView fractionDigits, Two two)
{
    appendCardinal(out, integerDigits, two);
    if (!fractionDigits.isEmpty()) {
        out += u'点';
        appendDigitByDigit(out, fractionDigits);
    }
}

QString decimal(QStringView integerDigits, QStringView fractionDigits, Two two)
{
    Words out;
    appendDecimal(out, integerDigits, fractionDigits, two);
    return out.toString();
}

int smallValue(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int v = 0;
    for (QChar c : digits)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

} // namespace velmora::normalize
