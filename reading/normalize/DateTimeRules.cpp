// Dates, partial dates, clock times (with a.m. and p.m.) and the calendar words 月, 日, 点.

#include "reading/normalize/RuleSupport.h"

namespace velmora::normalize {

namespace {

Words dateWords(const DigitRun *y, int month, int day, QChar daySign = QChar(u'日'))
{
    Words out;
    if (y) {
        appendDigitByDigit(out, y->ascii);
        out += u'年';
    }
    if (month > 0) {
        appendCardinal(out, month);
        out += u'月';
    }
    if (day > 0) {
        appendCardinal(out, day);
        out += daySign;
    }
    return out;
}

bool isDateSeparator(char16_t c) { return c == u'-' || c == u'/' || c == u'.'; }

bool validMonth(int m) { return m >= 1 && m <= 12; }
bool validDay(int d) { return d >= 1 && d <= 31; }

struct ClockTime {
    qsizetype end = 0;
    int hour = 0, minute = 0, second = -1;
};

std::optional<ClockTime> clockTimeAt(const TextScanner &s, qsizetype pos)
{
    const DigitRun h = s.digits(pos);
    if (h.isEmpty() || h.size() > 2 || s.folded(h.end) != u':')
        return std::nullopt;
    const DigitRun m = s.digits(h.end + 1);
    if (m.size() != 2)
        return std::nullopt;
    ClockTime t{m.end, smallValue(h.ascii), smallValue(m.ascii), -1};
    if (s.folded(m.end) == u':' && s.isDigit(m.end + 1)) {
        const DigitRun sec = s.digits(m.end + 1);
        if (sec.size() != 2)
            return std::nullopt;
        t.second = smallValue(sec.ascii);
        t.end = sec.end;
        if (s.folded(t.end) == u':' && s.isDigit(t.end + 1))
            return std::nullopt;
    }
    const bool midnightEnd = t.hour == 24 && t.minute == 0 && t.second <= 0; // 营业时间9:00-24:00
    if (!midnightEnd && (t.hour > 23 || t.minute > 59 || t.second > 59))
        return std::nullopt;
    return t;
}

void appendTwoDigitWords(Words &out, int v) // minutes and seconds: 00 → 零, 05 → 零五, 30 → 三十
{
    if (v < 10)
        out += u'零';
    if (v > 0)
        appendCardinal(out, v);
}

void appendHourWords(Words &out, int hour)
{
    if (hour == 2)
        out += u'两';
    else
        appendCardinal(out, hour);
}

void appendClockWords(Words &out, const ClockTime &t)
{
    appendHourWords(out, t.hour);
    out += u'点';
    // ":00" is 点 alone, so 08:00正 is 八点正.
    if (t.minute > 0 || t.second > 0) {
        appendTwoDigitWords(out, t.minute);
        out += u'分';
    }
    if (t.second > 0) {
        appendTwoDigitWords(out, t.second);
        out += u'秒';
    }
}

struct Meridiem {
    qsizetype end = 0;
    bool pm = false;
};

// am, AM, a.m., A.M. and the same for pm, after an optional blank, as a word of its own.
std::optional<Meridiem> meridiemAt(const TextScanner &s, qsizetype i)
{
    i = skipBlanks(s, i);
    const char16_t first = s.at(i) | 0x20;
    if (first != u'a' && first != u'p')
        return std::nullopt;
    qsizetype end = 0;
    if ((s.at(i + 1) | 0x20) == u'm')
        end = i + 2;
    else if (s.at(i + 1) == u'.' && (s.at(i + 2) | 0x20) == u'm' && s.at(i + 3) == u'.')
        end = i + 4;
    else
        return std::nullopt;
    if (s.isLatinLetter(end) || s.isDigit(end))
        return std::nullopt;
    return Meridiem{end, first == u'p'};
}

// The part of the day a 12-hour clock time belongs to: 9:30am → 上午, 8 p.m. → 晚上.
QStringView partOfDay(int hour, bool pm)
{
    if (hour > 12)
        return {};
    if (!pm)
        return hour < 5 || hour == 12 ? u"凌晨" : u"上午";
    if (hour == 12)
        return u"中午";
    return hour < 6 ? u"下午" : u"晚上";
}

// A year of this century or the last: the years that a month and year written with a point
// (2008.08) or with the month first (08/2008) stand for, where other numbers are amounts.
bool isModernYear(const DigitRun &y)
{
    return y.size() == 4 && (y.ascii.startsWith(u"19") || y.ascii.startsWith(u"20"));
}

// Nothing after a month and year that makes its numbers an amount: 2008.08元, 08-2008人, 2008.08%.
bool endsMonthYear(const TextScanner &s, qsizetype end)
{
    const char16_t c = s.at(end);
    return !continuesAt(s, end) && !s.isLatinLetter(end) && !isMeasureWord(c) && !isLiangMeasureWord(c)
           && !contains(kMagnitudes, c) && !contains(kHourSigns, c) && !unitAt(s, end);
}

// The month and year at a, if it is one: 2008.08, 08/2008 and 08-2008 → 二零零八年八月. The month
// takes its two digits, and with a hyphen its leading zero (10-2000 may be a range); 2019.09-2022.06
// is a range of them.
std::optional<Match> monthYear(const TextScanner &s, const DigitRun &a, const DigitRun &b, char16_t sep)
{
    if (sep == u'.') {
        if (!isModernYear(a) || b.size() != 2 || !validMonth(smallValue(b.ascii)))
            return std::nullopt;
        Match m{b.end, dateWords(&a, smallValue(b.ascii), 0)};
        const qsizetype to = skipBlanks(s, b.end);
        if (contains(kRangeSigns, s.folded(to))) {
            const DigitRun y = s.digits(skipBlanks(s, to + 1));
            const DigitRun mo = s.digits(y.end + 1);
            if (isModernYear(y) && s.folded(y.end) == u'.' && mo.size() == 2 && validMonth(smallValue(mo.ascii))
                && endsMonthYear(s, mo.end)) {
                m.spoken += u'到';
                m.spoken += dateWords(&y, smallValue(mo.ascii), 0).view();
                m.end = mo.end;
                return m;
            }
        }
        if (!endsMonthYear(s, b.end))
            return std::nullopt;
        return m;
    }
    const int month = smallValue(a.ascii);
    const bool monthShape = sep == u'/' || (sep == u'-' && a.ascii.front() == u'0');
    if (!monthShape || !validMonth(month) || !isModernYear(b) || !endsMonthYear(s, b.end))
        return std::nullopt;
    return Match{b.end, dateWords(&b, month, 0)};
}

} // namespace

// 2014-04-07, 2014/4/7, 2014.04.07; 4/7/2014 and 20/4/2014 with the year last.
std::optional<Match> numericDate(const TextScanner &s, qsizetype pos)
{
    const DigitRun a = s.digits(pos);
    const char16_t sep = s.folded(a.end);
    if (!isDateSeparator(sep) || a.size() > 4)
        return std::nullopt;
    const DigitRun b = s.digits(a.end + 1);
    if (b.isEmpty() || b.size() > 2 || s.folded(b.end) != sep)
        return std::nullopt;
    const DigitRun c = s.digits(b.end + 1);
    if (c.isEmpty() || (s.folded(c.end) == sep && s.isDigit(c.end + 1)))
        return std::nullopt; // four groups: a code or an address, not a date
    if (a.size() == 4 && c.size() <= 2) {
        const int month = smallValue(b.ascii), day = smallValue(c.ascii);
        if (validMonth(month) && validDay(day))
            return Match{c.end, dateWords(&a, month, day)};
    } else if (a.size() <= 2 && c.size() == 4 && isYearLike(c) && sep != u'.') {
        const int first = smallValue(a.ascii), second = smallValue(b.ascii);
        if (validMonth(first) && validDay(second))
            return Match{c.end, dateWords(&c, first, second)};
        if (validDay(first) && validMonth(second))
            return Match{c.end, dateWords(&c, second, first)};
    }
    return std::nullopt;
}

// 2024-05 and 2024/05 → 二零二四年五月; 05/20 and 05-20 → 五月二十日. A month and a day need two
// digits each, so that 3/4 stays a fraction and 5-20 a range; with a hyphen one of them also
// needs its leading zero, so that 10-20 stays a range too. The month before its year (08/2008,
// 08-2008) and the year with a point (2008.08) are read in monthYear.
std::optional<Match> partialDate(const TextScanner &s, qsizetype pos)
{
    const DigitRun a = s.digits(pos);
    const char16_t sep = s.folded(a.end);
    if (sep == u'.')
        return isModernYear(a) ? monthYear(s, a, s.digits(a.end + 1), sep) : std::nullopt;
    if (sep != u'-' && sep != u'/')
        return std::nullopt;
    const DigitRun b = s.digits(a.end + 1);
    if (a.size() == 2 && b.size() == 4)
        return monthYear(s, a, b, sep);
    if (b.isEmpty() || b.size() > 2 || continuesAt(s, b.end) || s.isLatinLetter(b.end))
        return std::nullopt;
    const int second = smallValue(b.ascii);
    if (isYearLike(a) && validMonth(second) && !isMeasureWord(s.at(b.end)))
        return Match{b.end, dateWords(&a, second, 0)};
    const bool zeroPadded = a.ascii.front() == u'0' || b.ascii.front() == u'0';
    if (a.size() == 2 && b.size() == 2 && validMonth(smallValue(a.ascii)) && validDay(second)
        && (sep == u'/' || zeroPadded)) {
        if (contains(kDaySigns, s.at(b.end)))
            return Match{b.end + 1, dateWords(nullptr, smallValue(a.ascii), second, QChar(s.at(b.end)))};
        if (!isMeasureWord(s.at(b.end)) && !unitAt(s, b.end))
            return Match{b.end, dateWords(nullptr, smallValue(a.ascii), second)};
    }
    return std::nullopt;
}

// A two-digit year, read digit by digit (09年 → 零九年, 03年5月 → 零三年五月, 98年 → 九八年): one
// written with its zero, one a month follows, or one of 70 .. 99 that nothing around makes an
// amount of years (工作了10年, 90年代, 50年前 count).
bool isTwoDigitYear(const TextScanner &s, qsizetype pos, const DigitRun &y)
{
    if (y.size() != 2 || s.at(y.end) != u'年' || s.folded(pos - 1) == u'.' || s.folded(pos - 1) == u'-')
        return false;
    const DigitRun m = s.digits(y.end + 1);
    if (!m.isEmpty() && m.size() <= 2 && s.at(m.end) == u'月')
        return true;
    if (contains(kYearsCounted, s.at(y.end + 1)))
        return false;
    if (y.ascii[0] == u'0')
        return true;
    return smallValue(y.ascii) >= 70 && !contains(kBeforeYearsCounted, s.at(pos - 1));
}

// 2014年4月7日, 2014年04月, 2014年; 09年, 03年5月
std::optional<Match> chineseDate(const TextScanner &s, qsizetype pos)
{
    const DigitRun y = s.digits(pos);
    const bool shortYear = isTwoDigitYear(s, pos, y);
    if ((y.size() != 4 || s.at(y.end) != u'年') && !shortYear)
        return std::nullopt;
    const DigitRun m = s.digits(y.end + 1);
    const int month = m.size() <= 2 ? smallValue(m.ascii) : -1;
    if (validMonth(month) && s.at(m.end) == u'月') {
        const DigitRun d = s.digits(m.end + 1);
        const int day = d.size() <= 2 ? smallValue(d.ascii) : -1;
        if (validDay(day) && contains(kDaySigns, s.at(d.end)))
            return Match{d.end + 1, dateWords(&y, month, day, QChar(s.at(d.end)))};
        return Match{m.end + 1, dateWords(&y, month, 0)};
    }
    if (!isYearLike(y) && !shortYear)
        return std::nullopt;
    return Match{y.end + 1, dateWords(&y, 0, 0)};
}

// 8:30, 09:05:03, 9:00-18:00, 9:30am, 8:00 p.m., 9am
std::optional<Match> clockTime(const TextScanner &s, qsizetype pos)
{
    const std::optional<ClockTime> t = clockTimeAt(s, pos);
    if (!t) {
        const DigitRun h = s.digits(pos);
        const int hour = h.size() <= 2 ? smallValue(h.ascii) : -1;
        const std::optional<Meridiem> m = hour >= 0 && hour <= 12 ? meridiemAt(s, h.end) : std::nullopt;
        if (!m)
            return std::nullopt;
        Match match{m->end, Words(partOfDay(hour, m->pm))};
        appendHourWords(match.spoken, hour);
        match.spoken += u'点';
        return match;
    }
    std::optional<ClockTime> to;
    qsizetype q = skipBlanks(s, t->end);
    if (contains(kRangeSigns, s.folded(q)))
        to = clockTimeAt(s, skipBlanks(s, q + 1));
    Match match{to ? to->end : t->end, {}};
    if (const std::optional<Meridiem> m = meridiemAt(s, match.end)) {
        match.end = m->end;
        match.spoken += partOfDay(t->hour, m->pm);
    }
    appendClockWords(match.spoken, *t);
    if (to) {
        match.spoken += u'到';
        appendClockWords(match.spoken, *to);
    }
    return match;
}

// 04月 → 四月, 07日 → 七日, 08点 → 八点, 2点 → 两点: the calendar words read their number without
// leading zeros.
std::optional<Match> calendarWord(const TextScanner &s, qsizetype pos)
{
    const DigitRun n = s.digits(pos);
    if (n.size() > 2)
        return std::nullopt;
    const char16_t sign = s.at(n.end);
    const int v = smallValue(n.ascii);
    const bool fits = (sign == u'月' && validMonth(v)) || (contains(kDaySigns, sign) && validDay(v))
                      || (contains(kHourSigns, sign) && v <= 24);
    if (!fits)
        return std::nullopt;
    const bool twoOClock = v == 2 && (sign == u'点' || sign == u'點') && s.at(pos - 1) != u'第';
    Match match{n.end + 1, {}};
    if (twoOClock)
        match.spoken += u'两';
    else
        appendCardinal(match.spoken, n.ascii);
    match.spoken += QChar(sign);
    return match;
}

} // namespace velmora::normalize
