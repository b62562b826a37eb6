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
// Both at once, in their places; false with the reason (then neither replaced its old file).
bool writeSubtitles(const QString &stem, const QList<SubtitleLine> &lines, QString *error);

} // namespace velmora
