// Ranges and quantities: a number with its sign, currency, unit or measure word.

#include "reading/normalize/RuleSupport.h"

namespace velmora::normalize {

namespace {

// A lone 2 said as 两 where what follows counts with it; otherwise the amount's cardinal.
void appendAmount(Words &out, QStringView integer, QStringView fraction, const TextScanner &s, qsizetype after,
                  const UnitHit *unit, Two two)
{
    const bool loneTwo = integer == u"2" && fraction.isEmpty();
    if (two == Two::Liang && loneTwo && ((unit && unit->unit->countsWithLiang) || (!unit && countsWithLiang(s, after))))
        out += u'两';
    else
        appendDecimal(out, integer, fraction, two);
}

bool isOrdinalAt(const TextScanner &s, qsizetype pos) { return s.at(pos - 1) == u'第'; }

bool followsLatinWord(const TextScanner &s, qsizetype pos)
{
    return s.isLatinLetter(pos - 1) || (s.at(pos - 1) == u' ' && s.isLatinLetter(pos - 2));
}

// After a unit or measure word: /天, /kg → 每天, 每公斤.
std::optional<Match> perUnit(const TextScanner &s, qsizetype slash)
{
    if (s.folded(slash) != u'/')
        return std::nullopt;
    if (isMeasureWord(s.at(slash + 1)) || isLiangMeasureWord(s.at(slash + 1)))
        return Match{slash + 2, Words(QStringView(u"每")) += QChar(s.at(slash + 1))};
    if (s.isLatinLetter(slash + 1) && !s.isLatinLetter(slash)) {
        if (const std::optional<UnitHit> unit = unitAt(s, slash + 1); unit && unit->end > slash + 1)
            return Match{unit->end, Words(QStringView(u"每")) += view(unit->unit->word)};
    }
    return std::nullopt;
}

// A mobile number: 11 digits starting 13 .. 19.
bool isMobileNumber(QStringView digits)
{
    return digits.size() == 11 && digits[0] == u'1' && digits[1] >= u'3';
}

// 2000000, 1200300, 100000000: a long number that ends in hundreds is an amount, not a code.
bool isRound(QStringView digits) { return digits.endsWith(u"00"); }

} // namespace

// 3-5天 → 三到五天, 10~20% → 百分之十到二十, 1990-2000年 → 一九九零到二零零零年, 2-3个 → 两到三个
std::optional<Match> range(const TextScanner &s, qsizetype pos)
{
    const DigitRun a = s.digits(pos);
    const char16_t sep = s.folded(a.end);
    if (a.size() > 5 || a.hasLeadingZero() || !contains(kRangeSigns, sep))
        return std::nullopt;
    const DigitRun b = s.digits(a.end + 1);
    if (b.isEmpty() || b.size() > 5 || b.hasLeadingZero() || continuesAt(s, b.end)
        || (contains(kRangeSigns, s.folded(b.end)) && s.isDigit(b.end + 1)))
        return std::nullopt;
    // With a hyphen only a rising pair is a range; 3-2 may be a score and stays as written.
    if (sep == u'-' && smallValue(a.ascii) >= smallValue(b.ascii))
        return std::nullopt;
    Match m{b.end, {}};
    if (isYearLike(a) && isYearLike(b) && wordAfter<kYearSpanWords>(s, b.end)) {
        appendDigitByDigit(m.spoken, a.ascii);
        m.spoken += u'到';
        appendDigitByDigit(m.spoken, b.ascii);
        return m;
    }
    const std::optional<UnitHit> unit = unitAt(s, b.end, followsLatinWord(s, pos));
    const UnitHit *u = unit ? &*unit : nullptr;
    appendUnitBefore(m.spoken, u);
    appendAmount(m.spoken, a.ascii, {}, s, b.end, u, Two::Liang);
    m.spoken += u'到';
    appendAmount(m.spoken, b.ascii, {}, s, b.end, u, Two::Liang);
    appendUnitAfter(m.spoken, u);
    if (unit)
        m.end = unit->end;
    return m;
}

// -0.5~3 → 负零点五到三, 1.5～3米 → 一点五到三米, -5~10℃ → 负五到十摄氏度: a range whose start is
// negative or a decimal, which the range rule (whole numbers) leaves. Only a tilde joins them: a
// hyphen after a decimal is a minus or a code.
std::optional<Match> signedRange(const TextScanner &s, qsizetype pos)
{
    qsizetype p = pos;
    const bool negative = isMinusAt(s, p);
    if (negative)
        ++p;
    const std::optional<Number> a = numberAt(s, p);
    if (!a || a->grouped)
        return std::nullopt;
    const char16_t sep = s.folded(a->end);
    if (sep == u'-' || !contains(kRangeSigns, sep))
        return std::nullopt;
    qsizetype q = a->end + 1;
    const bool negativeEnd = isMinusAt(s, q) || ((s.folded(q) == u'-' || s.folded(q) == u'−') && s.isDigit(q + 1));
    if (negativeEnd)
        ++q;
    const std::optional<Number> b = numberAt(s, q);
    if (!b || b->grouped || continuesAt(s, b->end))
        return std::nullopt;
    if (!negative && !a->hasFraction() && !b->hasFraction() && !negativeEnd)
        return std::nullopt; // whole numbers: the range rule's
    const std::optional<UnitHit> unit = unitAt(s, b->end);
    const UnitHit *u = unit ? &*unit : nullptr;
    Match m{unit ? unit->end : b->end, {}};
    appendUnitBefore(m.spoken, u);
    if (negative)
        m.spoken += u'负';
    appendDecimal(m.spoken, a->integer(), a->fraction);
    m.spoken += u'到';
    if (negativeEnd)
        m.spoken += u'负';
    appendDecimal(m.spoken, b->integer(), b->fraction);
    appendUnitAfter(m.spoken, u);
    return m;
}

// .45口径 → 点四五口径, .5 → 点五: a point before digits with no number before it. The digits
// after a point are read one by one, as in any decimal.
std::optional<Match> leadingPoint(const TextScanner &s, qsizetype pos)
{
    if (s.folded(pos) != u'.' || !s.isDigit(pos + 1))
        return std::nullopt;
    const char16_t before = s.folded(pos - 1);
    if (s.isDigit(pos - 1) || s.isLatinLetter(pos - 1) || before == u'.' || before == u'/' || before == u'\\')
        return std::nullopt; // 1.45, v.45, ..45, ./45 are no such numbers
    const DigitRun run = s.digits(pos + 1);
    if (s.folded(run.end) == u'.' && s.isDigit(run.end + 1))
        return std::nullopt; // .1.2: an address's or a version's
    Match m{run.end, Words(QStringView(u"点"))};
    appendDigitByDigit(m.spoken, run.ascii);
    return m;
}

// -25.5℃, ¥1,234.50, HKD 50, 50%, 第1234567, 1234567人, 2个, 5元/斤; 13800138000, 1234567
// and 0571 digit by digit.
std::optional<Match> quantity(const TextScanner &s, qsizetype pos)
{
    qsizetype p = pos;
    Words spoken;
    if (isMinusAt(s, p)) {
        spoken += u'负';
        ++p;
    }
    const std::optional<CurrencyHit> currency = currencyAt(s, p);
    if (currency)
        p = currency->end;
    std::optional<Number> n = numberAt(s, p);
    if (!n && currency && s.isDigit(p)) {
        // A sign before a dotted chain (¥1.2.3) takes the first group: no sign reaches the engine.
        const DigitRun run = s.digits(p);
        n = Number::ofRun(run);
    }
    if (!n)
        return std::nullopt;
    const qsizetype numberStart = p;
    p = n->end;
    const Two two = isOrdinalAt(s, numberStart) ? Two::Er : Two::Liang;

    if (currency) {
        const qsizetype magnitude = p;
        while (p - magnitude < 2 && contains(kMagnitudes, s.at(p)))
            ++p;
        const qsizetype magnitudeEnd = p;
        // The unit written after the amount repeats the sign and is said once: ¥100元, $5美元.
        QStringView word = view(currency->currency->word);
        if (s.startsWith(p, word))
            p += word.size();
        else if (word == u"元" && contains(kYuanWords, s.at(p)))
            word = s.text().mid(p++, 1);
        if (n->isLoneTwo())
            spoken += u'两';
        else
            appendDecimal(spoken, n->integer(), n->fraction, two);
        spoken += s.text().mid(magnitude, magnitudeEnd - magnitude);
        spoken += word;
        return Match{p, std::move(spoken)};
    }

    const std::optional<UnitHit> unit = unitAt(s, p, followsLatinWord(s, numberStart));
    const UnitHit *u = unit ? &*unit : nullptr;
    const bool measured = isMeasureWord(s.at(p));
    const bool counts = !spoken.isEmpty() || unit || n->grouped || n->hasFraction() || two == Two::Er || measured;
    const QStringView digits = n->integer();
    const bool code = (digits.size() > 1 && digits.front() == u'0') || isMobileNumber(digits)
                      || (digits.size() >= 7 && !isRound(digits));
    if (!counts && code) {
        appendDigitByDigit(spoken, digits);
    } else {
        const bool rateSaid = u && spoken.isEmpty()
            && ((u->unit->wordBefore == u"每小时" && wordBefore<kHourRateWords>(s, pos, u" :：为是"))
                || (u->unit->wordBefore == u"每秒" && wordBefore<kSecondRateWords>(s, pos, u" :：为是")));
        appendUnitBefore(spoken, u, rateSaid);
        appendAmount(spoken, digits, n->fraction, s, p, u, two);
        appendUnitAfter(spoken, u);
    }
    qsizetype end = unit ? unit->end : p;

    // 5元/斤, 3次/天, 10元/kg: the measure word is said with its 每.
    const qsizetype slash = measured && !unit ? p + 1 : end;
    if (const std::optional<Match> per = perUnit(s, slash)) {
        if (slash != end)
            spoken += QChar(s.at(p));
        spoken += per->spoken.view();
        end = per->end;
    }
    return Match{end, std::move(spoken)};
}

// ≥90 → 大于等于九十, ±0.5 → 正负零点五, x=5 → x等于五, ¥5×3 → 五元乘三: the sign alone, so that
// the number after it is still free to start a calculation (=7×2).
std::optional<Match> sign(const TextScanner &s, qsizetype pos)
{
    if (const std::optional<TwoSignHit> two = twoSignComparisonAt(s, pos); two) {
        const qsizetype after = skipBlanks(s, two->end);
        if (!s.isDigit(after) && !currencyAt(s, after))
            return std::nullopt;
        return Match{after, Words(view(two->comparison->word))};
    }
    const char16_t c = s.folded(pos);
    for (const SignWord &sign : kPrefixSigns) {
        if (sign.sign != c)
            continue;
        // A plus after a letter or another plus is part of a name (C++11) and stays; one after
        // an amount the calculation rule did not take (¥5+3) is still a sum's.
        if (c == u'+' && (s.isLatinLetter(pos - 1) || s.folded(pos - 1) == u'+'))
            return std::nullopt;
        const qsizetype after = c == u'+' ? pos + 1 : skipBlanks(s, pos + 1);
        if (!s.isDigit(after) && !currencyAt(s, after))
            return std::nullopt;
        const bool sum = c == u'+' && s.isDigit(pos - 1);
        return Match{after, Words(sum ? QStringView(u"加") : view(sign.word))};
    }
    return std::nullopt;
}

} // namespace velmora::normalize
