/*
 * Turns the sample positions noted while a text was spoken into subtitle texts and files. Line
 * starts become timed entries, which are formatted as LRC or SRT. Word positions are matched to
 * their lines, widened to whole words and given end times before they are woven into the LRC or
 * listed as marks. Both texts are written to pending files first and committed together, so a
 * failed write is found before an old file is replaced. The word log gathers those positions from
 * the voice's listener under a mutex and hands them over once speaking is done.
 */
#include "reading/export/Subtitles.h"

#include "core/AtomicFile.h"
#include "reading/readings/MandarinReadings.h"
#include "reading/readings/WordSpans.h"
#include "reading/speech/SpeechVoice.h"

#include <algorithm>
#include <mutex>

namespace velmora {

namespace {

// The pair "\r\n" goes first so that a Windows line break becomes one space, not two.
QString shownText(const QString &line)
{
    QString text = line;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

bool worthShowing(const QString &text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

// The separator counts only in the hours form; the short form has a fixed dot. With 3,725,678 ms
// the hours form and a comma give "01:02:05,678", and the short form gives "62:05.67": hundredths
// are cut off, not rounded.
QString clock(qint64 ms, QChar separator, bool hours)
{
    const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60;
    if (!hours) {
        // LRC: minutes may pass 59; hundredths.
        return QStringLiteral("%1:%2.%3")
            .arg(ms / 60000, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'))
            .arg(ms / 10 % 100, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(separator)
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

QList<SubtitleLine> subtitleLines(const QStringList &lines, const QList<qint64> &starts, qint64 totalSamples,
                                  int sampleRate)
{
    QList<SubtitleLine> out;
    // Multiplied before dividing to keep the milliseconds; the floor of 1 avoids a division by
    // zero when the rate is 0.
    const auto ms = [sampleRate](qint64 samples) { return samples * 1000 / std::max(1, sampleRate); };
    const qsizetype n = std::min(lines.size(), starts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString text = shownText(lines[i]);
        if (!worthShowing(text))
            continue;
        // Only a shown line closes the entry before it, so an entry stays up through the skipped
        // lines that follow. The last one keeps the end of the sound.
        if (!out.isEmpty())
            out.last().endMs = ms(starts[i]);
        out.append({ms(starts[i]), ms(totalSamples), text});
    }
    return out;
}

QString lrcText(const QList<SubtitleLine> &lines)
{
    QString out;
    for (const SubtitleLine &l : lines)
        out += QLatin1Char('[') + clock(l.startMs, u'.', false) + QLatin1Char(']') + l.text + QLatin1Char('\n');
    return out;
}

QString srtText(const QList<SubtitleLine> &lines)
{
    QString out;
    int number = 0;
    for (const SubtitleLine &l : lines) {
        // Numbers run from 1 without gaps. An end before its start is raised to the start, so no
        // cue runs backwards.
        out += QString::number(++number) + QLatin1Char('\n') + clock(l.startMs, u',', true)
               + QStringLiteral(" --> ") + clock(std::max(l.endMs, l.startMs), u',', true) + QLatin1Char('\n')
               + l.text + QStringLiteral("\n\n");
    }
    return out;
}

std::vector<std::unique_ptr<AtomicFile>> newSubtitleFiles(const QString &stem, const QList<SubtitleLine> &lines,
                                                          QString *error)
{
    return newSubtitleFiles(stem, lrcText(lines), lines, error);
}

std::vector<std::unique_ptr<AtomicFile>> newSubtitleFiles(const QString &stem, const QString &lrc,
                                                          const QList<SubtitleLine> &lines, QString *error)
{
    std::vector<std::unique_ptr<AtomicFile>> files;
    // The LRC comes first and the SRT second; on success the result holds exactly these two.
    for (const auto &[ending, text] : {std::pair{QStringLiteral(".lrc"), lrc},
                                       std::pair{QStringLiteral(".srt"), srtText(lines)}}) {
        auto file = std::make_unique<AtomicFile>(stem + ending);
        // Synced here too: a full disk shows by now, while every old file is still in its place.
        if (!file->open() || !file->write(text.toUtf8()) || !file->sync()) {
            *error = QStringLiteral("字幕文件 %1 没有写成: %2").arg(stem + ending, file->errorString());
            return {};
        }
        files.push_back(std::move(file));
    }
    return files;
}

bool writeSubtitles(const QString &stem, const QList<SubtitleLine> &lines, QString *error)
{
    return writeSubtitles(stem, lrcText(lines), lines, error);
}

bool writeSubtitles(const QString &stem, const QString &lrc, const QList<SubtitleLine> &lines, QString *error)
{
    std::vector<std::unique_ptr<AtomicFile>> files = newSubtitleFiles(stem, lrc, lines, error);
    if (files.empty())
        return false;
    // Both indexes exist here, because the list is either empty or holds two files.
    if (AtomicFile *failed = AtomicFile::commitAll({files[0].get(), files[1].get()})) {
        *error = QStringLiteral("字幕文件 %1 没有写成: %2").arg(failed->targetPath(), failed->errorString());
        return false;
    }
    return true;
}

// Works in two passes: the first finds each word's line and characters, the second fills in what
// depends on the word after it. The starts must ascend, since they are searched by bisection.
QList<TimedWord> timedWords(const QStringList &lines, qsizetype prefixLength, const QList<qint64> &starts,
                            const QList<SubtitleWord> &words, qint64 totalSamples, int sampleRate)
{
    const auto ms = [sampleRate](qint64 samples) { return samples * 1000 / std::max(1, sampleRate); };
    const qsizetype n = std::min(lines.size(), starts.size());
    QList<TimedWord> out;
    QList<qsizetype> begins, ends;
    // Widened to the words of the readings' own split, as the reading marks them.
    const auto reader = words.isEmpty() ? nullptr : readings::MandarinReadings::shared().reader();
    qsizetype splitLine = -1;
    std::vector<readings::WordSpan> spans;
    for (const SubtitleWord &w : words) {
        // The last line that starts at or before the word: a line without sound starts where
        // the next one does.
        const auto after = std::upper_bound(starts.begin(), starts.begin() + n, w.sample);
        if (after == starts.begin())
            continue;
        const qsizetype line = qsizetype(after - starts.begin()) - 1;
        // Word positions count from the start of prefix + line. With a prefix of 10, a word at 8
        // to 13 becomes 0 to 3 of the line; one that ends at 10 or before is dropped.
        qsizetype begin = std::max(w.begin, prefixLength) - prefixLength;
        qsizetype end = std::min(w.end - prefixLength, lines[line].size());
        if (w.end <= prefixLength || end <= begin)
            continue;
        // The split is kept while successive words stay on the same line, so a line isn't split
        // again for each of its words.
        if (line != splitLine) {
            splitLine = line;
            spans = readings::wordSpans(lines[line], reader ? reader->table() : nullptr,
                                        reader ? reader->userList() : nullptr);
        }
        const readings::WordSpan whole = readings::coveringWords(spans, begin, end);
        begin = whole.begin;
        end = std::min(whole.end, lines[line].size());
        const QString text = lines[line].mid(begin, end - begin);
        // A word the engine read in pieces is one word; a piece that overlaps the one before
        // (both from one rewritten stretch) goes with it.
        if (!out.isEmpty() && out.last().line == line && begin < ends.last())
            continue;
        // The end time and the following marks stay empty until the next word is known. begins and
        // ends grow in step with out, so one index serves all three.
        out.append({ms(w.sample), 0, line, text, QString()});
        ends.append(end);
        begins.append(begin);
    }
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool nextHere = i + 1 < out.size() && out[i + 1].line == out[i].line;
        // For "你好，世界" with words at 0 to 2 and 3 to 5, the first word is followed by "，" and the
        // second by nothing.
        const qsizetype to = nextHere ? begins[i + 1] : lines[out[i].line].size();
        out[i].after = lines[out[i].line].mid(ends[i], std::max<qsizetype>(0, to - ends[i]));
        const qsizetype line = out[i].line;
        const qint64 lineEnd = line + 1 < n ? ms(starts[line + 1]) : ms(totalSamples);
        out[i].endMs = i + 1 < out.size() && out[i + 1].line == line ? out[i + 1].startMs : lineEnd;
        // Keeps a word from ending before it starts, as when the given total lies before its
        // sample.
        out[i].endMs = std::max(out[i].endMs, out[i].startMs);
    }
    return out;
}

// One cursor runs through the words for all entries, so both lists must be in time order. A word
// that starts before the current entry is passed over and not shown.
QString wordLrcText(const QList<SubtitleLine> &lines, const QList<TimedWord> &words)
{
    QString out;
    qsizetype w = 0;
    for (const SubtitleLine &l : lines) {
        out += QLatin1Char('[') + clock(l.startMs, u'.', false) + QLatin1Char(']');
        // The words that sound within this entry.
        QString text;
        bool any = false;
        // The end is exclusive, so a word at the next entry's start goes there. An entry with
        // equal start and end, say 1200, gets one extra millisecond and can still take a word at
        // 1200.
        while (w < words.size() && words[w].startMs < l.endMs + (l.endMs == l.startMs ? 1 : 0)) {
            if (words[w].startMs >= l.startMs) {
                text += QLatin1Char('<') + clock(words[w].startMs, u'.', false) + QLatin1Char('>') + words[w].text
                    + words[w].after;
                any = true;
            }
            ++w;
        }
        out += (any ? shownText(text) : l.text) + QLatin1Char('\n');
    }
    return out;
}

QString wordMarksText(const QList<TimedWord> &words)
{
    QString out;
    for (const TimedWord &w : words)
        out += QString::number(w.startMs) + QLatin1Char('\t') + QString::number(w.endMs) + QLatin1Char('\t')
            + shownText(w.text) + QLatin1Char('\n');
    return out;
}

// Owned jointly by the log and the listener, so a listener copy that outlives the log still has a
// valid list and mutex.
struct SpokenWordLog::Shared {
    std::mutex mutex;
    QList<SubtitleWord> words;
};

SpokenWordLog::SpokenWordLog(SpeechVoice &voice)
    : m_voice(voice)
    , m_shared(std::make_shared<Shared>())
{
    m_voice.setWordListener([shared = m_shared](const SpokenWord &w) {
        // Words not spoken into the file have no place on its time line.
        if (!w.intoFile)
            return;
        std::lock_guard lock(shared->mutex);
        shared->words.append({w.frame, w.begin, w.end});
    });
}

SpokenWordLog::~SpokenWordLog() { m_voice.setWordListener({}); }

// Leaves the list empty, so a second call returns only words heard since the first.
QList<SubtitleWord> SpokenWordLog::take()
{
    std::lock_guard lock(m_shared->mutex);
    return std::exchange(m_shared->words, {});
}

} // namespace velmora
