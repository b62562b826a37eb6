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

QString digitByDigit(QStringView digits)
{
    QString out;
    out.reserve(digits.size());
    for (QChar c : digits)
        out += QChar(kDigits[c.unicode() - u'0']);
    return out;
}

QString cardinal(QStringView digits, Two two)
{
    const QStringView s = withoutLeadingZeros(digits);
    if (s.isEmpty())
        return QStringLiteral("零");
    if (s.size() > kMaxCardinalDigits)
        return digitByDigit(s);

    // Positions come in groups of four (个十百千); a group's unit (万, 亿, 万 again for 万亿) is
    // said once after a group that holds a value. A run of zeros is said as a single 零, and only
    // when a digit follows it; zeros that end a group are silent once its unit is said, so only a
    // lower group that starts with a zero brings one (十万一千一百, but 十万零一百).
    QString out;
    out.reserve(s.size() * 2 + 2);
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
                out += u'零';
            zeroPending = false;
            const bool leading = out.isEmpty();
            // 十二, not 一十二, when the number starts with its tens.
            if (d == 2 && leading && two == Two::Liang
                && (place == 3 || (place == 2 && group == 0) || (place == 0 && group > 0)))
                out += u'两';
            else if (!(d == 1 && place == 1 && leading))
                out += QChar(kDigits[d]);
            if (place > 0)
                out += QChar(kSmallUnits[place]);
            groupHasValue = true;
        } else if (!out.isEmpty()) {
            zeroPending = true;
        }
        if (place == 0) {
            if ((group == 1 || group == 3) && groupHasValue) {
                out += u'万';
                highGroupHasValue = group == 3;
                zeroPending = false;
            } else if (group == 2 && (groupHasValue || highGroupHasValue)) {
                out += u'亿';
                zeroPending = false;
            }
            groupHasValue = false;
        }
    }
    return out;
}

QString decimal(QStringView integerDigits, QStringView fractionDigits, Two two)
{
    QString out = cardinal(integerDigits, two);
    if (!fractionDigits.isEmpty()) {
        out += u'点';
        out += digitByDigit(fractionDigits);
    }
    return out;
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
