// Digits that are read one by one: numbers after a keyword, phone numbers, addresses and versions.

#include "reading/normalize/RuleSupport.h"

namespace velmora::normalize {

namespace {

// Digit groups joined by hyphens, or by hyphens and single blanks where a blank is followed by
// a group of three or more (138 0013 8000); the joins are not spoken. Most tokens are no such
// number, so the digits are only gathered when the groups are read.
struct DigitGroups {
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype digitCount = 0;
    int count = 0;
    qsizetype largest = 0;
};

DigitGroups groupsAt(const TextScanner &s, qsizetype pos, bool blanks)
{
    const DigitRun run = s.digits(pos);
    DigitGroups g{pos, run.end, run.size(), 1, run.size()};
    for (;;) {
        const char16_t sep = s.folded(g.end);
        const DigitRun next = s.digits(g.end + 1);
        if (next.isEmpty() || !(sep == u'-' || (blanks && sep == u' ' && next.size() >= 3)))
            break;
        g.digitCount += next.size();
        g.end = next.end;
        ++g.count;
        g.largest = std::max(g.largest, next.size());
    }
    return g;
}

// The groups' digits one by one, as groupsAt found them; a phone number's with 幺.
void appendGroupDigits(Words &out, const TextScanner &s, const DigitGroups &g, bool phone = false)
{
    const auto append = phone ? appendPhoneDigits : appendDigitByDigit;
    DigitRun run = s.digits(g.begin);
    append(out, run.ascii);
    while (run.end < g.end) {
        run = s.digits(run.end + 1);
        append(out, run.ascii);
    }
}

// What follows a number that counts something rather than names it (手机2部, 电话费100元).
bool countedAfter(const TextScanner &s, qsizetype end)
{
    const char16_t c = s.at(end);
    if (c == u'号' || c == u'號')
        return false;
    return isMeasureWord(c) || isLiangMeasureWord(c) || unitAt(s, end).has_value();
}

} // namespace

// 拨打12345 → 拨打幺二三四五, 电话 010-12345678 → 零幺零幺二三四五六七八, 12345热线, 尾号1234 → 尾号一二三四.
std::optional<Match> keywordDigits(const TextScanner &s, qsizetype pos)
{
    // A quoted number named by 号 is a serial (“58017”号); so are a room's digits (1203房间).
    const bool quotedSerial = contains(u"“\"「『", s.at(pos - 1)) && contains(u"”\"」』", s.at(s.digits(pos).end))
        && contains(kDaySigns, s.at(s.digits(pos).end + 1)) && s.digits(pos).size() >= 3;
    const bool keyword = quotedSerial || wordBefore<kDigitStringKeywords>(s, pos, kKeywordLinks);
    const DigitGroups g = groupsAt(s, pos, true);
    if (!keyword && !wordAfter<kDigitStringFollowers>(s, g.end))
        return std::nullopt;
    const char16_t after = s.folded(g.end);
    if ((after == u'.' || after == u':' || after == u'/') && s.isDigit(g.end + 1))
        return std::nullopt; // a decimal, a time or a fraction after all
    if (countedAfter(s, g.end))
        return std::nullopt;
    const bool phone = wordBefore<kPhoneKeywords>(s, pos, kKeywordLinks) || wordAfter<kPhoneFollowers>(s, g.end);
    Match m{g.end, {}};
    appendGroupDigits(m.spoken, s, g, phone);
    return m;
}

// G102次 → G一零二次, CA1234航班 → CA一二三四航班, 航班MU5735, 3U8633航班, 1461次列车.
std::optional<Match> serviceNumber(const TextScanner &s, qsizetype pos)
{
    const auto isCapital = [&](qsizetype i) { return s.at(i) >= u'A' && s.at(i) <= u'Z'; };
    const DigitRun run = s.digits(pos);
    // Nearly every number has neither a code before it nor 次 after it.
    if (!isCapital(pos - 1) && s.at(run.end) != u'次')
        return std::nullopt;
    if (run.size() > 5 || s.isDigit(run.end) || continuesAt(s, run.end))
        return std::nullopt;
    qsizetype code = pos;
    while (pos - code < 2 && isCapital(code - 1))
        --code;
    // A code of a digit and a capital (3U8633航班): its digit has been read already.
    if (pos - code == 1 && s.isDigit(code - 1) && !s.isDigit(code - 2) && !s.isLatinLetter(code - 2))
        --code;
    bool service = false;
    if (code != pos && !s.isLatinLetter(code - 1) && !s.isDigit(code - 1))
        service = wordAfter<kServiceAfterCode>(s, run.end) || wordBefore<kServiceBefore>(s, code, kKeywordLinks);
    else if (code == pos && !s.isLatinLetter(pos - 1))
        service = wordAfter<kServiceAfterDigits>(s, run.end);
    if (!service)
        return std::nullopt;
    Match m{run.end, {}};
    appendDigitByDigit(m.spoken, run.ascii);
    return m;
}

// +86 13800138000, 0421-33441122, 400-820-8820: digit by digit, 1 said 幺, without the joins.
std::optional<Match> phoneNumber(const TextScanner &s, qsizetype pos)
{
    const char16_t c = s.folded(pos);
    if (c == u'+') {
        const DigitRun country = s.digits(pos + 1);
        if (country.isEmpty() || country.size() > 3 || s.isDigit(pos - 1))
            return std::nullopt;
        const char16_t sep = s.folded(country.end);
        const qsizetype rest = sep == u' ' || sep == u'-' ? country.end + 1 : country.end;
        if (rest == country.end)
            return std::nullopt;
        const DigitGroups g = groupsAt(s, rest, true);
        if (g.digitCount < 7)
            return std::nullopt;
        Match m{g.end, {}};
        appendPhoneDigits(m.spoken, country.ascii);
        appendGroupDigits(m.spoken, s, g, true);
        return m;
    }
    if (!s.isDigit(pos))
        return std::nullopt;
    // A mobile number written in its groups, 138 0013 8000: each group digit by digit, the
    // blanks kept as the pauses a reader makes.
    if (const DigitGroups spaced = groupsAt(s, pos, true); spaced.count == 3 && spaced.digitCount == 11
        && s.digits(pos).size() == 3 && s.folded(pos) == u'1' && s.folded(pos + 1) >= u'3' && !s.isDigit(pos - 1)) {
        Match m{spaced.end, {}};
        DigitRun run = s.digits(pos);
        appendPhoneDigits(m.spoken, run.ascii);
        while (run.end < spaced.end) {
            m.spoken += QChar(s.at(run.end));
            run = s.digits(run.end + 1);
            appendPhoneDigits(m.spoken, run.ascii);
        }
        return m;
    }
    const DigitGroups g = groupsAt(s, pos, false);
    const bool areaCode = g.count == 2 && s.folded(pos) == u'0' && s.digits(pos).size() >= 3;
    if (g.count < 2 || (g.count == 2 && !areaCode && g.largest < 7))
        return std::nullopt;
    // Groups of a code (2014-13-45) are read as digits too, but only a number of a phone's length
    // or with an area code is said as on the telephone.
    const bool phone = areaCode || g.largest >= 7 || g.digitCount >= 10;
    Match m{g.end, {}};
    appendGroupDigits(m.spoken, s, g, phone);
    return m;
}

// 192.168.1.1 → 一九二点一六八点一点一, 3.10.2 → 三点一零点二.
std::optional<Match> dottedGroups(const TextScanner &s, qsizetype pos)
{
    DigitRun run = s.digits(pos);
    int count = 1;
    while (s.folded(run.end) == u'.' && s.isDigit(run.end + 1)) {
        run = s.digits(run.end + 1);
        ++count;
    }
    if (count < 3)
        return std::nullopt;
    Match m{run.end, {}};
    run = s.digits(pos);
    appendDigitByDigit(m.spoken, run.ascii);
    while (run.end < m.end) {
        run = s.digits(run.end + 1);
        m.spoken += u'点';
        appendDigitByDigit(m.spoken, run.ascii);
    }
    return m;
}

} // namespace velmora::normalize
