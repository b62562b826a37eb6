#include "reading/readings/MandarinReader.h"

#include "reading/readings/ContextRules.h"
#include "reading/readings/ToneSandhi.h"

#include <algorithm>
#include <thread>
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
    // The sentence being read: the syllables of its runs one after another, where each run
    // begins among them, and the characters the model is asked about.
    std::vector<Syllable> syllables;
    std::vector<qsizetype> positions; // per syllable, its place in the text
    std::vector<size_t> runStarts;
    struct Target {
        size_t syllable;
        int polyphone;
        int tableReading; // the reading its table word gives it; -1 outside a table word
        bool counted;     // that word has a frequency
    };
    std::vector<Target> targets;
    std::vector<qsizetype> targetPositions; // in the sentence
    std::vector<PolyphoneModel::Choice> choices;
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

// The model reads a sentence at a time: up to its end mark, or a line's end.
bool endsSentence(QChar c)
{
    switch (c.unicode()) {
    case u'。': case u'！': case u'？': case u'!': case u'?': case u'；': case u';': case u'…': case u'\n':
        return true;
    default:
        return false;
    }
}

// Which of the polyphone's readings the table's word gives it. A word the engine reads right
// keeps only its tones: its reading is the engine's own where the tone fits, else the one
// reading of that tone.
int tableReadingOf(const PolyphoneModel &model, int p, const Syllable &y, bool engineReads)
{
    if (!engineReads)
        return model.findReading(p, y.pinyin);
    const int engine = model.engineReading(p);
    if (engine >= 0 && toneOf(model.reading(p, engine)) == y.tone)
        return engine;
    int found = -1;
    for (int r = 0; r < model.readingCount(p); ++r) {
        if (toneOf(model.reading(p, r)) == y.tone) {
            if (found >= 0)
                return -1;
            found = r;
        }
    }
    return found;
}

} // namespace

MandarinReader::MandarinReader(std::shared_ptr<const WordTable> table, std::shared_ptr<const PronunciationList> user,
                               std::shared_ptr<const PolyphoneModel> model, ReaderRules rules)
    : m_table(std::move(table)), m_user(std::move(user)), m_model(std::move(model)), m_rules(rules)
{
}

void MandarinReader::readRun(QStringView run, qsizetype offset, qsizetype sentenceStart, qsizetype sentenceLength) const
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

    const size_t first = s.syllables.size();
    s.runStarts.push_back(first);
    s.syllables.resize(first + n, Syllable{});
    for (size_t k = 0; k < n; ++k)
        s.positions.push_back(offset + qsizetype(k));
    for (const Word &w : s.words) {
        for (qsizetype k = 0; k < w.length; ++k) {
            const size_t at = size_t(w.begin + k);
            Syllable &y = s.syllables[first + at];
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
                // A character of one reading the engine says otherwise alone (框 kuāng for kuàng, 朵
                // with a neutral tone) gets its pinyin; the model's characters are the model's.
                if (own && !own->engineReads && w.length == 1 && (!m_model || m_model->polyphone(y.ch) < 0)) {
                    y.pinyin = m_table->syllable(*own, 0);
                    y.speakPinyin = !y.pinyin.empty();
                }
            }
            if (y.ch == u'一' && w.entry && !y.wordStart && !y.wordEnd) {
                for (qsizetype j = w.begin; j < w.begin + k && !y.endsInnerWord; ++j) {
                    const QStringView inner = run.mid(j, w.begin + k - j + 1);
                    const WordTable::Entry *e = m_table->find(inner);
                    y.endsInnerWord = e && e->word && inner != u"不一";
                }
            }
            const int p = m_model && !w.user ? m_model->polyphone(y.ch) : -1;
            if (p < 0)
                continue;
            const int tableReading = w.entry ? tableReadingOf(*m_model, p, y, w.entry->engineReads) : -1;
            if (w.entry && (tableReading < 0 || m_rules.disagreement == Disagreement::TableWins
                            || (m_rules.disagreement == Disagreement::ModelInRareWords && w.entry->counted)
                            || (m_rules.disagreement == Disagreement::ModelWhenSure
                                && (sentenceLength < m_rules.minCharacters
                                    || (w.entry->counted && w.entry->cost <= m_rules.commonWordCost)))))
                continue; // the word decides
            s.targets.push_back({first + at, p, tableReading, w.entry && w.entry->counted});
            s.targetPositions.push_back(offset + qsizetype(at) - sentenceStart);
        }
    }
}

void MandarinReader::decideWithModel(QStringView sentence) const
{
    Scratch &s = scratch();
    s.choices.resize(s.targets.size());
    m_model->choose(sentence, s.targetPositions, s.choices);
    for (size_t k = 0; k < s.targets.size(); ++k) {
        const Scratch::Target &t = s.targets[k];
        const PolyphoneModel::Choice &choice = s.choices[k];
        Syllable &y = s.syllables[t.syllable];
        int pick = choice.best;
        if (t.tableReading >= 0) {
            const std::string_view word = m_model->reading(t.polyphone, t.tableReading);
            const std::string_view model = m_model->reading(t.polyphone, pick);
            // (A sentence too short for the model to judge had its words decided when it was read.)
            const bool sure = choice.score[size_t(pick)] - choice.score[size_t(t.tableReading)] >= m_rules.margin;
            // A neutral tone of the word stays: the model knows the syllable, not how it is said in the word.
            const bool neutral = y.tone == '5' && word.substr(0, word.size() - 1) == model.substr(0, model.size() - 1);
            if (neutral || (m_rules.disagreement == Disagreement::ModelWhenSure && !sure))
                pick = t.tableReading;
            if (pick == t.tableReading)
                continue; // as the table reads it
        }
        if (pick < 0)
            continue;
        const std::string_view reading = m_model->reading(t.polyphone, pick);
        y.tone = toneOf(reading);
        if (!m_rules.alwaysHandOver && t.tableReading < 0 && pick == m_model->engineReading(t.polyphone)
            && !y.speakPinyin)
            continue; // the engine says it so by itself
        y.pinyin = reading;
        y.speakPinyin = true;
    }
}

void MandarinReader::readSentence(QStringView text, qsizetype begin, qsizetype end, QList<SpokenSyllable> &out) const
{
    Scratch &s = scratch();
    s.syllables.clear();
    s.positions.clear();
    s.runStarts.clear();
    s.targets.clear();
    s.targetPositions.clear();
    qsizetype i = begin;
    while (i < end) {
        if (!isHan(text[i].unicode())) {
            ++i;
            continue;
        }
        qsizetype runEnd = i + 1;
        while (runEnd < end && isHan(text[runEnd].unicode()))
            ++runEnd;
        readRun(text.mid(i, runEnd - i), i, begin, end - begin);
        i = runEnd;
    }
    if (!s.targets.empty())
        decideWithModel(text.mid(begin, end - begin));
    s.runStarts.push_back(s.syllables.size());
    for (size_t r = 0; r + 1 < s.runStarts.size(); ++r) {
        const auto run = std::span<Syllable>(s.syllables).subspan(s.runStarts[r], s.runStarts[r + 1] - s.runStarts[r]);
        if (m_rules.contextRules && m_table) // the rules read the table's split
            applyContextRules(run, m_model.get());
        applyToneChanges(run);
    }
    for (size_t k = 0; k < s.syllables.size(); ++k) {
        if (s.syllables[k].speakPinyin && !s.syllables[k].pinyin.empty())
            out.append({s.positions[k], s.syllables[k].pinyin});
    }
}

void MandarinReader::readSentences(QStringView text, qsizetype begin, qsizetype end, QList<SpokenSyllable> &out) const
{
    qsizetype i = begin;
    while (i < end) {
        qsizetype sentenceEnd = i;
        while (sentenceEnd < end && !endsSentence(text[sentenceEnd]))
            ++sentenceEnd;
        sentenceEnd = std::min(sentenceEnd + 1, end);
        readSentence(text, i, sentenceEnd, out);
        i = sentenceEnd;
    }
}

QList<SpokenSyllable> MandarinReader::spokenSyllables(QStringView text) const
{
    QList<SpokenSyllable> out;
    if (!m_table && !m_model && (!m_user || m_user->isEmpty()))
        return out;
    // A long text (a whole document for export) is read in pieces on several threads: each
    // sentence is read on its own, so pieces that end where sentences end give the same result.
    // The processors are counted only for such a text: the count is read from a file each time.
    constexpr qsizetype kPiece = 32 * 1024;
    const qsizetype pieces = m_model && text.size() >= 2 * kPiece
        ? std::min<qsizetype>({std::max(1u, std::thread::hardware_concurrency()), 8, text.size() / kPiece})
        : 1;
    if (pieces <= 1) {
        readSentences(text, 0, text.size(), out);
        return out;
    }
    std::vector<qsizetype> bounds{0};
    for (qsizetype k = 1; k < pieces; ++k) {
        qsizetype at = std::max(bounds.back(), text.size() * k / pieces);
        while (at < text.size() && !endsSentence(text[at]))
            ++at;
        bounds.push_back(std::min(at + 1, text.size()));
    }
    bounds.push_back(text.size());
    std::vector<QList<SpokenSyllable>> parts;
    parts.resize(size_t(pieces));
    {
        std::vector<std::jthread> threads;
        for (qsizetype k = 1; k < pieces; ++k)
            threads.emplace_back([&, k] { readSentences(text, bounds[size_t(k)], bounds[size_t(k) + 1], parts[size_t(k)]); });
        readSentences(text, bounds[0], bounds[1], parts[0]);
    }
    for (const QList<SpokenSyllable> &part : parts)
        out.append(part);
    return out;
}

QString MandarinReader::engineText(QStringView text) const
{
    return withSyllables(text, spokenSyllables(text));
}

QString MandarinReader::withSyllables(QStringView text, const QList<SpokenSyllable> &spoken)
{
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
