// How well the Mandarin readings read characters with several readings, for each rule of the
// word table against the polyphone model:
//   - a benchmark's sentences, one marked character each ("sentence<TAB>index among the Chinese
//     characters<TAB>pinyin"), normalised as the program does before it reads (the text before
//     and after the marked character each on its own, so that the character keeps its place),
//     scored on the pinyin the program decides (handed to the engine, or the engine's own reading
//     of the character) and on the engine's phonemes of what it is given;
//   - the everyday phrases of the tests, each right only when every syllable sounds as it should.
// Both figures are given twice: strictly, and with a word's neutral tone counted as the full tone
// the benchmark marks (关系 guan1 xi5 where it has xi4): the program keeps the neutral tones of
// its words on purpose.
//   - everyday sentences written for it (bench/readings/everyday), each right only when every
//     syllable sounds as one of the ways written for it, and each of its characters with several
//     readings right when the pinyin decided for it is one of them.
// Usage: measure_readings DEV.tsv [PHRASES.tsv [SENTENCES.tsv...]]   (bench/readings/measure-readings.sh)

#include "reading/normalize/SpeechText.h"
#include "reading/readings/MandarinReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

using namespace velmora::readings;

namespace {

struct Marked {
    QString sentence;
    qsizetype position;
    QString pinyin;
};

QList<QStringList> readTsv(const QString &path)
{
    QList<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#'))
            rows.append(QString::fromUtf8(line).split(u'\t'));
    }
    return rows;
}

QString markerPhonemes()
{
    QProcess probe;
    probe.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"), QStringLiteral("-x"),
                                              QStringLiteral("-q"), QStringLiteral("龘。")});
    probe.waitForFinished(-1);
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

// The engine's phonemes of each text, several engines at a time. A marker line follows each text,
// so that a text the engine says in several clauses stays one.
QList<QString> phonemeLines(const QStringList &texts)
{
    static const QString marker = markerPhonemes();
    constexpr int kEngines = 12;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> engines;
    const qsizetype per = std::max<qsizetype>(1, (texts.size() + kEngines - 1) / kEngines);
    for (qsizetype from = 0; from < texts.size(); from += per) {
        const QString in = dir.filePath(QStringLiteral("in%1.txt").arg(from));
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QString input;
        for (const QString &t : texts.mid(from, per))
            input += t + QStringLiteral("。\n龘。\n");
        file.write(input.toUtf8());
        file.close();
        auto espeak = std::make_unique<QProcess>();
        espeak->setStandardOutputFile(in + QStringLiteral(".out"));
        espeak->start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("cmn-latn-pinyin"),
                                                    QStringLiteral("-x"), QStringLiteral("-q"), QStringLiteral("-f"), in});
        engines.push_back(std::move(espeak));
    }
    QList<QString> result;
    qsizetype from = 0;
    for (auto &espeak : engines) {
        espeak->waitForFinished(-1);
        QFile out(dir.filePath(QStringLiteral("in%1.txt.out").arg(from)));
        from += per;
        if (!out.open(QIODevice::ReadOnly))
            return {};
        QString current;
        for (const QString &line : QString::fromUtf8(out.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            if (line.trimmed() == marker) {
                result.append(current);
                current.clear();
            } else {
                current += line.trimmed() + u' ';
            }
        }
    }
    return result;
}

QString gold(QString pinyin) { return pinyin.replace(QStringLiteral("u:"), QStringLiteral("v")); }

// Where the program ends a sentence for the model.
bool sentenceEnd(QChar c) { return QStringView(u"。！？!?；;…\n").contains(c); }

// The sentence the program reads the character at position in: from after the previous sentence
// end to its own end mark, as [begin, end).
std::pair<qsizetype, qsizetype> sentenceAround(QStringView line, qsizetype position)
{
    qsizetype begin = position, end = position;
    while (begin > 0 && !sentenceEnd(line[begin - 1]))
        --begin;
    while (end < line.size() && !sentenceEnd(line[end]))
        ++end;
    return {begin, std::min(end + 1, line.size())};
}

QString viewText(std::string_view v) { return QString::fromLatin1(v.data(), qsizetype(v.size())); }

// The table word of two or more characters that character `at` of the text falls in, by the
// reader's own split (the least sum of word costs over the run of Chinese characters); null when
// the character stands alone. `offset` is set to its place in the word.
const WordTable::Entry *wordAt(const WordTable &table, QStringView text, qsizetype at, int *offset)
{
    qsizetype a = at, b = at + 1;
    while (a > 0 && isHan(text[a - 1].unicode()))
        --a;
    while (b < text.size() && isHan(text[b].unicode()))
        ++b;
    const QStringView run = text.mid(a, b - a);
    const qsizetype n = run.size();
    std::vector<float> best(size_t(n) + 1, 0);
    std::vector<qsizetype> length(size_t(n) + 1, 1);
    std::vector<const WordTable::Entry *> chosen(size_t(n) + 1, nullptr);
    for (qsizetype i = n - 1; i >= 0; --i) {
        quint64 hash = WordTable::extend(WordTable::startHash(), run[i].unicode());
        const WordTable::Entry *e = table.find(run.mid(i, 1), hash);
        best[size_t(i)] = (e && e->word ? e->cost : table.unknownCost()) + best[size_t(i) + 1];
        for (qsizetype len = 2; e && i + len <= n; ++len) {
            hash = WordTable::extend(hash, run[i + len - 1].unicode());
            e = table.find(run.mid(i, len), hash);
            if (e && e->word && e->cost + best[size_t(i + len)] < best[size_t(i)]) {
                best[size_t(i)] = e->cost + best[size_t(i + len)];
                length[size_t(i)] = len;
                chosen[size_t(i)] = e;
            }
        }
    }
    for (qsizetype i = 0; i < n; i += length[size_t(i)]) {
        if (at - a < i + length[size_t(i)]) {
            *offset = int(at - a - i);
            return chosen[size_t(i)];
        }
    }
    return nullptr;
}

// What the engine says for a polyphone inside a word it reads right by itself, as the reader takes
// it: its reading alone where the word's tone fits, else the one reading of that tone; empty when
// that leaves it open.
QString engineReadingInWord(const PolyphoneModel &model, int p, char tone)
{
    const int engine = model.engineReading(p);
    if (engine >= 0 && model.reading(p, engine).back() == tone)
        return viewText(model.reading(p, engine));
    QString found;
    for (int r = 0; r < model.readingCount(p); ++r) {
        if (model.reading(p, r).back() == tone) {
            if (!found.isEmpty())
                return {};
            found = viewText(model.reading(p, r));
        }
    }
    return found;
}

// An everyday sentence of bench/readings/everyday: its text and, per Chinese character, the
// syllables a listener accepts there (more than one where either tone is said).
struct Everyday {
    QString sentence;
    QList<qsizetype> positions;      // of its Chinese characters
    QList<QStringList> accepted;     // per Chinese character
};

QList<Everyday> readEveryday(const QString &path)
{
    QList<Everyday> out;
    for (const QStringList &row : readTsv(path)) {
        if (row.size() < 2)
            continue;
        Everyday e;
        e.sentence = row[0];
        const QStringList syllables = row[1].split(u' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < e.sentence.size(); ++i) {
            if (isHan(e.sentence[i].unicode()))
                e.positions.append(i);
        }
        if (syllables.size() != e.positions.size()) {
            std::fprintf(stderr, "%s: %s has %d characters and %d syllables\n", qPrintable(path), qPrintable(e.sentence),
                         int(e.positions.size()), int(syllables.size()));
            continue;
        }
        for (const QString &y : syllables)
            e.accepted.append(y.split(u'/'));
        out.append(e);
    }
    return out;
}

// The sentence as the engine is to hear it: every Chinese character replaced by the pick-th of its
// accepted syllables, where `pick` counts through the characters that have more than one.
QString everydayWanted(const Everyday &e, qsizetype pick)
{
    QString out;
    qsizetype from = 0;
    for (qsizetype k = 0; k < e.positions.size(); ++k) {
        out += QStringView(e.sentence).mid(from, e.positions[k] - from);
        if (k > 0 && e.positions[k - 1] == e.positions[k] - 1)
            out += u' ';
        const QStringList &a = e.accepted[k];
        qsizetype choice = 0;
        if (a.size() > 1) {
            choice = pick % a.size();
            pick /= a.size();
        }
        out += a[choice];
        from = e.positions[k] + 1;
    }
    return out + e.sentence.mid(from);
}

qsizetype everydayVariants(const Everyday &e)
{
    qsizetype n = 1;
    for (const QStringList &a : e.accepted)
        n *= std::max<qsizetype>(1, a.size());
    return std::min<qsizetype>(n, 256);
}

struct EverydayScore {
    int sentences = 0, sentencesRight = 0, polyphones = 0, polyphonesRight = 0;
    QStringList wrong;
};

struct Rule {
    const char *name;
    bool model;
    ReaderRules rules;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: measure_readings DEV.tsv [PHRASES.tsv [SENTENCES.tsv...]]\n");
        return 2;
    }
    QString error;
    // MEASURE_WORDS=file measures another word table (either form) in place of the delivered one.
    const QString words = qEnvironmentVariable("MEASURE_WORDS", QStringLiteral(VELMORA_WORD_TABLE));
    const auto table = WordTable::load(words, &error);
    const auto model = PolyphoneModel::load(QStringLiteral(VELMORA_POLYPHONES), &error);
    if (!table || !model) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QList<Marked> dev;
    for (const QStringList &row : readTsv(QString::fromLocal8Bit(argv[1]))) {
        if (row.size() < 3)
            continue;
        qsizetype han = row[1].toInt(), at = -1;
        for (qsizetype i = 0, n = 0; i < row[0].size(); ++i) {
            if (isHan(row[0][i].unicode()) && n++ == han) {
                at = i;
                break;
            }
        }
        if (at < 0)
            continue;
        const QString before = velmora::normalizeChinese(row[0].left(at), velmora::ChineseVariant::Mandarin);
        const QString after = velmora::normalizeChinese(row[0].mid(at + 1), velmora::ChineseVariant::Mandarin);
        dev.append({before + row[0][at] + after, before.size(), gold(row[2])});
    }
    const QList<QStringList> phrases = argc > 2 ? readTsv(QString::fromLocal8Bit(argv[2])) : QList<QStringList>();
    QStringList phraseWanted;
    for (const QStringList &p : phrases)
        phraseWanted.append(p.value(1));
    const QList<QString> wantedSounds = phonemeLines(phraseWanted);
    // The everyday sentences (argv[3], argv[4], ...): each file measured on its own, the sounds
    // of every accepted way of saying each sentence made once.
    struct EverydaySet {
        QString name;
        QList<Everyday> sentences;
        QList<QStringList> sounds; // per sentence, the phonemes of each accepted way
    };
    QList<EverydaySet> everyday;
    for (int a = 3; a < argc; ++a) {
        EverydaySet set;
        set.name = QFileInfo(QString::fromLocal8Bit(argv[a])).completeBaseName();
        set.sentences = readEveryday(QString::fromLocal8Bit(argv[a]));
        QStringList texts;
        QList<qsizetype> counts;
        for (const Everyday &e : set.sentences) {
            counts.append(everydayVariants(e));
            for (qsizetype v = 0; v < counts.back(); ++v)
                texts.append(everydayWanted(e, v));
        }
        const QList<QString> sounds = phonemeLines(texts);
        qsizetype at = 0;
        for (qsizetype n : counts) {
            set.sounds.append(QStringList(sounds.mid(at, n)));
            at += n;
        }
        everyday.append(set);
    }

    const Rule rules[] = {
        {"word table only (no model)", false, {}},
        {"table wins, engine's own not handed", true, {Disagreement::TableWins, 0, 0, false}},
        {"table wins", true, {Disagreement::TableWins, 0, 0, true}},
        {"model wins", true, {Disagreement::ModelWins, 0, 0, true}},
        {"model in words without frequency", true, {Disagreement::ModelInRareWords, 0, 0, true}},
        {"model when sure by 2", true, {Disagreement::ModelWhenSure, 2, 0, true}},
        {"model when sure by 2, 15+ chars", true, {Disagreement::ModelWhenSure, 2, 15, true}},
        {"model when sure by 4, 15+ chars", true, {Disagreement::ModelWhenSure, 4, 15, true}},
        {"model when sure by 2, 25+ chars", true, {Disagreement::ModelWhenSure, 2, 25, true}},
        {"model when sure by 4, 25+ chars", true, {Disagreement::ModelWhenSure, 4, 25, true}},
        {"model when sure by 6, 25+ chars", true, {Disagreement::ModelWhenSure, 6, 25, true}},
        {"model when sure by 4, 40+ chars", true, {Disagreement::ModelWhenSure, 4, 40, true}},
        {"model when sure by 8, 15+ chars", true, {Disagreement::ModelWhenSure, 8, 15, true}},
        {"model when sure by 8, 25+ chars", true, {Disagreement::ModelWhenSure, 8, 25, true}},
        {"model when sure by 10, 25+ chars", true, {Disagreement::ModelWhenSure, 10, 25, true}},
        {"model when sure by 12, 25+ chars", true, {Disagreement::ModelWhenSure, 12, 25, true}},
        {"the program's rule without context rules", true, {Disagreement::ModelWhenSure, 6, 25, false, false}},
        {"the program's rule, the model over common words too", true, {Disagreement::ModelWhenSure, 6, 25, false, true, 0}},
        {"the program's rule", true, {}},
    };
    std::printf("%d dev sentences, %lld everyday phrases\n", int(dev.size()), static_cast<long long>(phrases.size()));
    {
        // The network by itself on each whole line, as it was published.
        int right = 0, asked = 0, rightInSentence = 0;
        for (const Marked &m : dev) {
            const int p = model->polyphone(m.sentence[m.position].unicode());
            if (p < 0)
                continue;
            ++asked;
            const qsizetype at[] = {m.position};
            PolyphoneModel::Choice choice[1];
            model->choose(m.sentence, at, choice);
            right += viewText(model->reading(p, choice[0].best)) == m.pinyin;
            // and on the sentence the program gives it
            const auto [begin, end] = sentenceAround(m.sentence, m.position);
            const qsizetype inSentence[] = {m.position - begin};
            model->choose(QStringView(m.sentence).mid(begin, end - begin), inSentence, choice);
            rightInSentence += viewText(model->reading(p, choice[0].best)) == m.pinyin;
        }
        std::printf("the network alone on whole lines: %.2f%% of all (on the program's sentences %.2f%%), %d of the "
                    "marked characters asked\n",
                    100.0 * right / dev.size(), 100.0 * rightInSentence / dev.size(), asked);
    }
    if (qEnvironmentVariableIsSet("MEASURE_DUMP")) {
        // Every marked character where the table's word and the model read it otherwise, for trying
        // rules between the two: its line's number, the character, the reading wanted, the word's,
        // the model's, the model's lead over the word's reading in logits and in probability, the
        // length of the sentence the program reads it in, the word with its frequency (or 0), and
        // whether the word gives it a neutral tone.
        QFile out(qEnvironmentVariable("MEASURE_DUMP") + QStringLiteral("disagreements.tsv"));
        if (out.open(QIODevice::WriteOnly)) {
            for (qsizetype i = 0; i < dev.size(); ++i) {
                const Marked &m = dev[i];
                const int p = model->polyphone(m.sentence[m.position].unicode());
                int inWord = 0;
                const WordTable::Entry *word = wordAt(*table, m.sentence, m.position, &inWord);
                if (p < 0 || !word)
                    continue;
                const char tone = table->tone(*word, inWord);
                const int byWord = word->engineReads ? model->findReading(p, engineReadingInWord(*model, p, tone).toStdString())
                                                     : model->findReading(p, table->syllable(*word, inWord));
                if (byWord < 0)
                    continue;
                const auto [begin, end] = sentenceAround(m.sentence, m.position);
                const qsizetype at[] = {m.position - begin};
                PolyphoneModel::Choice choice[1];
                model->choose(QStringView(m.sentence).mid(begin, end - begin), at, choice);
                if (choice[0].best == byWord)
                    continue;
                float top = choice[0].score[0], sum = 0;
                for (int r = 0; r < choice[0].count; ++r)
                    top = std::max(top, choice[0].score[size_t(r)]);
                for (int r = 0; r < choice[0].count; ++r)
                    sum += std::exp(choice[0].score[size_t(r)] - top);
                const auto probability = [&](int r) { return std::exp(choice[0].score[size_t(r)] - top) / sum; };
                const QString key = m.sentence.mid(m.position - inWord, word->length);
                out.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t")
                              .arg(i)
                              .arg(m.sentence[m.position], m.pinyin, viewText(model->reading(p, byWord)),
                                   viewText(model->reading(p, choice[0].best)))
                              .arg(double(choice[0].score[size_t(choice[0].best)] - choice[0].score[size_t(byWord)]), 0, 'f', 2)
                              .arg(double(probability(choice[0].best) - probability(byWord)), 0, 'f', 4)
                              .arg(end - begin)
                              .arg(key)
                              .toUtf8()
                          + QByteArray::number(word->counted ? double(std::exp(-word->cost)) : 0.0, 'g', 3) + '\t'
                          + (tone == '5' ? "1" : "0") + '\n');
            }
        }
    }
    std::printf("%-34s %21s %-26s %s\n", "", "strict", "", "a word's neutral tone as full");
    std::printf("%-34s %10s %10s %-26s %10s %10s\n", "rule", "pinyin", "engine", "   phrases", "pinyin", "engine");
    QList<bool> phraseToday;
    // MEASURE_ONLY=text measures only the rules whose name contains it (and the first, for the
    // phrases that are right today).
    const QString only = qEnvironmentVariable("MEASURE_ONLY");
    for (const Rule &rule : rules) {
        if (!only.isEmpty() && rule.model && !QString::fromLatin1(rule.name).contains(only))
            continue;
        const MandarinReader reader(table, nullptr, rule.model ? model : nullptr, rule.rules);
        int pinyinRight = 0, neutral = 0;
        QStringList heard, wanted, softWanted;
        QList<qsizetype> softIndex; // the sentences of heard whose word has a neutral tone there
        // MEASURE_DUMP also gets, per rule, the marked characters decided wrong: the reading wanted,
        // the one decided, the word table's alone and the model's with its lead over the wanted one,
        // the sentence's length, the sentence and the table's word there with its reading.
        QFile misses(qEnvironmentVariable("MEASURE_DUMP") + QLatin1StringView(rule.name) + QStringLiteral(".misses.txt"));
        const bool listing = qEnvironmentVariableIsSet("MEASURE_DUMP") && misses.open(QIODevice::WriteOnly);
        const MandarinReader tableOnly(table, nullptr, nullptr);
        QList<int> undecided;
        for (const Marked &m : dev) {
            const QList<SpokenSyllable> spoken = reader.spokenSyllables(m.sentence);
            QString decided;
            QList<SpokenSyllable> fixed;
            for (const SpokenSyllable &s : spoken) {
                if (s.position == m.position)
                    decided = QString::fromLatin1(s.pinyin.data(), qsizetype(s.pinyin.size()));
                else
                    fixed.append(s);
            }
            const int p = model->polyphone(m.sentence[m.position].unicode());
            int inWord = 0;
            const WordTable::Entry *word = wordAt(*table, m.sentence, m.position, &inWord);
            if (decided.isEmpty() && p >= 0) {
                // Nothing handed over: the engine reads the character by itself, alone or in a
                // word of the table that it says right.
                if (word && word->engineReads)
                    decided = engineReadingInWord(*model, p, table->tone(*word, inWord));
                else if (model->engineReading(p) >= 0)
                    decided = viewText(model->reading(p, model->engineReading(p)));
            }
            // The word's neutral tone where the benchmark marks a full one.
            const bool neutralWord = word && table->tone(*word, inWord) == '5' && !m.pinyin.endsWith(u'5');
            if (decided == m.pinyin)
                ++pinyinRight;
            else if (neutralWord && (decided.isEmpty() || decided.chopped(1) == m.pinyin.chopped(1)))
                ++neutral;
            if (listing && decided != m.pinyin && p >= 0) {
                QString byTable = QStringLiteral("-");
                for (const SpokenSyllable &s : tableOnly.spokenSyllables(m.sentence)) {
                    if (s.position == m.position)
                        byTable = QString::fromLatin1(s.pinyin.data(), qsizetype(s.pinyin.size()));
                }
                const qsizetype at[] = {m.position};
                PolyphoneModel::Choice choice[1];
                model->choose(m.sentence, at, choice);
                const std::string_view best = model->reading(p, choice[0].best);
                const int wantedReading = model->findReading(p, m.pinyin.toStdString());
                const float lead = wantedReading >= 0 ? choice[0].score[size_t(choice[0].best)] - choice[0].score[size_t(wantedReading)] : 99.0f;
                QString inTable = QStringLiteral("-");
                if (word) {
                    inTable = m.sentence.mid(m.position - inWord, word->length) + u'=';
                    for (int k = 0; k < word->length; ++k)
                        inTable += word->engineReads ? QString(QLatin1Char(table->tone(*word, k)))
                                                     : viewText(table->syllable(*word, k)) + u' ';
                }
                misses.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                                 .arg(m.sentence[m.position], m.pinyin, decided, byTable,
                                      QString::fromLatin1(best.data(), qsizetype(best.size())))
                                 .arg(double(lead), 0, 'f', 1)
                                 .arg(m.sentence.size())
                                 .arg(m.sentence.left(m.position) + u'[' + m.sentence[m.position] + u']' + m.sentence.mid(m.position + 1),
                                      inTable.trimmed())
                                 .toUtf8());
            }
            // Through the engine: what it is given, against the same with the marked syllable right.
            const std::string goldPinyin = m.pinyin.toStdString();
            QList<SpokenSyllable> right = fixed;
            const auto at = std::find_if(right.begin(), right.end(), [&](const SpokenSyllable &s) { return s.position > m.position; });
            right.insert(at, SpokenSyllable{m.position, goldPinyin});
            const QString given = MandarinReader::withSyllables(m.sentence, spoken);
            const QString goal = MandarinReader::withSyllables(m.sentence, right);
            if (given != goal) {
                heard.append(given);
                wanted.append(goal);
                // Counted right too when it sounds as the wanted syllable said with a neutral tone.
                if (neutralWord) {
                    const std::string neutralPinyin = goldPinyin.substr(0, goldPinyin.size() - 1) + '5';
                    QList<SpokenSyllable> soft = right;
                    for (SpokenSyllable &s : soft) {
                        if (s.position == m.position)
                            s.pinyin = neutralPinyin;
                    }
                    softIndex.append(heard.size() - 1);
                    softWanted.append(MandarinReader::withSyllables(m.sentence, soft));
                }
            }
        }
        const QList<QString> a = phonemeLines(heard), b = phonemeLines(wanted);
        int engineWrong = 0;
        QList<bool> wrongAt;
        QFile dump(qEnvironmentVariable("MEASURE_DUMP") + QLatin1StringView(rule.name) + QStringLiteral(".txt"));
        const bool dumping = qEnvironmentVariableIsSet("MEASURE_DUMP") && dump.open(QIODevice::WriteOnly);
        for (qsizetype i = 0; i < heard.size(); ++i) {
            const bool wrong = i >= a.size() || i >= b.size() || a[i] != b[i];
            engineWrong += wrong;
            wrongAt.append(wrong);
            if (wrong && dumping)
                dump.write((heard[i] + u'\t' + wanted[i] + u'\n').toUtf8());
        }
        QStringList softHeard;
        for (qsizetype i : softIndex)
            softHeard.append(heard[i]);
        const QList<QString> c = phonemeLines(softHeard), d = phonemeLines(softWanted);
        int engineNeutral = 0;
        for (qsizetype k = 0; k < softIndex.size(); ++k)
            engineNeutral += wrongAt[softIndex[k]] && k < c.size() && k < d.size() && c[k] == d[k];

        QStringList given;
        for (const QStringList &p : phrases)
            given.append(reader.engineText(p.value(0)));
        const QList<QString> sounds = phonemeLines(given);
        int phrasesRight = 0, turnedWrong = 0;
        QStringList wrongOnes;
        for (qsizetype i = 0; i < phrases.size(); ++i) {
            const bool ok = i < sounds.size() && i < wantedSounds.size() && sounds[i] == wantedSounds[i];
            phrasesRight += ok;
            if (!rule.model)
                phraseToday.append(ok);
            else if (!ok && phraseToday.value(i))
                ++turnedWrong;
            if (!ok)
                wrongOnes.append(phrases[i].value(0) + u'=' + given[i]);
        }
        const double all = double(dev.size());
        std::printf("%-34s %9.2f%% %9.2f%% %4d/%lld (%d turned wrong)   %9.2f%% %9.2f%%\n", rule.name,
                    100.0 * pinyinRight / all, 100.0 * (all - engineWrong) / all, phrasesRight,
                    static_cast<long long>(phrases.size()), turnedWrong, 100.0 * (pinyinRight + neutral) / all,
                    100.0 * (all - engineWrong + engineNeutral) / all);
        if (!wrongOnes.isEmpty())
            std::printf("    wrong: %s\n", qPrintable(wrongOnes.join(QStringLiteral("  "))));
        for (const EverydaySet &set : everyday) {
            // Whole sentences through the engine, against every accepted way of saying them; and
            // each character with several readings by the pinyin decided for it.
            EverydayScore score;
            QStringList given;
            for (const Everyday &e : set.sentences)
                given.append(reader.engineText(velmora::normalizeChinese(e.sentence, velmora::ChineseVariant::Mandarin)));
            const QList<QString> heardSounds = phonemeLines(given);
            for (qsizetype i = 0; i < set.sentences.size(); ++i) {
                const Everyday &e = set.sentences[i];
                ++score.sentences;
                const bool ok = i < heardSounds.size() && set.sounds[i].contains(heardSounds[i]);
                score.sentencesRight += ok;
                const QList<SpokenSyllable> spoken = reader.spokenSyllables(e.sentence);
                QStringList misread;
                for (qsizetype k = 0; k < e.positions.size(); ++k) {
                    const qsizetype at = e.positions[k];
                    const int p = model->polyphone(e.sentence[at].unicode());
                    if (p < 0)
                        continue;
                    QString decided;
                    for (const SpokenSyllable &y : spoken) {
                        if (y.position == at)
                            decided = viewText(y.pinyin);
                    }
                    if (decided.isEmpty()) {
                        int inWord = 0;
                        const WordTable::Entry *word = wordAt(*table, e.sentence, at, &inWord);
                        if (word && word->engineReads)
                            decided = engineReadingInWord(*model, p, table->tone(*word, inWord));
                        else if (model->engineReading(p) >= 0)
                            decided = viewText(model->reading(p, model->engineReading(p)));
                        // A neutral tone in a word the engine says right: its syllable, said light.
                        if (decided.isEmpty() && word && table->tone(*word, inWord) == '5' && model->engineReading(p) >= 0)
                            decided = viewText(model->reading(p, model->engineReading(p))).chopped(1) + u'5';
                    }
                    ++score.polyphones;
                    // Where nothing tells the syllable (a neutral tone in a word the engine says
                    // by itself, of a character it reads otherwise alone: 收拾), the whole
                    // sentence sounding right says it was.
                    if (e.accepted[k].contains(decided) || (decided.isEmpty() && ok))
                        ++score.polyphonesRight;
                    else
                        misread.append(e.sentence[at] + QStringLiteral(":") + decided);
                }
                if (!ok || !misread.isEmpty())
                    score.wrong.append(given[i] + (misread.isEmpty() ? QString() : u'[' + misread.join(u',') + u']'));
            }
            std::printf("    everyday %-9s sentences all right %3d/%d (%.1f%%), characters with several readings "
                        "%d/%d (%.1f%%)\n",
                        qPrintable(set.name), score.sentencesRight, score.sentences,
                        100.0 * score.sentencesRight / std::max(1, score.sentences), score.polyphonesRight,
                        score.polyphones, 100.0 * score.polyphonesRight / std::max(1, score.polyphones));
            if (!score.wrong.isEmpty() && qEnvironmentVariableIsSet("MEASURE_WRONG"))
                std::printf("      wrong: %s\n", qPrintable(score.wrong.join(QStringLiteral("  "))));
        }
        std::fflush(stdout);
    }
    return 0;
}
