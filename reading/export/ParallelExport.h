#pragma once
// The export spread over worker processes: the lines are shared out into runs that end at sentence
// ends, each run is spoken by a worker of its own (velmora-say in its piece mode: the engine is not
// thread-safe, a process is), into a WAV piece in the target format and, for MP3, through its own
// encoder into an MP3 piece; the pieces are joined in order as they come, the WAV with one header,
// the MP3 frame after frame (the pieces are made to join without a gap, see Mp3PieceEncoder) behind
// an information frame for the whole, so that players that honour it play the sound from its first
// sample to its last, without the encoder's delay. Every
// piece lives in a private folder that goes with the export; the joined files go to the new files
// the caller holds, which take the old ones' places only when the caller commits them.

#include "reading/export/Subtitles.h"
#include "reading/speech/AudioFormats.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace velmora {

class AtomicFile;

struct ParallelJob {
    QStringList lines; // as spoken, one speak each (see exportLines)
    QString prefix;    // before every line
    int voiceIndex = 0;
    int rate = 0;
    int volume = 100;
    int formatIndex = kDefaultAudioFormatIndex;
    QString worker; // the worker program (velmora-say)
    QString lame;   // for MP3
    int jobs = 2;   // workers at once
    int encoderStallMs = 30000;
    bool words = false; // the workers tell where each word starts, for word-timed subtitles
};

// The worker count when the user has not chosen one: the processors, at most 8.
int defaultExportJobs();
// The worker program beside the running one; empty when there is none.
QString findExportWorker();

class ParallelExport {
public:
    // Removes what the exports of processes that no longer run left in the temporary folder:
    // the folders of their pieces and their encoders' logs. Every run does it first.
    static QStringList removeStaleWork();

    // Speaks job into wav (the target format, when given) and mp3 (when given), both opened and
    // still empty. progress gets the characters done so far, from this thread. Returns false with
    // error set when a worker failed (its own words); false with error empty when cancel was set;
    // false with mp3Failed set when only the encoder failed (its words, naming mp3's target): the
    // WAV, when given, is then complete. A worker whose words cannot be true for its run (more or
    // fewer lines, starts that go back, a length its piece does not have) fails the export, so
    // does a worker that crashes. A cancel asks every worker to end at once and kills those left
    // after one grace of 2 s.
    bool run(const ParallelJob &job, AtomicFile *wav, AtomicFile *mp3, const std::atomic<bool> &cancel,
             const std::function<void(qsizetype chars)> &progress, QString *error);

    // After a run: where each line's sound starts, in samples at the engine's rate, on the WAV's
    // time line and on the MP3's (as a player that honours its information frame plays it; every
    // join may have moved it by up to half a frame), and the whole length.
    QList<qint64> wavStarts, mp3Starts;
    qint64 wavSamples = 0, mp3Samples = 0;
    // With job.words: each word's start on the same time lines.
    QList<SubtitleWord> wavWords, mp3Words;
    bool mp3Failed = false;

private:
    QString mp3Error;
};

} // namespace velmora
