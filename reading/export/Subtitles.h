#pragma once
// The subtitles of an exported sound file: an LRC file for music players and an SRT file for video
// editors, of the sound file's stem, one entry per spoken line, timed by the samples that were
// written before it.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velmora {

class AtomicFile;

struct SubtitleLine {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text; // as written in the editor, on one line
};

// The entries for lines spoken from the given sample offsets (starts[i] for lines[i], ascending),
// the sound lasting totalSamples at sampleRate. Lines with nothing to show (blanks, marks only)
// give no entry; each entry lasts until the next one starts.
QList<SubtitleLine> subtitleLines(const QStringList &lines, const QList<qint64> &starts, qint64 totalSamples,
                                  int sampleRate);

QString lrcText(const QList<SubtitleLine> &lines); // "[mm:ss.xx]text" a line
QString srtText(const QList<SubtitleLine> &lines); // numbered cues "hh:mm:ss,mmm --> hh:mm:ss,mmm"

// stem.lrc and stem.srt (UTF-8) written and synced beside the files they replace, not yet in
// their places: they take them with the sound they describe (AtomicFile::commitAll), so that a
// full disk leaves the old sound and the old subtitles together. Empty, with the reason, when
// either could not be written.
std::vector<std::unique_ptr<AtomicFile>> newSubtitleFiles(const QString &stem, const QList<SubtitleLine> &lines,
                                                          QString *error);
// The same with the LRC's text given (a word-timed one).
std::vector<std::unique_ptr<AtomicFile>> newSubtitleFiles(const QString &stem, const QString &lrc,
                                                          const QList<SubtitleLine> &lines, QString *error);
// Both at once, in their places; false with the reason (then neither replaced its old file).
bool writeSubtitles(const QString &stem, const QList<SubtitleLine> &lines, QString *error);
// The same with the LRC's text given (a word-timed one).
bool writeSubtitles(const QString &stem, const QString &lrc, const QList<SubtitleLine> &lines, QString *error);

// A word the voice read into the file: where its sound starts (samples on the file's time line,
// as the lines' starts) and its characters in the text spoken for its line (prefix + line).
struct SubtitleWord {
    qint64 sample = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    bool operator==(const SubtitleWord &) const = default;
};

// A word with its time: from its sound's start to the next word's (or its line's end).
struct TimedWord {
    qint64 startMs = 0;
    qint64 endMs = 0;
    qsizetype line = 0; // of lines
    QString text;       // the characters of the line the word covers
    QString after;      // the line's characters up to the next word (its marks), or to its end
    bool operator==(const TimedWord &) const = default;
};

// The words of lines spoken one after another from starts (as subtitleLines takes them), each
// with the line whose start is the last at or before it; words of the prefix alone are left out.
QList<TimedWord> timedWords(const QStringList &lines, qsizetype prefixLength, const QList<qint64> &starts,
                            const QList<SubtitleWord> &words, qint64 totalSamples, int sampleRate);

// The enhanced LRC: a line per entry, "[mm:ss.xx]" and each word's "<mm:ss.xx>" before it, the
// marks between the words kept; an entry without words is written as lrcText writes it.
QString wordLrcText(const QList<SubtitleLine> &lines, const QList<TimedWord> &words);
// "start<TAB>end<TAB>text" a word, milliseconds.
QString wordMarksText(const QList<TimedWord> &words);

// Collects the words the voice reads into its file stream while it lives.
class SpeechVoice;
class SpokenWordLog {
public:
    explicit SpokenWordLog(SpeechVoice &voice);
    ~SpokenWordLog();
    SpokenWordLog(const SpokenWordLog &) = delete;
    SpokenWordLog &operator=(const SpokenWordLog &) = delete;
    QList<SubtitleWord> take();

private:
    struct Shared;
    SpeechVoice &m_voice;
    std::shared_ptr<Shared> m_shared;
};

} // namespace velmora
