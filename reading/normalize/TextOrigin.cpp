/*
 * Maps the characters of a rewritten text back to spans of the text it was made from. Two texts
 * are compared for the characters they share, the gaps between these become rewritten stretches,
 * and one input span is then stored per output character. Known positions can be given directly
 * instead, which skips the comparison. Maps of successive steps are chained from the latest back
 * to the earliest, and every lookup, chaining included, goes through the same union of spans.
 */
#include "reading/normalize/TextOrigin.h"

#include <algorithm>

namespace velmora {

namespace {

// Beyond this many differences the middle of the two texts is taken as one rewritten stretch:
// the steps change a little of a chunk, and an alignment of texts that share nothing costs the
// square of their length for no better answer.
constexpr qsizetype kMaxDifferences = 600;

// Indices into the two whole texts, not into the trimmed middle parts.
struct Match {
    qsizetype input;
    qsizetype output;
};

// The kept characters, in order: a shortest edit script between the two texts (the greedy
// forward search with its trace kept, then walked back). Common ends are matched first.
std::vector<Match> matchKept(QStringView a, QStringView b)
{
    std::vector<Match> matches;
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    // The suffix may use only what the prefix left, so no character is matched twice: for "aa" and
    // "aaa" the prefix takes two and the suffix none.
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
           && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    for (qsizetype i = 0; i < prefix; ++i)
        matches.push_back({i, i});

    const QStringView x = a.mid(prefix, a.size() - prefix - suffix);
    const QStringView y = b.mid(prefix, b.size() - prefix - suffix);
    const qsizetype n = x.size();
    const qsizetype m = y.size();
    if (n > 0 && m > 0) {
        const qsizetype limit = std::min(n + m, kMaxDifferences);
        // Diagonal k = i - j can be negative, so v is indexed from offset. The extra slot at each
        // side is there because step d also reads k - 1 and k + 1.
        const qsizetype offset = limit + 1;
        std::vector<qsizetype> v(size_t(2 * offset + 1), 0);
        // trace[d]: v[k] for k in [-d - 1, d + 1] before step d.
        std::vector<std::vector<qsizetype>> trace;
        qsizetype found = -1;
        for (qsizetype d = 0; d <= limit && found < 0; ++d) {
            trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
            // After d edits i - j has the parity of d, so step d writes every other diagonal and
            // reads only those that step d - 1 left in between. This lets one array serve both
            // steps.
            for (qsizetype k = -d; k <= d; k += 2) {
                // v[k] is the furthest i reached on diagonal k. Coming from k + 1 puts in an
                // output character and leaves i as it is; coming from k - 1 drops an input
                // character. The edges have only one neighbour to come from.
                qsizetype i = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                    ? v[size_t(offset + k + 1)]
                    : v[size_t(offset + k - 1)] + 1;
                qsizetype j = i - k;
                while (i < n && j < m && x[i] == y[j]) {
                    ++i;
                    ++j;
                }
                v[size_t(offset + k)] = i;
                if (i >= n && j >= m) {
                    found = d;
                    break;
                }
            }
        }
        // When the limit is reached first, nothing in the middle is matched and it becomes a
        // single stretch.
        if (found >= 0) {
            std::vector<Match> middle;
            qsizetype i = n;
            qsizetype j = m;
            for (qsizetype d = found; d > 0; --d) {
                const std::vector<qsizetype> &t = trace[size_t(d)];
                const auto at = [&](qsizetype k) { return t[size_t(k + d + 1)]; };
                const qsizetype k = i - j;
                // Must choose as the forward search did, ties included, or the walk leaves the
                // recorded path. For "1点2" and "一点二" the search ends at d = 4, and the walk back
                // finds 点 at (1, 1) in step 2.
                const qsizetype previous = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
                const qsizetype pi = at(previous);
                const qsizetype pj = pi - previous;
                // The diagonal run after the edit of this step.
                const qsizetype si = previous == k + 1 ? pi : pi + 1;
                const qsizetype sj = previous == k + 1 ? pj + 1 : pj;
                while (i > si && j > sj) {
                    --i;
                    --j;
                    middle.push_back({prefix + i, prefix + j});
                }
                i = pi;
                j = pj;
            }
            // Step 0 has no edit: what remains lies on diagonal 0, so i and j reach zero together.
            while (i > 0 && j > 0) {
                --i;
                --j;
                middle.push_back({prefix + i, prefix + j});
            }
            // The walk back collected matches from the end; they are reversed because
            // rewrittenStretches needs both indices ascending.
            matches.insert(matches.end(), middle.rbegin(), middle.rend());
        }
    }
    for (qsizetype s = suffix; s > 0; --s)
        matches.push_back({a.size() - s, b.size() - s});
    return matches;
}

struct Stretch {
    TextSpan input;
    TextSpan output;
};

// The stretches between kept characters: output that replaced input (either may be empty).
std::vector<Stretch> rewrittenStretches(const std::vector<Match> &kept, qsizetype inputSize, qsizetype outputSize)
{
    std::vector<Stretch> stretches;
    qsizetype i = 0;
    qsizetype j = 0;
    // Adjacent kept characters leave no gap and add no stretch.
    const auto close = [&](qsizetype ni, qsizetype nj) {
        if (ni > i || nj > j)
            stretches.push_back({{i, ni}, {j, nj}});
    };
    for (const Match &k : kept) {
        close(k.input, k.output);
        i = k.input + 1;
        j = k.output + 1;
    }
    // Covers what follows the last kept character, or both whole texts when none was kept.
    close(inputSize, outputSize);
    return stretches;
}

} // namespace

TextOrigin TextOrigin::identity(qsizetype length)
{
    TextOrigin o;
    o.m_from.resize(size_t(std::max<qsizetype>(length, 0)));
    for (qsizetype i = 0; i < qsizetype(o.m_from.size()); ++i)
        o.m_from[size_t(i)] = {i, i + 1};
    return o;
}

// Runs backwards so that the next input position is known at each inserted character; those at the
// end get inputSize. {0, -1, 1} with size 2 gives [0,1), [1,1), [1,2).
TextOrigin TextOrigin::fromPositions(const std::vector<qsizetype> &inputOf, qsizetype inputSize)
{
    TextOrigin o;
    o.m_from.resize(inputOf.size());
    // A character put in stands where the next input character does.
    qsizetype next = inputSize;
    for (size_t i = inputOf.size(); i-- > 0;) {
        if (inputOf[i] >= 0) {
            o.m_from[i] = {inputOf[i], inputOf[i] + 1};
            next = inputOf[i];
        } else {
            o.m_from[i] = {next, next};
        }
    }
    return o;
}

TextOrigin TextOrigin::aligned(QStringView input, QStringView output)
{
    // An empty function turns off the joining of the following character.
    return alignedWithContext(input, output, {});
}

TextOrigin TextOrigin::alignedWithContext(QStringView input, QStringView output,
                                          const std::function<QString(const QString &)> &rewrite)
{
    TextOrigin o;
    if (input == output)
        return identity(input.size());
    const std::vector<Match> kept = matchKept(input, output);
    const std::vector<Stretch> stretches = rewrittenStretches(kept, input.size(), output.size());
    o.m_from.resize(size_t(output.size()));
    for (const Match &k : kept)
        o.m_from[size_t(k.output)] = {k.input, k.input + 1};
    // Runs after the kept characters have their own spans, since joining overwrites one of them.
    // For "2024年" the stretch is [0,4); as "2024" alone is spelt differently, 年 and the four
    // characters before it all get [0,5).
    for (const Stretch &s : stretches) {
        TextSpan source = s.input.isEmpty() ? TextSpan{s.input.begin, s.input.begin} : s.input;
        // A kept character right after the stretch that the rewrite read with it joins it.
        if (rewrite && !s.input.isEmpty() && !s.output.isEmpty() && s.input.end < input.size()
            && s.output.end < output.size() && input[s.input.end] == output[s.output.end]
            && rewrite(input.mid(s.input.begin, s.input.end - s.input.begin).toString())
                != output.mid(s.output.begin, s.output.end - s.output.begin)) {
            source.end = s.input.end + 1;
            o.m_from[size_t(s.output.end)] = source;
        }
        for (qsizetype j = s.output.begin; j < s.output.end; ++j)
            o.m_from[size_t(j)] = source;
    }
    return o;
}

// The input of this origin must be the output of earlier, since its spans are used as indices
// there.
TextOrigin TextOrigin::through(const TextOrigin &earlier) const
{
    TextOrigin o;
    o.m_from.reserve(m_from.size());
    for (const TextSpan &s : m_from) {
        if (s.isEmpty()) {
            // An inserted character keeps only a place: the start of what the earlier character
            // there came from, or, past the end, the end of the last one's source.
            const qsizetype at = s.begin < earlier.size() ? earlier.at(s.begin).begin
                : earlier.size() > 0                      ? earlier.at(earlier.size() - 1).end
                                                          : 0;
            o.m_from.push_back({at, at});
        } else {
            o.m_from.push_back(earlier.of(s.begin, s.end));
        }
    }
    return o;
}

// Out-of-range arguments are clamped. The spans are not shifted: they still count from the start
// of the whole input.
TextOrigin TextOrigin::mid(qsizetype from, qsizetype length) const
{
    TextOrigin o;
    from = std::clamp<qsizetype>(from, 0, size());
    length = std::clamp<qsizetype>(length, 0, size() - from);
    o.m_from.assign(m_from.begin() + from, m_from.begin() + from + length);
    return o;
}

// The result is the smallest span around all the sources, so it can include input between them
// that none of the characters came from. An empty or out-of-range request gives {0, 0}.
TextSpan TextOrigin::of(qsizetype begin, qsizetype end) const
{
    begin = std::clamp<qsizetype>(begin, 0, size());
    end = std::clamp<qsizetype>(end, begin, size());
    TextSpan result;
    bool any = false;
    for (qsizetype i = begin; i < end; ++i) {
        const TextSpan &s = m_from[size_t(i)];
        // Inserted characters have no source and must not widen the span; only if there is nothing
        // else does the first one's place become the result.
        if (s.isEmpty())
            continue;
        if (!any) {
            result = s;
            any = true;
        } else {
            result.begin = std::min(result.begin, s.begin);
            result.end = std::max(result.end, s.end);
        }
    }
    if (!any && begin < end)
        result = {m_from[size_t(begin)].begin, m_from[size_t(begin)].begin};
    return result;
}

} // namespace velmora
