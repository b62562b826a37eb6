#pragma once
// What the normalisation rules share: the result of a rule, numbers with their decimal places,
// the units and signs around them and the words before and after a token. Each rule looks at
// whole digit runs and a few characters of context only, so that the pass stays linear.

#include "reading/normalize/ChineseNumbers.h"
#include "reading/normalize/TextScanner.h"
#include "reading/normalize/Vocabulary.h"

#include <bitset>
#include <optional>
#include <string_view>

namespace velmora::normalize {

struct Match {
    qsizetype end = 0;
    Words spoken;
};

using RuleFunction = std::optional<Match> (*)(const TextScanner &, qsizetype);

inline bool contains(std::u16string_view set, char16_t c) { return c && set.find(c) != set.npos; }
inline QStringView view(std::u16string_view v) { return QStringView(v.data(), qsizetype(v.size())); }

// A set of UTF-16 code units, for the quick "can a word of this table start (or end) here?"
// before a table is searched.
class CharSet {
public:
    template<typename Range, typename Key>
    CharSet(const Range &words, Key key)
    {
        for (const auto &w : words)
            m_bits.set(key(w));
    }
    bool has(char16_t c) const { return m_bits.test(c); }

private:
    std::bitset<65536> m_bits;
};

// Membership in the long character lists of Vocabulary.h, asked at nearly every token.
inline bool isMeasureWord(char16_t c)
{
    static const CharSet set(kMeasureWords, [](char16_t m) { return m; });
    return set.has(c);
}
inline bool isLiangMeasureWord(char16_t c)
{
    static const CharSet set(kLiangMeasureWords, [](char16_t m) { return m; });
    return set.has(c);
}

// The index after the blanks that start at i.
inline qsizetype skipBlanks(const TextScanner &s, qsizetype i)
{
    while (s.at(i) == u' ')
        ++i;
    return i;
}
// The index of the first of the blanks that end right before i (i itself when there are none).
inline qsizetype skipBlanksBack(const TextScanner &s, qsizetype i)
{
    while (s.at(i - 1) == u' ')
        --i;
    return i;
}

// True when one of the words ends right before i, allowing the links of kKeywordLinks between
// (电话：, 号码是). The list is a template argument, so that each list has a character set of its
// own.
template<const auto &words>
bool wordBefore(const TextScanner &s, qsizetype i, std::u16string_view links)
{
    while (i > 0 && contains(links, s.at(i - 1)))
        --i;
    static const CharSet lastCharacters(words, [](std::u16string_view w) { return w.back(); });
    if (!lastCharacters.has(s.at(i - 1)))
        return false;
    for (std::u16string_view w : words) {
        if (s.startsWith(i - qsizetype(w.size()), view(w)))
            return true;
    }
    return false;
}

template<const auto &words>
bool wordAfter(const TextScanner &s, qsizetype i)
{
    i = skipBlanks(s, i);
    static const CharSet firstCharacters(words, [](std::u16string_view w) { return w.front(); });
    if (!firstCharacters.has(s.at(i)))
        return false;
    for (std::u16string_view w : words) {
        if (s.startsWith(i, view(w)))
            return true;
    }
    return false;
}

// ---- Units and signs --------------------------------------------------------------------------

struct UnitHit {
    const Unit *unit = nullptr;
    qsizetype end = 0;
};

// The unit after a number that ends at i. afterLatinWord: the number follows a Latin word
// (iPhone 5s), which a single-letter unit does not go with.
std::optional<UnitHit> unitAt(const TextScanner &s, qsizetype i, bool afterLatinWord = false);

struct CurrencyHit {
    const Currency *currency = nullptr;
    qsizetype end = 0; // after the sign and, for a code, the blank after it
};

std::optional<CurrencyHit> currencyAt(const TextScanner &s, qsizetype i);

// True when a currency sign or code of kCurrencies may start with c.
bool mayStartCurrency(char16_t c);

// A '-' or '−' at i that is a minus sign, not a hyphen.
bool isMinusAt(const TextScanner &s, qsizetype i);

// <=, >= or != at i (also in full-width forms), with where it ends.
struct TwoSignHit {
    const TwoSignWord *comparison = nullptr;
    qsizetype end = 0;
};
std::optional<TwoSignHit> twoSignComparisonAt(const TextScanner &s, qsizetype i);
inline bool mayStartTwoSignComparison(char16_t c) { return c == u'<' || c == u'>' || c == u'!'; }

// ---- Numbers ----------------------------------------------------------------------------------

struct Number {
    qsizetype end = 0;
    QStringView fraction; // ASCII digits after the point
    bool grouped = false;
    // ASCII digits, thousands separators removed. A view into the scanner's folded text, or into
    // this number's own copy when separators had to be removed.
    QStringView integer() const { return grouped ? QStringView(m_groupedDigits) : m_digits; }
    bool hasFraction() const { return !fraction.isEmpty(); }
    bool isLoneTwo() const { return integer() == u"2" && fraction.isEmpty(); }

    static Number ofRun(const DigitRun &run)
    {
        Number n;
        n.end = run.end;
        n.m_digits = run.ascii;
        return n;
    }
    void appendGroup(QStringView digits)
    {
        if (!grouped)
            m_groupedDigits = m_digits.toString();
        grouped = true;
        m_groupedDigits += digits;
    }

private:
    QStringView m_digits;
    QString m_groupedDigits;
};

// An integer, 1,234,567 or a decimal at i; nothing when there is no digit at i.
std::optional<Number> numberAt(const TextScanner &s, qsizetype i);

// True when the run at i is followed by a separator and another digit, i.e. belongs to a longer
// token (a date, a code, a time) that the rule at hand does not read.
bool continuesAt(const TextScanner &s, qsizetype i);

// A lone 2 counted by what follows it at i says 两 (两个, 两年后, 两万).
bool countsWithLiang(const TextScanner &s, qsizetype i);

// 4 digits starting with 1 or 2: what a year before 年 looks like.
inline bool isYearLike(const DigitRun &y) { return y.size() == 4 && (y.ascii[0] == u'1' || y.ascii[0] == u'2'); }

// A number's unit or sign around its spoken form: what goes before the number (百分之) and what
// goes after it (公里). Either may be nothing; so is a null unit.
// rateSaid: a word before the number (时速) says the unit's "per hour" already.
void appendUnitBefore(Words &out, const UnitHit *unit, bool rateSaid = false);
void appendUnitAfter(Words &out, const UnitHit *unit);

// ---- The rules, in the files that group them ----------------------------------------------------

// DateTimeRules.cpp
std::optional<Match> numericDate(const TextScanner &s, qsizetype pos);
std::optional<Match> partialDate(const TextScanner &s, qsizetype pos);
std::optional<Match> chineseDate(const TextScanner &s, qsizetype pos);
std::optional<Match> clockTime(const TextScanner &s, qsizetype pos);
std::optional<Match> calendarWord(const TextScanner &s, qsizetype pos);

// CodeRules.cpp
std::optional<Match> keywordDigits(const TextScanner &s, qsizetype pos);
std::optional<Match> phoneNumber(const TextScanner &s, qsizetype pos);
std::optional<Match> serviceNumber(const TextScanner &s, qsizetype pos);
std::optional<Match> dottedGroups(const TextScanner &s, qsizetype pos);

// MathRules.cpp
std::optional<Match> score(const TextScanner &s, qsizetype pos);
std::optional<Match> ratio(const TextScanner &s, qsizetype pos);
std::optional<Match> calculation(const TextScanner &s, qsizetype pos);
std::optional<Match> fraction(const TextScanner &s, qsizetype pos);

// QuantityRules.cpp
std::optional<Match> range(const TextScanner &s, qsizetype pos);
std::optional<Match> signedRange(const TextScanner &s, qsizetype pos);
std::optional<Match> leadingPoint(const TextScanner &s, qsizetype pos);
std::optional<Match> sign(const TextScanner &s, qsizetype pos);
std::optional<Match> quantity(const TextScanner &s, qsizetype pos);

} // namespace velmora::normalize
