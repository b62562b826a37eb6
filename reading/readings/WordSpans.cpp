/*
 * Cuts a text into spans, as offsets into the whole text, in ascending order and without overlap.
 * wordSpans decides by a run's first character how far it goes; a run of Han characters goes to
 * splitRun, which takes out the user's words and leaves the gaps between them to splitByTable.
 * coveringWords works on the finished list and relies on its order.
 */
#include "reading/readings/WordSpans.h"

#include <algorithm>

namespace velmora::readings {

namespace {

bool isLatin(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c.isLetter() && c.unicode() < 0x250); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// run[a, b) split by the table into its least costly words (a word costs -ln of its probability).
void splitByTable(const WordTable *table, QStringView run, qsizetype a, qsizetype b, qsizetype offset,
                  std::vector<WordSpan> &out)
{
    if (!table) {
        for (qsizetype i = a; i < b; ++i)
            out.push_back({offset + i, offset + i + 1});
        return;
    }
    // Works from the end: best[k] is the least cost of run[a + k, b) and choice[k] the length of
    // its first word. best[n] stays 0 for the empty rest, so an empty range adds nothing.
    const size_t n = size_t(b - a);
    std::vector<float> best(n + 1, 0);
    std::vector<qsizetype> choice(n + 1, 1);
    for (qsizetype i = b - 1; i >= a; --i) {
        quint64 hash = WordTable::extend(WordTable::startHash(), run[i].unicode());
        const WordTable::Entry *e = table->find(run.mid(i, 1), hash);
        const size_t at = size_t(i - a);
        best[at] = (e && e->word ? e->cost : table->unknownCost()) + best[at + 1];
        choice[at] = 1;
        // Stops at the first miss, since every beginning of a key has an entry, even where it is
        // no word itself.
        for (qsizetype len = 2; e && i + len <= b; ++len) {
            hash = WordTable::extend(hash, run[i + len - 1].unicode());
            e = table->find(run.mid(i, len), hash);
            // With costs 5 and 6 for two characters and 9 for the pair, 9 beats 11 and the pair is
            // taken; a tie keeps the shorter word.
            if (e && e->word && e->cost + best[at + size_t(len)] < best[at]) {
                best[at] = e->cost + best[at + size_t(len)];
                choice[at] = len;
            }
        }
    }
    for (qsizetype i = a; i < b; i += choice[size_t(i - a)])
        out.push_back({offset + i, offset + i + choice[size_t(i - a)]});
}

void splitRun(QStringView run, qsizetype offset, const WordTable *table, const PronunciationList *user,
              std::vector<WordSpan> &out)
{
    // What lies from gap up to i has not been given out yet. In a run of five with a user's word
    // at [2, 4) the table splits [0, 2) and [4, 5), so no table word crosses into the user's.
    qsizetype gap = 0;
    if (user && !user->isEmpty()) {
        for (qsizetype i = 0; i < run.size();) {
            qsizetype found = 0;
            if (user->mayBegin(run[i])) {
                for (qsizetype len = std::min<qsizetype>(user->maxLength(), run.size() - i); len >= 1; --len) {
                    if (user->find(run.mid(i, len))) {
                        found = len;
                        break;
                    }
                }
            }
            if (!found) {
                ++i;
                continue;
            }
            splitByTable(table, run, gap, i, offset, out);
            out.push_back({offset + i, offset + i + found});
            i += found;
            gap = i;
        }
    }
    splitByTable(table, run, gap, run.size(), offset, out);
}

} // namespace

std::vector<WordSpan> wordSpans(QStringView text, const WordTable *table, const PronunciationList *user)
{
    std::vector<WordSpan> words;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        qsizetype end = i + 1;
        if (isHan(c.unicode())) {
            while (end < text.size() && isHan(text[end].unicode()))
                ++end;
            splitRun(text.mid(i, end - i), i, table, user, words);
        } else if (isLatin(c)) {
            // An apostrophe joins only before another Latin letter: don't is one word, the last
            // mark of dogs' stands alone.
            while (end < text.size()
                   && (isLatin(text[end]) || isDigit(text[end]) || text[end].category() == QChar::Mark_NonSpacing
                       || ((text[end] == u'\'' || text[end] == u'’') && end + 1 < text.size() && isLatin(text[end + 1]))))
                ++end;
            words.push_back({i, end});
        } else if (isDigit(c)) {
            while (end < text.size() && isDigit(text[end]))
                ++end;
            words.push_back({i, end});
        } else if (c.isHighSurrogate() && end < text.size() && text[end].isLowSurrogate()) {
            ++end;
            words.push_back({i, end});
        } else if (!c.isSpace()) {
            words.push_back({i, end});
        }
        i = end;
    }
    return words;
}

WordSpan coveringWords(const std::vector<WordSpan> &words, qsizetype begin, qsizetype end)
{
    WordSpan result{begin, end};
    // The first word that ends after begin, then every word that starts before end.
    auto it = std::lower_bound(words.begin(), words.end(), begin,
                               [](const WordSpan &w, qsizetype at) { return w.end <= at; });
    // An empty span counts as one unit wide, so that a bare position finds its word: with words
    // [0, 2) and [2, 5), begin = end = 2 gives [2, 5).
    const qsizetype last = std::max(end, begin + 1);
    bool any = false;
    for (; it != words.end() && it->begin < last; ++it) {
        if (!any) {
            result.begin = std::min(begin, it->begin);
            any = true;
        }
        result.end = std::max(result.end, it->end);
    }
    return result;
}

} // namespace velmora::readings
