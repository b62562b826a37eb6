#include "reading/normalize/RuleSupport.h"

namespace velmora::normalize {

std::optional<UnitHit> unitAt(const TextScanner &s, qsizetype i, bool afterLatinWord)
{
    static const CharSet firstCharacters(kUnits, [](const Unit &u) { return u.text.front(); });
    if (!firstCharacters.has(s.at(i)) && s.folded(i) != u'%' && !(s.at(i) == u' ' && (firstCharacters.has(s.at(i + 1)) || s.folded(i + 1) == u'%')))
        return std::nullopt;
    std::optional<UnitHit> best;
    const char16_t here = s.at(i), next = s.at(i + 1);
    for (const Unit &u : kUnits) {
        // Most units cannot start at either place; only the full-width ％ is not compared as
        // written.
        if (u.text.front() != here && u.text.front() != next && u.kind != UnitKind::Percent)
            continue;
        const bool bareLetter = u.text.size() == 1 && contains(kBareLetterUnits, u.text.front());
        if (bareLetter && afterLatinWord)
            continue;
        for (qsizetype start : {i, i + 1}) {
            if (start != i && !(u.blankAllowed && s.at(i) == u' '))
                continue;
            // Full-width ％ is folded to %; the other units are compared as written.
            const bool hit = u.kind == UnitKind::Percent ? s.folded(start) == u'%' : s.startsWith(start, view(u.text));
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

bool mayStartCurrency(char16_t c)
{
    static const CharSet firstCharacters(kCurrencies, [](const Currency &cur) { return cur.sign.front(); });
    return firstCharacters.has(c);
}

std::optional<CurrencyHit> currencyAt(const TextScanner &s, qsizetype i)
{
    if (!mayStartCurrency(s.at(i)))
        return std::nullopt;
    for (const Currency &c : kCurrencies) {
        const QStringView sign = view(c.sign);
        if (!s.startsWith(i, sign))
            continue;
        // HK$ or HKD inside a longer word is not a currency sign.
        if (TextScanner::isLatinLetter(sign.front().unicode()) && s.isLatinLetter(i - 1))
            continue;
        qsizetype end = i + sign.size();
        if (TextScanner::isLatinLetter(sign.back().unicode()) && s.isLatinLetter(end))
            continue;
        if (s.at(end) == u' ')
            ++end;
        return CurrencyHit{&c, end};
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
    return before == u'度' || !isMeasureWord(before);
}

std::optional<TwoSignHit> twoSignComparisonAt(const TextScanner &s, qsizetype i)
{
    const char16_t c = s.folded(i);
    if (!mayStartTwoSignComparison(c) || s.folded(i + 1) != u'=')
        return std::nullopt;
    for (const TwoSignWord &w : kTwoSignComparisons) {
        if (w.signs.front() == c)
            return TwoSignHit{&w, i + 2};
    }
    return std::nullopt;
}

std::optional<Number> numberAt(const TextScanner &s, qsizetype i)
{
    DigitRun run = s.digits(i);
    if (run.isEmpty())
        return std::nullopt;
    Number n = Number::ofRun(run);
    // Thousands separators: groups of exactly three digits after a lead of one to three. Any
    // other comma between digits separates the items of a list (1,2,3号).
    if (run.size() <= 3) {
        while (s.at(n.end) == u',') {
            const DigitRun group = s.digits(n.end + 1);
            if (group.size() != 3)
                break;
            n.appendGroup(group.ascii);
            n.end = group.end;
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

bool continuesAt(const TextScanner &s, qsizetype i)
{
    const char16_t c = s.folded(i);
    return (c == u'-' || c == u'.' || c == u':' || c == u'/' || c == u',') && s.isDigit(i + 1);
}

bool countsWithLiang(const TextScanner &s, qsizetype i)
{
    const char16_t c = s.at(i);
    if (isLiangMeasureWord(c) || (contains(kMagnitudes, c) && c != u'十'))
        return true;
    for (std::u16string_view w : kLiangMeasureTwoCharacterWords) {
        if (s.startsWith(i, view(w)))
            return true;
    }
    return false;
}

void appendUnitBefore(Words &out, const UnitHit *unit, bool rateSaid)
{
    if (!unit)
        return;
    if (!rateSaid)
        out += view(unit->unit->wordBefore);
    switch (unit->unit->kind) {
    case UnitKind::Percent:
        out += QStringView(u"百分之");
        break;
    case UnitKind::Permille:
        out += QStringView(u"千分之");
        break;
    case UnitKind::Suffix:
        break;
    }
}

void appendUnitAfter(Words &out, const UnitHit *unit)
{
    if (unit && unit->unit->kind == UnitKind::Suffix)
        out += view(unit->unit->word);
}

} // namespace velmora::normalize
