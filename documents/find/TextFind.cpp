/*
 * Finds a pattern in UTF-16 text in either direction with one Horspool search, run over reversed
 * iterators when going backward. The public functions clamp the range and pick the folded or exact
 * comparison; search() builds the searcher and the whole-word test, and the scan functions offer
 * it candidates until one is accepted. Nothing is stored between calls, so a caller continues by
 * passing a new bound.
 */
#include "documents/find/TextFind.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace velmora {

namespace {

constexpr char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c; }

// The searcher keys its skip table by this hash, so characters that FoldedEqual calls equal must
// hash alike; hashing the raw unit would break that for "A" and "a".
struct FoldedHash {
    size_t operator()(char16_t c) const { return std::hash<char16_t>()(fold(c)); }
};
struct FoldedEqual {
    bool operator()(char16_t a, char16_t b) const { return fold(a) == fold(b); }
};

bool isBreak(char16_t c) { return c == u'\n' || c == 0x2029 || c == 0x2028; }
// The byte before a word: a space or the line feed of CR LF.
bool opensWord(char16_t c) { return c == u' ' || isBreak(c); }
// The byte after a word: a space or the carriage return of CR LF.
bool closesWord(char16_t c) { return c == u' ' || isBreak(c); }

const char16_t *units(QStringView s) { return s.utf16(); }

// Offers each match in [begin, end), from the left, to accept(start) until it takes one; returns
// that start or -1.
template <class Searcher, class Accept>
qsizetype scanForward(const char16_t *text, qsizetype begin, qsizetype end, const Searcher &searcher, Accept accept)
{
    const char16_t *from = text + begin;
    const char16_t *last = text + end;
    while (from < last) {
        const char16_t *hit = searcher(from, last).first;
        if (hit == last)
            return -1;
        if (accept(qsizetype(hit - text)))
            return qsizetype(hit - text);
        // Moves on by one character, not by the match length, since a rejected match may overlap a
        // good one. For the whole word "a a" in "xa a a", the match at 1 fails because of the "x",
        // and the one at 3 is accepted.
        from = hit + 1;
    }
    return -1;
}

template <class Searcher, class Accept>
qsizetype scanBackward(const char16_t *text, qsizetype to, const Searcher &searcher, Accept accept)
{
    using Rev = std::reverse_iterator<const char16_t *>;
    // A reverse iterator built on text + to reads text[to - 1] first, so the character at to stays
    // outside the range.
    Rev from(text + to);
    const Rev last(text);
    while (from < last) {
        const auto [hit, hitEnd] = searcher(from, last);
        if (hit == last)
            return -1;
        // In reverse, the match runs from hit (its last character) to hitEnd.
        const qsizetype start = qsizetype(&*std::prev(hitEnd) - text);
        // Searching "ab ab" for "ab" with to = 5 meets the "b" at 4 first, and start becomes 3.
        if (accept(start))
            return start;
        from = std::next(hit);
    }
    return -1;
}

template <bool Folded>
qsizetype search(QStringView text, QStringView pattern, qsizetype from, qsizetype to, bool forward,
                 bool wholeWord)
{
    const qsizetype n = pattern.size();
    // An empty pattern would match at every position, so it counts as not found.
    if (n == 0 || to - from < n)
        return -1;
    const char16_t *t = units(text);
    const auto accept = [&](qsizetype s) {
        if (!wholeWord)
            return true;
        // The range test comes first and keeps t[s - 1] from being read before the text; the next
        // line does the same for its end.
        const bool startOk = s == from || opensWord(t[s - 1]);
        const bool endOk = s + n == to || closesWord(t[s + n]);
        return startOk && endOk;
    };
    using Hash = std::conditional_t<Folded, FoldedHash, std::hash<char16_t>>;
    using Eq = std::conditional_t<Folded, FoldedEqual, std::equal_to<char16_t>>;
    const char16_t *p = units(pattern);
    if (forward) {
        const std::boyer_moore_horspool_searcher searcher(p, p + n, Hash(), Eq());
        return scanForward(t, from, to, searcher, accept);
    }
    using Rev = std::reverse_iterator<const char16_t *>;
    // The pattern is reversed along with the text, so both are compared from their last
    // characters.
    const std::boyer_moore_horspool_searcher searcher(Rev(p + n), Rev(p), Hash(), Eq());
    return scanBackward(t, to, searcher, accept);
}

} // namespace

// The length never changes, so a position found in the folded copy is also valid in the original
// text.
QString foldLatin(QStringView text)
{
    QString folded = text.toString();
    for (QChar &c : folded)
        c = QChar(fold(c.unicode()));
    return folded;
}

bool foldedEqual(QStringView a, QStringView b)
{
    // The sizes are compared first because std::equal takes no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](QChar x, QChar y) {
               return fold(x.unicode()) == fold(y.unicode());
           });
}

qsizetype findForward(QStringView text, QStringView pattern, qsizetype from, const FindOptions &options)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    return options.matchCase ? search<false>(text, pattern, from, text.size(), true, options.wholeWord)
                             : search<true>(text, pattern, from, text.size(), true, options.wholeWord);
}

qsizetype findBackward(QStringView text, QStringView pattern, qsizetype to, const FindOptions &options)
{
    to = std::clamp<qsizetype>(to, 0, text.size());
    return options.matchCase ? search<false>(text, pattern, 0, to, false, options.wholeWord)
                             : search<true>(text, pattern, 0, to, false, options.wholeWord);
}

QString notFoundMessage(const QString &pattern, bool upward)
{
    return QLatin1Char('"') + pattern + QLatin1Char('"') + (upward ? QString() : QStringLiteral(" "))
        + QStringLiteral("没有找到。");
}

} // namespace velmora
