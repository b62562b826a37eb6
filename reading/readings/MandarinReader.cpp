#include "reading/readings/MandarinReader.h"

#include "reading/readings/ToneSandhi.h"

#include <algorithm>
#include <vector>

namespace velmora::readings {

namespace {

struct Word {
    qsizetype begin = 0;
    qsizetype length = 0;
    const WordTable::Entry *entry = nullptr;           // a table word of two or more characters
    const std::vector<std::string> *user = nullptr;    // a word of the user's list
};

// Buffers kept between runs: a long text has tens of thousands of short runs.
struct Scratch {
    std::vector<float> best;
    std::vector<qint32> choice;
    std::vector<const WordTable::Entry *> chosen;
    std::vector<const WordTable::Entry *> character;
    std::vector<Word> words;
    std::vector<Syllable> syllables;
};

Scratch &scratch()
{
    thread_local Scratch s;
    return s;
}

// The most likely split of run[a, b) into table words: the least sum of word costs.
void splitByTable(const WordTable *table, QStringView run, qsizetype a, qsizetype b, Scratch &s)
{
    if (!table) {
        for (qsizetype i = a; i < b; ++i)
            s.words.push_back({i, 1});
        return;
    }
    s.best[size_t(b)] = 0;
    for (qsizetype i = b - 1; i >= a; --i) {
        quint64 hash = WordTable::extend(WordTable::startHash(), run[i].unicode());
        const WordTable::Entry *e = table->find(run.mid(i, 1), hash);
        s.character[size_t(i)] = e && e->word ? e : nullptr;
        s.best[size_t(i)] = (s.character[size_t(i)] ? e->cost : table->unknownCost()) + s.best[size_t(i) + 1];
        s.choice[size_t(i)] = 1;
        s.chosen[size_t(i)] = nullptr;
        for (qsizetype len = 2; e && i + len <= b; ++len) {
            hash = WordTable::extend(hash, run[i + len - 1].unicode());
            e = table->find(run.mid(i, len), hash);
            if (e && e->word) {
                const float cost = e->cost + s.best[size_t(i + len)];
                if (cost < s.best[size_t(i)]) {
                    s.best[size_t(i)] = cost;
                    s.choice[size_t(i)] = qint32(len);
                    s.chosen[size_t(i)] = e;
                }
            }
        }
    }
    for (qsizetype i = a; i < b; i += s.choice[size_t(i)])
        s.words.push_back({i, s.choice[size_t(i)], s.chosen[size_t(i)]});
}

char toneOf(std::string_view syllable) { return syllable.empty() ? '5' : syllable.back(); }

} // namespace

MandarinReader::MandarinReader(std::shared_ptr<const WordTable> table, std::shared_ptr<const PronunciationList> user)
    : m_table(std::move(table)), m_user(std::move(user))
{
}

void MandarinReader::readRun(QStringView run, qsizetype offset, QList<SpokenSyllable> &out) const
{
    Scratch &s = scratch();
    const size_t n = size_t(run.size());
    s.best.resize(n + 1);
    s.choice.resize(n + 1);
    s.chosen.assign(n + 1, nullptr);
    s.character.assign(n + 1, nullptr);
    s.words.clear();

    // The user's words come first, longest first; the table splits what lies between them.
    qsizetype gap = 0;
    if (m_user && !m_user->isEmpty()) {
        for (qsizetype i = 0; i < run.size();) {
            qsizetype found = 0;
            const std::vector<std::string> *syllables = nullptr;
            if (m_user->mayBegin(run[i])) {
                for (qsizetype len = std::min<qsizetype>(m_user->maxLength(), run.size() - i); len >= 1; --len) {
                    if ((syllables = m_user->find(run.mid(i, len)))) {
                        found = len;
                        break;
                    }
                }
            }
            if (!found) {
                ++i;
                continue;
            }
            splitByTable(m_table.get(), run, gap, i, s);
            s.words.push_back({i, found, nullptr, syllables});
            i += found;
            gap = i;
        }
    }
    splitByTable(m_table.get(), run, gap, run.size(), s);

    s.syllables.assign(n, Syllable{});
    for (const Word &w : s.words) {
        for (qsizetype k = 0; k < w.length; ++k) {
            const size_t at = size_t(w.begin + k);
            Syllable &y = s.syllables[at];
            y.ch = run[qsizetype(at)].unicode();
            const WordTable::Entry *own = m_table ? s.character[at] : nullptr;
            if (m_table && !own && w.length > 1) // the table split left it unlooked-at
                own = m_table->find(run.mid(qsizetype(at), 1));
            y.ownTone = own && own->word ? m_table->tone(*own, 0) : '5';
            y.wordStart = k == 0;
            y.wordEnd = k == w.length - 1;
            if (w.user) {
                y.fixed = true;
                y.pinyin = (*w.user)[size_t(k)];
                y.tone = toneOf(y.pinyin);
                y.speakPinyin = true;
            } else if (w.entry) {
                y.tone = m_table->tone(*w.entry, int(k));
                y.pinyin = m_table->syllable(*w.entry, int(k));
                y.speakPinyin = !w.entry->engineReads;
            } else {
                y.tone = y.ownTone;
            }
            if (y.ch == u'一' && w.entry && !y.wordStart && !y.wordEnd) {
                for (qsizetype j = w.begin; j < w.begin + k && !y.endsInnerWord; ++j) {
                    const QStringView inner = run.mid(j, w.begin + k - j + 1);
                    const WordTable::Entry *e = m_table->find(inner);
                    y.endsInnerWord = e && e->word && inner != u"不一";
                }
            }
        }
    }
    applyToneChanges(s.syllables);
    for (size_t k = 0; k < n; ++k) {
        if (s.syllables[k].speakPinyin && !s.syllables[k].pinyin.empty())
            out.append({offset + qsizetype(k), s.syllables[k].pinyin});
    }
}

QList<SpokenSyllable> MandarinReader::spokenSyllables(QStringView text) const
{
    QList<SpokenSyllable> out;
    if (!m_table && (!m_user || m_user->isEmpty()))
        return out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isHan(text[i].unicode())) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isHan(text[end].unicode()))
            ++end;
        readRun(text.mid(i, end - i), i, out);
        i = end;
    }
    return out;
}

QString MandarinReader::engineText(QStringView text) const
{
    const QList<SpokenSyllable> spoken = spokenSyllables(text);
    if (spoken.isEmpty())
        return text.toString();
    QString result;
    result.reserve(text.size() + spoken.size() * 4);
    qsizetype pos = 0;
    qsizetype previous = -2;
    for (const SpokenSyllable &s : spoken) {
        result.append(text.mid(pos, s.position - pos));
        if (s.position == previous + 1)
            result.append(u' ');
        result.append(QLatin1StringView(s.pinyin.data(), qsizetype(s.pinyin.size())));
        previous = s.position;
        pos = s.position + 1;
    }
    result.append(text.mid(pos));
    return result;
}

} // namespace velmora::readings
