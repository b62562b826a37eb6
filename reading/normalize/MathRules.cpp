// Scores, ratios, calculations and fractions: numbers joined by a sign that is said as a word.

#include "reading/normalize/RuleSupport.h"

namespace velmora::normalize {

namespace {

constexpr char16_t kBi = u'比';

// An integer of one to three digits that ends a score: no further digits or separators after it.
bool isScoreSide(const TextScanner &s, const DigitRun &run)
{
    return !run.isEmpty() && run.size() <= 3 && !continuesAt(s, run.end);
}

struct Operator {
    qsizetype end = 0;
    std::u16string_view word;
};

std::optional<Operator> signOperator(const TextScanner &s, qsizetype i, bool blanksAround)
{
    const char16_t c = s.folded(i);
    if (mayStartTwoSignComparison(c)) {
        if (const std::optional<TwoSignHit> two = twoSignComparisonAt(s, i))
            return Operator{two->end, two->comparison->word};
    }
    for (const SignWord &op : kOperators) {
        if (op.sign == c)
            return Operator{i + 1, op.word};
    }
    // 1920x1080, 3X4: a letter x only right between two digits.
    if ((c == u'x' || c == u'X') && !blanksAround && s.isDigit(i - 1) && s.isDigit(i + 1))
        return Operator{i + 1, u"乘"};
    return std::nullopt;
}

// A number after a slash; before a dotted chain (1/2.5.6) just its first digits, which leaves
// the chain to the dotted-groups rule.
std::optional<Number> operandAt(const TextScanner &s, qsizetype i)
{
    if (std::optional<Number> n = numberAt(s, i))
        return n;
    const DigitRun run = s.digits(i);
    if (run.isEmpty())
        return std::nullopt;
    return Number::ofRun(run);
}

bool isHyphen(std::u16string_view word) { return word == u"减"; }

bool isPathSlash(char16_t c) { return c == u'/' || c == u'\\'; }

// One term of a calculation: -2, 3.5, 50%, 1/2. Returns where it ends; its words are appended to
// out only when out is given, so that a token which turns out not to be a calculation costs no
// string.
std::optional<qsizetype> term(const TextScanner &s, qsizetype p, Words *out)
{
    const bool negative = (s.folded(p) == u'-' || s.folded(p) == u'−') && s.isDigit(p + 1);
    if (negative)
        ++p;
    const std::optional<Number> n = numberAt(s, p);
    if (!n || n->grouped)
        return std::nullopt;
    p = n->end;
    DigitRun below;
    if (!n->hasFraction() && s.folded(p) == u'/' && s.isDigit(p + 1)) {
        below = s.digits(p + 1);
        if (s.folded(below.end) == u'.' && s.isDigit(below.end + 1))
            return std::nullopt;
        p = below.end;
    }
    const bool percent = s.folded(p) == u'%';
    if (percent)
        ++p;
    if (out) {
        if (negative)
            *out += u'负';
        if (percent)
            *out += QStringView(u"百分之");
        if (!below.isEmpty()) {
            appendCardinal(*out, below.ascii);
            *out += QStringView(u"分之");
        }
        appendDecimal(*out, n->integer(), n->fraction);
    }
    return p;
}

// The end of the calculation at pos, or nothing where there is none; with out given, its words
// are appended as well.
std::optional<qsizetype> calculationAt(const TextScanner &s, qsizetype pos, Words *out)
{
    std::optional<qsizetype> end = term(s, pos, out);
    if (!end)
        return std::nullopt;
    bool calculationSign = false;
    for (;;) {
        const qsizetype opAt = skipBlanks(s, *end);
        const std::optional<Operator> op = signOperator(s, opAt, opAt != *end);
        if (!op)
            break;
        const qsizetype next = skipBlanks(s, op->end);
        const std::optional<qsizetype> t = term(s, next, nullptr);
        if (!t) {
            // 1+2=? asks for the result.
            const char16_t q = s.folded(next);
            if (op->word == u"等于" && (q == u'?' || q == u'？')) {
                if (out)
                    *out += view(op->word);
                end = op->end;
                calculationSign = true;
            }
            break;
        }
        calculationSign = calculationSign || !isHyphen(op->word);
        if (out) {
            *out += view(op->word);
            term(s, next, out);
        }
        end = t;
    }
    if (!calculationSign)
        return std::nullopt;
    return end;
}

bool isHan(char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

bool endsSentence(char16_t c) { return contains(u"。！？!?；;\n", c); }

// A word of kSportsWords in the sentence around begin .. end, at most a few dozen characters away.
bool sportsWordNear(const TextScanner &s, qsizetype begin, qsizetype end)
{
    constexpr qsizetype kBefore = 40, kAfter = 20;
    static const CharSet firstCharacters(kSportsWords, [](std::u16string_view w) { return w.front(); });
    const auto wordAt = [&](qsizetype j) {
        if (!firstCharacters.has(s.at(j)))
            return false;
        for (std::u16string_view w : kSportsWords) {
            if (s.startsWith(j, view(w)))
                return true;
        }
        return false;
    };
    for (qsizetype j = begin - 1; j >= 0 && j >= begin - kBefore && !endsSentence(s.at(j)); --j) {
        if (wordAt(j))
            return true;
    }
    for (qsizetype j = end; j < s.size() && j < end + kAfter && !endsSentence(s.at(j)); ++j) {
        if (wordAt(j))
            return true;
    }
    return false;
}

// A pair of numbers right after a team's name in a match report: 中国1-2叙利亚, 拉齐奥 2/2 罗马.
// A slash needs the blank after the name and nothing Chinese right after the pair, so that 1/4决赛
// and 只剩1/4 stay fractions.
bool isTeamScore(const TextScanner &s, qsizetype pos, char16_t sep, qsizetype end)
{
    const bool blankBefore = s.at(pos - 1) == u' ';
    const char16_t name = s.at(blankBefore ? skipBlanksBack(s, pos) - 1 : pos - 1);
    if (!isHan(name) || contains(kNotTeamEnds, name) || (sep == u'/' && !blankBefore))
        return false;
    const char16_t after = s.at(end);
    if ((sep == u'/' && isHan(after)) || isMeasureWord(after) || isLiangMeasureWord(after)
        || contains(kSportsCounters, after) || contains(kHourSigns, after) || s.isLatinLetter(end) || unitAt(s, end))
        return false;
    return sportsWordNear(s, pos, end);
}

} // namespace

// 比分2:3 → 比分二比三, 主队1-2客队 → 主队一比二客队, 以3:0获胜, 足球赛中国1-2叙利亚. The context
// decides, so 比分3:20 is a score although 3:20 could be a time.
std::optional<Match> score(const TextScanner &s, qsizetype pos)
{
    const DigitRun a = s.digits(pos);
    if (a.size() > 3)
        return std::nullopt;
    const qsizetype sepAt = skipBlanks(s, a.end);
    const char16_t sep = s.folded(sepAt);
    if (sep != u':' && sep != u'-' && sep != u'/')
        return std::nullopt;
    const DigitRun b = s.digits(skipBlanks(s, sepAt + 1));
    if (!isScoreSide(s, b))
        return std::nullopt;
    bool context = false;
    if (sep != u'/') {
        context = wordAfter<kScoreAfter>(s, b.end);
        if (!context && wordBefore<kScoreBefore>(s, pos, u" :：为是"))
            // 以3-5人为一组 is a range: with a hyphen only the team and score words count, and no
            // measure word may follow.
            context = sep == u':' || (s.at(pos - 1) != u'以' && !isMeasureWord(s.at(b.end)));
    }
    // 比分定格在17:15: the score's word a few characters before, in the same clause.
    if (!context && sep == u':') {
        for (qsizetype j = pos - 1; j >= 1 && j >= pos - 10 && !endsSentence(s.at(j)) && s.at(j) != u'，' && s.at(j) != u','; --j) {
            if (s.startsWith(j - 1, u"比分") || s.startsWith(j - 1, u"比数") || s.startsWith(j - 1, u"比數")) {
                context = true;
                break;
            }
        }
    }
    // A colon that the words above do not make a score is a time or a ratio, read with 比 anyway.
    if (!context && sep != u':')
        context = isTeamScore(s, pos, sep, b.end);
    if (!context)
        return std::nullopt;
    Match m{b.end, {}};
    appendCardinal(m.spoken, a.ascii);
    m.spoken += kBi;
    appendCardinal(m.spoken, b.ascii);
    return m;
}

// 3:2 → 三比二, 1:30:5 → 一比三十比五: a colon between numbers that is not a clock time.
std::optional<Match> ratio(const TextScanner &s, qsizetype pos)
{
    DigitRun run = s.digits(pos);
    if (s.folded(run.end) != u':' || !s.isDigit(run.end + 1))
        return std::nullopt;
    Match m;
    appendCardinal(m.spoken, run.ascii);
    while (s.folded(run.end) == u':' && s.isDigit(run.end + 1)) {
        run = s.digits(run.end + 1);
        m.spoken += kBi;
        appendCardinal(m.spoken, run.ascii);
    }
    m.end = run.end;
    return m;
}

// 1+2=3 → 一加二等于三, 5-3=2, 3×4, 1/2+1/3, 6÷2=?. At least one sign other than a hyphen makes it
// a calculation; a hyphen alone is a range, a score or a code.
std::optional<Match> calculation(const TextScanner &s, qsizetype pos)
{
    if (!s.isDigit(pos) && !isMinusAt(s, pos))
        return std::nullopt;
    const std::optional<qsizetype> end = calculationAt(s, pos, nullptr);
    if (!end)
        return std::nullopt;
    Match m{*end, {}};
    calculationAt(s, pos, &m.spoken);
    return m;
}

// 3/4 and 1 / 2 → 四分之三, 二分之一, -1/2 → 负二分之一; 1/2/3 → 一、二、三. A date shape is never a
// fraction (the date rules come first), nor are numbers between the slashes of a path (docs/1/2/);
// any other slash between two digits is read, so that none reaches the engine.
std::optional<Match> fraction(const TextScanner &s, qsizetype pos)
{
    qsizetype p = pos;
    const bool negative = isMinusAt(s, p);
    if (negative)
        ++p;
    if (isPathSlash(s.folded(p - 1)))
        return std::nullopt;
    const std::optional<Number> a = numberAt(s, p);
    if (!a)
        return std::nullopt;
    const qsizetype slash = skipBlanks(s, a->end);
    if (s.folded(slash) != u'/')
        return std::nullopt;
    const qsizetype below = skipBlanks(s, slash + 1);
    const bool blanks = slash != a->end || below != slash + 1;
    const std::optional<Number> b = operandAt(s, below);
    if (!b)
        return std::nullopt;
    Match m;
    if (!blanks && s.folded(b->end) == u'/' && s.isDigit(b->end + 1) && !negative && !a->hasFraction()) {
        // 1/2/3号线: the choices of a list (dates with a slash were read before).
        std::optional<Number> item = b;
        appendDecimal(m.spoken, a->integer(), {}, Two::Liang);
        for (;;) {
            m.spoken += u'、';
            appendDecimal(m.spoken, item->integer(), item->fraction, Two::Liang);
            if (s.folded(item->end) != u'/' || !s.isDigit(item->end + 1))
                break;
            item = operandAt(s, item->end + 1);
        }
        m.end = item->end;
        return m;
    }
    if (continuesAt(s, b->end) || isPathSlash(s.folded(b->end)))
        return std::nullopt;
    if (negative)
        m.spoken += u'负';
    appendDecimal(m.spoken, b->integer(), b->fraction);
    m.spoken += QStringView(u"分之");
    appendDecimal(m.spoken, a->integer(), a->fraction);
    m.end = b->end;
    return m;
}

} // namespace velmora::normalize
