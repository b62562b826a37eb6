// Rewrites numbers, dates, clock times, units and signs in Chinese characters, so that a Chinese
// voice reads them the way a listener expects. The engine on its own reads 2014-04-07 as
// 二千 十四 零四 零七, drops the point of 25.5 and reads % in English.
//
// One left-to-right pass: where a number can begin, the rules of kRules are tried in order and the
// first that matches rewrites the whole token; anything no rule claims is copied unchanged. Rules
// look at whole digit runs only and never re-scan, so the pass is linear in the text.
//
// How the ambiguous shapes are read (what a Chinese listener expects, applied the same everywhere):
// - A colon between digits is a clock time when the hours are 0-23 and the minutes two digits
//   00-59 (3:20 → 三点二十分, also in 比分3:20). Any other run of digits and colons (3:2, 25:61,
//   1:30:5) is a ratio, a score or a code whose reading we cannot know: it is claimed whole and
//   left exactly as written, so that no part of it is read as a number of its own.
// - Three or more dot-separated groups (1.2.3, 10.0.0.1) are a version or an address: claimed whole
//   and left as written, for the same reason. Two groups are a decimal; yyyy.mm.dd with a valid
//   month and day is a date.
// - Three or more hyphen-separated groups (400-820-8820) are a code: digit by digit, hyphens kept.
//   Two plain integers a-b with a < b are a range (3-5天 → 三到五天); otherwise the hyphen stays and
//   each number is read on its own.
// - Digits glued to Latin letters are read as a number like any other (MP3 → MP三, A4 → A四,
//   G20 → G二十), which is how these names are said in Chinese; the letters go to the English voice.
//   A '-' right after a letter or a digit is a hyphen, never a minus (COVID-19 → COVID-十九).
// - A 4-digit number right before 年 that starts with 1 or 2 is a year (2014年 → 二零一四年); other
//   numbers before 年 are durations (5000年 → 五千年).
// - A number that starts with 0 (007, 0571) and 7 or more digits in a row (phone numbers, order
//   numbers) are codes read digit by digit, unless a unit, a measure word, a sign before them or 第
//   shows that they count something.
// - 两 only where a listener hears nothing else: the hour 2 of a clock time and 2点 (两点).
//   Elsewhere 二 (二百, 二千).

#include "reading/normalize/ChineseNumbers.h"
#include "reading/normalize/SpeechText.h"
#include "reading/normalize/TextScanner.h"

#include <array>
#include <optional>
#include <string_view>

namespace velmora {

namespace normalize {
namespace {

struct Match {
    qsizetype end = 0;
    QString spoken;
};

// ---- What follows or precedes a number -------------------------------------------------------

enum class UnitKind {
    Suffix,   // the word follows the number: 5km → 五公里
    Percent,  // 50% → 百分之五十
    Permille, // 5‰ → 千分之五
};

struct Unit {
    std::u16string_view text;
    std::u16string_view word;
    UnitKind kind = UnitKind::Suffix;
    bool blankAllowed = true; // "5 kg" as well as "5kg"
};

// Signs and units after a number. Latin units must not run on into further letters (5min is not
// 5m). The longest text that matches wins, so the order here does not matter.
constexpr Unit kUnits[] = {
    {u"%", u"", UnitKind::Percent},
    {u"‰", u"", UnitKind::Permille},
    {u"℃", u"摄氏度"},
    {u"°C", u"摄氏度"},
    {u"℉", u"华氏度"},
    {u"°F", u"华氏度"},
    {u"°", u"度", UnitKind::Suffix, false},
    {u"km/h", u"公里每小时"},
    {u"km²", u"平方公里"},
    {u"km", u"公里"},
    {u"kg", u"公斤"},
    {u"cm", u"厘米"},
    {u"mm", u"毫米"},
    {u"mg", u"毫克"},
    {u"ml", u"毫升"},
    {u"mL", u"毫升"},
    {u"m²", u"平方米"},
    {u"m", u"米", UnitKind::Suffix, false},
};

struct Currency {
    std::u16string_view sign;
    std::u16string_view word;
};

// Currency signs before a number: ¥5 → 五元, $5 → 五美元.
constexpr Currency kCurrencies[] = {
    {u"¥", u"元"},   {u"￥", u"元"},   {u"$", u"美元"},    {u"＄", u"美元"}, {u"US$", u"美元"},
    {u"HK$", u"港元"}, {u"€", u"欧元"}, {u"£", u"英镑"},
};

// Measure words and units written in Chinese: a long number before them counts something and is
// read as a cardinal (1234567人), not digit by digit like a phone number.
constexpr std::u16string_view kMeasureWords =
    u"元块角分万亿千百人个件次台辆吨米克斤里亩户家名位股张本份字年月日天周岁度倍条头只篇座所项票"
    u"塊萬億個臺輛噸畝戶張條頭隻項歲週";

// Chinese magnitudes that belong to an amount before its currency word: ¥5万 → 五万元.
constexpr std::u16string_view kMagnitudes = u"十百千万亿萬億";

// The non-letter signs of kUnits and kCurrencies, after which a '-' is not a minus.
constexpr std::u16string_view kUnitSigns = u"%‰℃℉°²$¥￥€£";

constexpr std::u16string_view kDaySigns = u"日号號";
constexpr std::u16string_view kHourSigns = u"点點时時";
constexpr std::u16string_view kRangeSigns = u"-~〜";

bool contains(std::u16string_view set, char16_t c) { return c && set.find(c) != set.npos; }

struct UnitHit {
    const Unit *unit = nullptr;
    qsizetype end = 0;
};

std::optional<UnitHit> unitAt(const TextScanner &s, qsizetype i)
{
    std::optional<UnitHit> best;
    for (const Unit &u : kUnits) {
        for (qsizetype start : {i, i + 1}) {
            if (start != i && !(u.blankAllowed && s.at(i) == u' '))
                continue;
            // Full-width ％ is folded to %; the other units are compared as written.
            const bool hit = u.kind == UnitKind::Percent
                                 ? s.folded(start) == u'%'
                                 : s.startsWith(start, QStringView(u.text.data(), qsizetype(u.text.size())));
            if (!hit)
                continue;
            const qsizetype end = start + qsizetype(u.text.size());
            const bool latin = TextScanner::isLatinLetter(u.text.back());
            if (latin && (s.isLatinLetter(end) || s.isDigit(end)))
                continue;
            if (!best || end > best->end)
                best = UnitHit{&u, end};
        }
    }
    return best;
}

struct CurrencyHit {
    const Currency *currency = nullptr;
    qsizetype end = 0;
};

std::optional<CurrencyHit> currencyAt(const TextScanner &s, qsizetype i)
{
    for (const Currency &c : kCurrencies) {
        const QStringView sign(c.sign.data(), qsizetype(c.sign.size()));
        if (!s.startsWith(i, sign))
            continue;
        // HK$ inside a longer word is not a currency sign.
        if (TextScanner::isLatinLetter(sign.front().unicode()) && s.isLatinLetter(i - 1))
            continue;
        return CurrencyHit{&c, i + sign.size()};
    }
    return std::nullopt;
}

bool isMinusAt(const TextScanner &s, qsizetype i)
{
    const char16_t c = s.folded(i);
    if (c != u'-' && c != u'−')
        return false;
    // After a letter, a digit, a unit or a measure word the sign is a hyphen or joins a range
    // (COVID-19, 010-1234567, 10%-20%, 5元-10元). 度 is the exception: 温度-5℃ is a temperature.
    const char16_t before = s.folded(i - 1);
    if (s.isDigit(i - 1) || TextScanner::isLatinLetter(before) || contains(kUnitSigns, before))
        return false;
    return before == u'度' || !contains(kMeasureWords, before);
}

QString str(std::u16string_view v) { return QString::fromUtf16(v.data(), qsizetype(v.size())); }

// ---- A number with its decimal places --------------------------------------------------------

struct Number {
    qsizetype end = 0;
    QString integer;  // ASCII digits, thousands separators removed
    QString fraction; // ASCII digits after the point
    bool grouped = false;
    bool hasFraction() const { return !fraction.isEmpty(); }
};

// An integer, 1,234,567 or a decimal at i; nothing when there is no digit at i.
std::optional<Number> numberAt(const TextScanner &s, qsizetype i)
{
    DigitRun run = s.digits(i);
    if (run.isEmpty())
        return std::nullopt;
    Number n{run.end, run.ascii, {}, false};
    // Thousands separators: groups of exactly three digits after a lead of one to three.
    if (run.size() <= 3) {
        while (s.at(n.end) == u',') {
            const DigitRun group = s.digits(n.end + 1);
            if (group.size() != 3)
                break;
            n.integer += group.ascii;
            n.end = group.end;
            n.grouped = true;
        }
    }
    if (s.folded(n.end) == u'.' && s.isDigit(n.end + 1)) {
        const DigitRun fraction = s.digits(n.end + 1);
        // 1.2.3 belongs to the dotted-groups rule, which starts on the first digit; a number
        // with a sign or thousands separators before such a chain stops before its first dot.
        if (s.folded(fraction.end) == u'.' && s.isDigit(fraction.end + 1))
            return n.grouped ? std::optional<Number>(n) : std::nullopt;
        n.fraction = fraction.ascii;
        n.end = fraction.end;
    }
    return n;
}

QString spokenNumber(const Number &n) { return decimal(n.integer, n.fraction); }

// True when the run at i is followed by a separator and another digit, i.e. belongs to a longer
// token (a date, a code, a time) that the rule at hand does not read.
bool continuesAt(const TextScanner &s, qsizetype i)
{
    const char16_t c = s.folded(i);
    return (c == u'-' || c == u'.' || c == u':' || c == u'/' || c == u',') && s.isDigit(i + 1);
}

// ---- The rules -------------------------------------------------------------------------------

QString yearWords(const DigitRun &y) { return digitByDigit(y.ascii); }

bool isYearLike(const DigitRun &y) { return y.size() == 4 && (y.ascii[0] == u'1' || y.ascii[0] == u'2'); }

QString dateWords(const DigitRun &y, int month, int day, QChar daySign = QChar(u'日'))
{
    QString out = yearWords(y) + u'年';
    if (month > 0)
        out += cardinal(QString::number(month)) + u'月';
    if (day > 0)
        out += cardinal(QString::number(day)) + daySign;
    return out;
}

// 2014-04-07, 2014/4/7, 2014.04.07
std::optional<Match> numericDate(const TextScanner &s, qsizetype pos)
{
    const DigitRun y = s.digits(pos);
    const char16_t sep = s.folded(y.end);
    if (y.size() != 4 || (sep != u'-' && sep != u'/' && sep != u'.'))
        return std::nullopt;
    const DigitRun m = s.digits(y.end + 1);
    if (m.isEmpty() || m.size() > 2 || s.folded(m.end) != sep)
        return std::nullopt;
    const DigitRun d = s.digits(m.end + 1);
    if (d.isEmpty() || d.size() > 2)
        return std::nullopt;
    const int month = smallValue(m.ascii), day = smallValue(d.ascii);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    if (s.folded(d.end) == sep && s.isDigit(d.end + 1))
        return std::nullopt; // four groups: a code or an address, not a date
    return Match{d.end, dateWords(y, month, day)};
}

// 2014年4月7日, 2014年04月, 2014年
std::optional<Match> chineseDate(const TextScanner &s, qsizetype pos)
{
    const DigitRun y = s.digits(pos);
    if (y.size() != 4 || s.at(y.end) != u'年')
        return std::nullopt;
    const DigitRun m = s.digits(y.end + 1);
    const int month = m.size() <= 2 ? smallValue(m.ascii) : -1;
    if (month >= 1 && month <= 12 && s.at(m.end) == u'月') {
        const DigitRun d = s.digits(m.end + 1);
        const int day = d.size() <= 2 ? smallValue(d.ascii) : -1;
        if (day >= 1 && day <= 31 && contains(kDaySigns, s.at(d.end)))
            return Match{d.end + 1, dateWords(y, month, day, QChar(s.at(d.end)))};
        return Match{m.end + 1, dateWords(y, month, 0)};
    }
    if (!isYearLike(y))
        return std::nullopt;
    return Match{y.end + 1, dateWords(y, 0, 0)};
}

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

QString twoDigitWords(int v) // minutes and seconds: 00 → 零, 05 → 零五, 30 → 三十
{
    if (v == 0)
        return QStringLiteral("零");
    return v < 10 ? QStringLiteral("零") + digitByDigit(QString::number(v)) : cardinal(QString::number(v));
}

QString clockWords(const ClockTime &t)
{
    QString out = t.hour == 2 ? QStringLiteral("两") : cardinal(QString::number(t.hour));
    out += u'点';
    // ":00" is 点 alone, so 08:00正 is 八点正.
    if (t.minute > 0 || t.second > 0)
        out += twoDigitWords(t.minute) + u'分';
    if (t.second > 0)
        out += twoDigitWords(t.second) + u'秒';
    return out;
}

// 8:30, 09:05:03, 9:00-18:00
std::optional<Match> clockTime(const TextScanner &s, qsizetype pos)
{
    const std::optional<ClockTime> t = clockTimeAt(s, pos);
    if (!t)
        return std::nullopt;
    Match match{t->end, clockWords(*t)};
    qsizetype q = t->end;
    if (s.at(q) == u' ')
        ++q;
    if (contains(kRangeSigns, s.folded(q))) {
        qsizetype r = q + 1;
        if (s.at(r) == u' ')
            ++r;
        if (const std::optional<ClockTime> to = clockTimeAt(s, r))
            match = Match{to->end, match.spoken + u'到' + clockWords(*to)};
    }
    return match;
}

// 3:2 stays 3:2: a colon between numbers that is not a clock time.
std::optional<Match> ratio(const TextScanner &s, qsizetype pos)
{
    DigitRun run = s.digits(pos);
    if (s.folded(run.end) != u':' || !s.isDigit(run.end + 1))
        return std::nullopt;
    while (s.folded(run.end) == u':' && s.isDigit(run.end + 1))
        run = s.digits(run.end + 1);
    return Match{run.end, s.text().mid(pos, run.end - pos).toString()};
}

// Three or more digit groups joined by one separator; the separators as they stand.
struct Groups {
    qsizetype end = 0;
    QList<DigitRun> runs;
};

std::optional<Groups> groupsAt(const TextScanner &s, qsizetype pos, char16_t sep)
{
    Groups g;
    g.runs.append(s.digits(pos));
    while (s.folded(g.runs.back().end) == sep && s.isDigit(g.runs.back().end + 1))
        g.runs.append(s.digits(g.runs.back().end + 1));
    if (g.runs.size() < 3)
        return std::nullopt;
    g.end = g.runs.back().end;
    return g;
}

// 1.2.3 and 10.0.0.1 stay as written.
std::optional<Match> dottedGroups(const TextScanner &s, qsizetype pos)
{
    const std::optional<Groups> g = groupsAt(s, pos, u'.');
    if (!g)
        return std::nullopt;
    return Match{g->end, s.text().mid(pos, g->end - pos).toString()};
}

// 400-820-8820 → 四零零-八二零-八八二零
std::optional<Match> hyphenCode(const TextScanner &s, qsizetype pos)
{
    const std::optional<Groups> g = groupsAt(s, pos, u'-');
    if (!g)
        return std::nullopt;
    QString out;
    for (const DigitRun &run : g->runs) {
        if (!out.isEmpty())
            out += QChar(s.at(run.begin - 1));
        out += digitByDigit(run.ascii);
    }
    return Match{g->end, out};
}

// A number's unit or sign after it, turned into words around the spoken number.
QString withUnit(const QString &number, const UnitHit *unit)
{
    if (!unit)
        return number;
    switch (unit->unit->kind) {
    case UnitKind::Percent:
        return QStringLiteral("百分之") + number;
    case UnitKind::Permille:
        return QStringLiteral("千分之") + number;
    case UnitKind::Suffix:
        break;
    }
    return number + str(unit->unit->word);
}

// 3-5天 → 三到五天, 10~20% → 百分之十到二十, 1990-2000年 → 一九九零到二零零零年
std::optional<Match> range(const TextScanner &s, qsizetype pos)
{
    const DigitRun a = s.digits(pos);
    const char16_t sep = s.folded(a.end);
    if (a.size() > 5 || a.hasLeadingZero() || !contains(kRangeSigns, sep))
        return std::nullopt;
    const DigitRun b = s.digits(a.end + 1);
    if (b.isEmpty() || b.size() > 5 || b.hasLeadingZero() || continuesAt(s, b.end))
        return std::nullopt;
    // With a hyphen only a rising pair is a range; 3-2 may be a score and stays as written.
    if (sep == u'-' && smallValue(a.ascii) >= smallValue(b.ascii))
        return std::nullopt;
    if (s.at(b.end) == u'年' && isYearLike(a) && isYearLike(b))
        return Match{b.end, yearWords(a) + u'到' + yearWords(b)};
    const std::optional<UnitHit> unit = unitAt(s, b.end);
    const QString spoken = cardinal(a.ascii) + u'到' + cardinal(b.ascii);
    if (!unit)
        return Match{b.end, spoken};
    return Match{unit->end, withUnit(spoken, &*unit)};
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
    const bool fits = (sign == u'月' && v >= 1 && v <= 12) || (contains(kDaySigns, sign) && v >= 1 && v <= 31)
                      || (contains(kHourSigns, sign) && v <= 24);
    if (!fits)
        return std::nullopt;
    const bool twoOClock = v == 2 && (sign == u'点' || sign == u'點') && s.at(pos - 1) != u'第';
    return Match{n.end + 1, (twoOClock ? QStringLiteral("两") : cardinal(n.ascii)) + QChar(sign)};
}

// -25.5℃, ¥1,234.50, 50%, 第1234567, 1234567人; 13800138000 and 0571 digit by digit.
std::optional<Match> quantity(const TextScanner &s, qsizetype pos)
{
    qsizetype p = pos;
    const bool negative = isMinusAt(s, p);
    if (negative)
        ++p;
    const std::optional<CurrencyHit> currency = currencyAt(s, p);
    if (currency)
        p = currency->end;
    const std::optional<Number> n = numberAt(s, p);
    if (!n)
        return std::nullopt;
    p = n->end;

    QString magnitude;
    if (currency) {
        while (magnitude.size() < 2 && contains(kMagnitudes, s.at(p)))
            magnitude += QChar(s.at(p++));
        QString spoken = spokenNumber(*n) + magnitude + str(currency->currency->word);
        return Match{p, negative ? QStringLiteral("负") + spoken : spoken};
    }

    const std::optional<UnitHit> unit = unitAt(s, p);
    const bool counts = negative || unit || n->grouped || n->hasFraction() || s.at(pos - 1) == u'第'
                        || contains(kMeasureWords, s.at(p));
    const bool code = n->integer.size() >= 7 || (n->integer.size() > 1 && n->integer.front() == u'0');
    QString spoken = !counts && code ? digitByDigit(n->integer) : spokenNumber(*n);
    spoken = withUnit(spoken, unit ? &*unit : nullptr);
    return Match{unit ? unit->end : p, negative ? QStringLiteral("负") + spoken : spoken};
}

using RuleFunction = std::optional<Match> (*)(const TextScanner &, qsizetype);

struct Rule {
    const char *name;
    RuleFunction match;
    bool startsOnDigit; // false: may also start on a minus or a currency sign
};

// Tried in this order where a token may begin; the first match wins. To read a new shape, add a
// function above and a row here, before the more general rules it must take precedence over.
constexpr std::array kRules{
    Rule{"numeric date", numericDate, true},   // 2014-04-07
    Rule{"chinese date", chineseDate, true},   // 2014年4月7日
    Rule{"clock time", clockTime, true},       // 08:30
    Rule{"ratio", ratio, true},                // 3:2
    Rule{"dotted groups", dottedGroups, true}, // 10.0.0.1
    Rule{"hyphen code", hyphenCode, true},     // 400-820-8820
    Rule{"range", range, true},                // 3-5天
    Rule{"calendar word", calendarWord, true}, // 04月07日
    Rule{"quantity", quantity, false},         // -25.5℃, ¥5, 50%
};

// Where a rule without a leading digit may start: a minus or a currency sign.
bool mayStartSignedToken(const TextScanner &s, qsizetype i)
{
    const char16_t c = s.at(i);
    if (c == u'-' || c == u'－' || c == u'−')
        return true;
    for (const Currency &cur : kCurrencies) {
        if (cur.sign.front() == c)
            return true;
    }
    return false;
}

// The Cantonese voice is given traditional text (the reading engine converts it before speaking);
// the words made here follow suit. The engine reads both forms alike, so this is for consistency
// of what it is given, e.g. in --show.
QString inVariant(QString spoken, ChineseVariant variant)
{
    if (variant != ChineseVariant::Cantonese)
        return spoken;
    static constexpr std::u16string_view simplified = u"万亿点负两摄华欧镑时";
    static constexpr std::u16string_view traditional = u"萬億點負兩攝華歐鎊時";
    for (QChar &c : spoken) {
        const auto at = simplified.find(c.unicode());
        if (at != simplified.npos)
            c = QChar(traditional[at]);
    }
    return spoken;
}

} // namespace
} // namespace normalize

QString normalizeChinese(const QString &text, ChineseVariant variant)
{
    using namespace normalize;
    if (variant == ChineseVariant::None)
        return text;
    const TextScanner s(text);
    QString out;
    out.reserve(text.size() + text.size() / 4);
    qsizetype copied = 0; // text before this index has been handled
    qsizetype i = 0;
    while (i < s.size()) {
        const bool digit = s.isDigit(i);
        if (!digit && !mayStartSignedToken(s, i)) {
            ++i;
            continue;
        }
        std::optional<Match> match;
        for (const Rule &rule : kRules) {
            if ((digit || !rule.startsOnDigit) && (match = rule.match(s, i)))
                break;
        }
        if (!match) {
            // Skip the whole run, so that no rule is tried again from the middle of a number.
            do
                ++i;
            while (digit && s.isDigit(i));
            continue;
        }
        out += QStringView(text).mid(copied, i - copied);
        out += inVariant(std::move(match->spoken), variant);
        i = copied = match->end;
    }
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace velmora
