#pragma once
// The export of a text to a sound file, on a thread of its own so that the user-interface thread
// goes on (the status-bar clock, the hourly announcement). The text is spoken piece by piece into
// S.wav through the shared voice; for MP3 the encoder reads the WAV bytes as they are written and
// makes S.mp3 at the same time, with an information frame put in front when it is done (so that it
// plays from the first sample). Both are written beside the files they replace and take their
// places only once they are complete: a cancelled or failed export leaves every file of the user's
// as it was. When only the encoder failed, the new WAV is kept (the sound is there).

#include "reading/export/Subtitles.h"
#include "reading/speech/SpeechVoice.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

class AtomicFile;
class Mp3Encoder;

struct ExportRequest {
    QString text;   // as it is to be spoken (prepared for the voice already), when lines is empty
    // The text cut into lines (exportLines), as spoken, and as written in the editor for the
    // subtitles (the same number); empty: cut from text.
    QStringList lines, shownLines;
    QString prefix; // the language element in front of every piece
    QString stem;   // the files are stem + ".wav" and, for MP3, stem + ".mp3"
    bool mp3 = false;
    int formatIndex = 24;
    QString lame; // the encoder program, for MP3
    // For MP3: false when the user would rather keep an existing S.wav; the MP3 is then made
    // without the WAV beside it.
    bool keepWav = true;
    int encoderStallMs = 30000; // an encoder that makes no progress this long is ended
    // Worker processes speaking pieces of the text at once; 1, or no worker program: all here.
    int jobs = 1;
    QString worker;
    bool subtitles = false; // stem.lrc and stem.srt beside the sound file
    bool wordSubtitles = false; // with subtitles: the LRC times each word inside its lines
};

class SoundExport final : public QObject {
    Q_OBJECT
public:
    enum Outcome { Done = 0, Failed = 1, Cancelled = 2 };

    // readingLock, when given, is held for the whole export: a reading thread cannot speak into
    // the file, and one that is ending is waited for first.
    explicit SoundExport(SpeechVoice &voice, std::mutex *readingLock = nullptr, QObject *parent = nullptr);
    ~SoundExport() override; // cancels and waits

    // False while an export runs.
    bool start(ExportRequest request);
    // Ends the running export soon; it then finishes with Cancelled. Any thread.
    void cancel();
    bool isRunning() const { return m_running.load(); }
    // Waits for the export's thread to end (its signals may still be queued).
    void wait();

Q_SIGNALS:
    // Emitted on the export's thread; a receiver on another thread gets them queued.
    void progress(int percent); // the share of the text already spoken into the file
    void encoding();            // only the encoder is still at work
    // file: the finished file (Done); error: what went wrong (Failed).
    void finished(int outcome, const QString &file, const QString &error);

private:
    // What speaking the text made: where each line starts and the sound's length, in samples at the
    // engine's rate; and, when it failed, why, and whether only the encoder did (the WAV is whole).
    struct Spoken {
        QList<qint64> starts;
        QList<SubtitleWord> words; // with request.wordSubtitles: each word's start, on the same time line
        qint64 samples = 0;
        QString error;
        bool encoderFailed = false;
    };

    void run(ExportRequest request);
    bool openFiles(const ExportRequest &request, std::unique_ptr<AtomicFile> *wav, std::unique_ptr<AtomicFile> *mp3);
    Outcome speakInWorkers(const ExportRequest &request, AtomicFile *wav, AtomicFile *mp3, qsizetype total,
                           Spoken *spoken);
    Outcome speakSerially(const ExportRequest &request, AtomicFile *wav, AtomicFile *mp3, qsizetype total,
                          QList<qint64> *starts, qint64 *samples, QString *error, bool *encoderFailed);
    std::unique_ptr<Mp3Encoder> startEncoder(const ExportRequest &request, const AtomicFile &mp3, QString *error);
    void releaseEncoder();
    bool openStream(const ExportRequest &request, AtomicFile *wav, Mp3Encoder *encoder, bool *encoderGone,
                    QString *error);
    bool speakLines(const ExportRequest &request, qsizetype total);
    Outcome finishEncoder(Mp3Encoder &encoder, AtomicFile &mp3, qint64 samples, QString *error, bool *encoderFailed);
    void commit(const ExportRequest &request, AtomicFile *wav, AtomicFile *mp3, Spoken &spoken);
    void finish(Outcome outcome, const QString &file, const QString &error);

    SpeechVoice &m_voice;
    std::mutex *m_readingLock;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    std::mutex m_encoderMutex;
    Mp3Encoder *m_encoder = nullptr; // the running one, for cancel()
};

} // namespace velmora
