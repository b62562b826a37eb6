#include "reading/export/SoundExport.h"

#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "core/SystemErrorText.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ExportScript.h"
#include "reading/export/ParallelExport.h"
#include "reading/export/Subtitles.h"

#include <optional>

#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace velmora {

namespace {
constexpr qsizetype kLinesAhead = 16;
} // namespace

SoundExport::SoundExport(SpeechVoice &voice, std::mutex *readingLock, QObject *parent)
    : QObject(parent)
    , m_voice(voice)
    , m_readingLock(readingLock)
{
}

SoundExport::~SoundExport()
{
    cancel();
    wait();
}

bool SoundExport::start(ExportRequest request)
{
    if (m_running.exchange(true))
        return false;
    wait(); // the thread of the export before, which has already said it finished
    m_cancel = false;
    m_thread = std::thread([this, r = std::move(request)]() mutable { run(std::move(r)); });
    return true;
}

void SoundExport::cancel()
{
    if (!m_running.load())
        return;
    m_cancel = true;
    {
        std::lock_guard lock(m_encoderMutex);
        if (m_encoder)
            m_encoder->terminate();
    }
    // An empty text with a purge only cuts what is being spoken: the piece in progress ends now.
    m_voice.speak(QString(), SpeakPurgeBeforeSpeak);
}

void SoundExport::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void SoundExport::finish(Outcome outcome, const QString &file, const QString &error)
{
    m_running = false;
    Q_EMIT finished(int(outcome), file, error);
}

namespace {

// The request's lines as they are spoken, and their characters, for the progress (at least 1).
qsizetype prepareLines(ExportRequest &request)
{
    if (request.lines.isEmpty()) {
        request.lines = exportLines(request.text);
        if (request.lines.isEmpty())
            request.lines = {QString()}; // an empty text still makes a file
    }
    if (request.shownLines.size() != request.lines.size())
        request.shownLines = request.lines;
    qsizetype total = 0;
    for (const QString &line : request.lines)
        total += line.size();
    return std::max<qsizetype>(1, total);
}

} // namespace

void SoundExport::run(ExportRequest request)
{
    std::unique_lock<std::mutex> reading;
    if (m_readingLock)
        reading = std::unique_lock(*m_readingLock);
    const qsizetype total = prepareLines(request);

    // What an export that was killed left: its new files beside the old ones, and its work in the
    // temporary folder. Only what no running process holds goes.
    AtomicFile::removeStale(QFileInfo(request.stem + QStringLiteral(".wav")).absolutePath());
    ParallelExport::removeStaleWork();

    std::unique_ptr<AtomicFile> wav, mp3;
    if (!openFiles(request, &wav, &mp3))
        return;
    Spoken spoken;
    Q_EMIT progress(0);
    Outcome outcome;
    if (request.jobs > 1 && !request.worker.isEmpty()) {
        outcome = speakInWorkers(request, wav.get(), mp3.get(), total, &spoken);
    } else {
        std::optional<SpokenWordLog> log;
        if (request.subtitles && request.wordSubtitles)
            log.emplace(m_voice);
        outcome = speakSerially(request, wav.get(), mp3.get(), total, &spoken.starts, &spoken.samples, &spoken.error,
                                &spoken.encoderFailed);
        if (log)
            spoken.words = log->take();
    }
    if (outcome == Cancelled) {
        finish(Cancelled, QString(), QString());
        return;
    }
    if (outcome == Failed && !spoken.encoderFailed) {
        finish(Failed, QString(), spoken.error);
        return;
    }
    if (m_cancel.load()) {
        finish(Cancelled, QString(), QString());
        return;
    }
    commit(request, wav.get(), mp3.get(), spoken);
}

// The new files, beside the old ones until they are complete. False when one cannot be made, which
// the export has then said.
bool SoundExport::openFiles(const ExportRequest &request, std::unique_ptr<AtomicFile> *wav,
                            std::unique_ptr<AtomicFile> *mp3)
{
    const QString wavTarget = request.stem + QStringLiteral(".wav");
    const QString mp3Target = request.stem + QStringLiteral(".mp3");
    if (!request.mp3 || request.keepWav) {
        *wav = std::make_unique<AtomicFile>(wavTarget);
        if (!(*wav)->open()) {
            finish(Failed, QString(), QStringLiteral("无法建立声音文件 %1: %2").arg(wavTarget, (*wav)->errorString()));
            return false;
        }
    }
    if (request.mp3) {
        *mp3 = std::make_unique<AtomicFile>(mp3Target);
        if (!(*mp3)->open()) {
            finish(Failed, QString(), QStringLiteral("无法建立声音文件 %1: %2").arg(mp3Target, (*mp3)->errorString()));
            return false;
        }
        if (request.lame.isEmpty()) {
            finish(Failed, QString(), QStringLiteral("找不到MP3编码器 lame（请安装 lame 软件包）"));
            return false;
        }
    }
    return true;
}

SoundExport::Outcome SoundExport::speakInWorkers(const ExportRequest &request, AtomicFile *wav, AtomicFile *mp3,
                                                 qsizetype total, Spoken *spoken)
{
    ParallelJob job;
    job.lines = request.lines;
    job.prefix = request.prefix;
    job.voiceIndex = std::max(0, m_voice.voiceIndex());
    job.rate = m_voice.rate();
    job.volume = m_voice.volume();
    job.formatIndex = request.formatIndex;
    job.worker = request.worker;
    job.lame = request.lame;
    job.jobs = request.jobs;
    job.encoderStallMs = request.encoderStallMs;
    job.words = request.subtitles && request.wordSubtitles;
    ParallelExport parallel;
    const bool ok = parallel.run(job, wav, mp3, m_cancel, [&](qsizetype done) {
        Q_EMIT progress(int(done * 100 / total));
    }, &spoken->error);
    if (m_cancel.load())
        return Cancelled;
    // The subtitles go with the file that has the sound's own time line.
    spoken->starts = wav ? parallel.wavStarts : parallel.mp3Starts;
    spoken->words = wav ? parallel.wavWords : parallel.mp3Words;
    spoken->samples = wav ? parallel.wavSamples : parallel.mp3Samples;
    spoken->encoderFailed = !ok && parallel.mp3Failed && wav;
    return ok ? Done : Failed;
}

// The spoken files take their old ones' places, with their subtitles; only the WAV when just the
// encoder failed. Says how it ended.
void SoundExport::commit(const ExportRequest &request, AtomicFile *wav, AtomicFile *mp3, Spoken &spoken)
{
    const QString wavTarget = request.stem + QStringLiteral(".wav");
    // The WAV is complete whatever the encoder did: the user keeps the sound.
    if (spoken.encoderFailed) {
        if (wav && !wav->commit()) {
            finish(Failed, QString(), QStringLiteral("写入声音文件 %1 失败: %2").arg(wavTarget, wav->errorString()));
            return;
        }
        finish(Failed, QString(), wav ? spoken.error + QStringLiteral("\n声音已保存在 %1").arg(wavTarget) : spoken.error);
        return;
    }
    // Every new file complete before any takes its old one's place: a full disk leaves the old
    // sound with the old subtitles that describe it.
    QList<AtomicFile *> files;
    for (AtomicFile *file : {wav, mp3}) {
        if (file)
            files << file;
    }
    std::vector<std::unique_ptr<AtomicFile>> subtitleFiles;
    if (request.subtitles) {
        const QList<SubtitleLine> cues =
            subtitleLines(request.shownLines, spoken.starts, spoken.samples, m_voice.engineSampleRate());
        QString lrc;
        if (request.wordSubtitles) {
            // The words' places are in the lines as spoken; the editor's own text where the
            // voice's preparation kept each line's length (traditional characters do).
            // A line of the markup's script was spoken step by step: its words are placed in its text.
            QStringList spokenLines;
            for (const QString &line : request.lines)
                spokenLines << scriptLineText(line);
            const QList<SubtitleWord> words =
                scriptLineWords(request.lines, request.prefix.size(), spoken.starts, spoken.words);
            bool same = request.shownLines.size() == spokenLines.size();
            for (qsizetype i = 0; same && i < spokenLines.size(); ++i)
                same = request.shownLines[i].size() == spokenLines[i].size();
            lrc = wordLrcText(cues, timedWords(same ? request.shownLines : spokenLines, request.prefix.size(),
                                               spoken.starts, words, spoken.samples, m_voice.engineSampleRate()));
        } else {
            lrc = lrcText(cues);
        }
        subtitleFiles = newSubtitleFiles(request.stem, lrc, cues, &spoken.error);
        if (subtitleFiles.empty()) {
            finish(Failed, QString(), spoken.error + QStringLiteral("\n原有的声音文件和字幕文件都保持不变"));
            return;
        }
        for (const auto &file : subtitleFiles)
            files << file.get();
    }
    if (AtomicFile *failed = AtomicFile::commitAll(files)) {
        const bool subtitle = failed != wav && failed != mp3;
        finish(Failed, QString(), (subtitle ? QStringLiteral("字幕文件 %1 没有写成: %2") : QStringLiteral("写入声音文件 %1 失败: %2"))
                                      .arg(failed->targetPath(), failed->errorString()));
        return;
    }
    finish(Done, mp3 ? request.stem + QStringLiteral(".mp3") : wavTarget, QString());
}

SoundExport::Outcome SoundExport::speakSerially(const ExportRequest &request, AtomicFile *wav, AtomicFile *mp3,
                                                qsizetype total, QList<qint64> *starts, qint64 *samples,
                                                QString *error, bool *encoderFailed)
{
    std::unique_ptr<Mp3Encoder> encoder;
    if (mp3 && !(encoder = startEncoder(request, *mp3, error)))
        return Failed;
    // Set by the stream's copy when the encoder takes no more; it lives as long as the stream.
    bool encoderGone = false;
    if (!openStream(request, wav, encoder.get(), &encoderGone, error))
        return Failed;
    // The markup's rates and roles change the shared voice; the reading gets it back as it was.
    const int rate = m_voice.rate(), voiceIndex = m_voice.voiceIndex();
    const bool spoken = speakLines(request, total);
    m_voice.waitUntilDone();
    m_voice.setRate(rate);
    if (voiceIndex >= 0)
        m_voice.setVoice(voiceIndex);
    *starts = m_voice.takeMarkedStarts();
    *samples = m_voice.fileStreamSamples();
    const bool closed = m_voice.closeFileStream();
    const QString why = m_voice.fileStreamError();

    if (m_cancel.load() || (!closed && why.isEmpty())) {
        // Cancelled, or the voice was taken back (a reconnect closed the file): either way the
        // export ends here, quietly. The new files go with the objects that hold them; the user's
        // files were never touched.
        releaseEncoder();
        if (encoder)
            encoder->kill();
        return Cancelled;
    }
    if (!spoken || !closed) {
        // A file that could not be written because the encoder stopped reading: the encoder's own
        // words say more than ours.
        QString said;
        if (encoder) {
            releaseEncoder();
            if (encoder->finish(&said))
                said.clear();
        }
        const QString wavTarget = request.stem + QStringLiteral(".wav");
        const QString ours = closed ? QStringLiteral("语音引擎没能把文本读进声音文件 %1").arg(wavTarget)
                                    : cannotWriteText(wavTarget, why);
        *error = said.isEmpty() ? ours : said;
        return Failed;
    }
    if (!encoder)
        return Done;
    return finishEncoder(*encoder, *mp3, *samples, error, encoderFailed);
}

// The encoder of the serial export, which cancel() can reach.
std::unique_ptr<Mp3Encoder> SoundExport::startEncoder(const ExportRequest &request, const AtomicFile &mp3,
                                                      QString *error)
{
    Mp3EncoderOptions options;
    options.stallMs = request.encoderStallMs;
    options.shownPath = mp3.targetPath();
    std::unique_ptr<Mp3Encoder> encoder = Mp3Encoder::start(request.lame, QString(), mp3.temporaryPath(), error, options);
    if (encoder) {
        std::lock_guard lock(m_encoderMutex);
        m_encoder = encoder.get();
    }
    return encoder;
}

void SoundExport::releaseEncoder()
{
    std::lock_guard lock(m_encoderMutex);
    m_encoder = nullptr;
}

bool SoundExport::openStream(const ExportRequest &request, AtomicFile *wav, Mp3Encoder *encoder, bool *encoderGone,
                             QString *error)
{
    // An encoder that has failed or hung takes no more; the WAV is still finished for the user,
    // unless the MP3 was all that was wanted. The encoder gets the engine's own 22,050 Hz stream,
    // whatever the WAV's format.
    SpeechVoice::WavCopy copy;
    if (encoder) {
        copy = [encoderGone, wavToo = wav != nullptr, encoder](const char *data, qint64 length) {
            if (!*encoderGone && !encoder->write(data, length))
                *encoderGone = true;
            return !*encoderGone || wavToo;
        };
    }
    if (m_voice.openFileStream(wav ? wav->temporaryPath() : QString(), request.formatIndex, std::move(copy)))
        return true;
    releaseEncoder();
    // An encoder that refused the first bytes says why.
    QString said;
    if (encoder && encoder->finish(&said))
        said.clear();
    const QString wavTarget = request.stem + QStringLiteral(".wav");
    const QString why = m_voice.fileStreamError();
    const QString ours = why.isEmpty() ? QStringLiteral("无法建立声音文件 %1").arg(wavTarget) : cannotCreateText(wavTarget, why);
    *error = said.isEmpty() ? ours : said;
    return false;
}

// A few lines queued ahead and the last of them waited for: the engine never waits for the next
// line, and a cancel is seen within a few lines. Each line's start is marked. False when the
// engine refused a line.
bool SoundExport::speakLines(const ExportRequest &request, qsizetype total)
{
    qsizetype done = 0;
    const qsizetype n = request.lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (m_cancel.load())
            break;
        const bool last = i + 1 == n || (i + 1) % kLinesAhead == 0;
        const int flags = SpeakIntoFileOnly | SpeakMarkStart | (last ? 0 : SpeakAsync);
        if (!speakScriptLine(m_voice, request.prefix, request.lines[i], flags))
            return false;
        if (last) {
            const int before = int(done * 100 / total);
            for (qsizetype j = i + 1 - ((i % kLinesAhead) + 1); j <= i; ++j)
                done += request.lines[j].size();
            if (int(done * 100 / total) != before)
                Q_EMIT progress(int(done * 100 / total));
        }
    }
    return true;
}

SoundExport::Outcome SoundExport::finishEncoder(Mp3Encoder &encoder, AtomicFile &mp3, qint64 samples, QString *error,
                                                bool *encoderFailed)
{
    Q_EMIT encoding();
    const bool encoded = encoder.finish(error);
    releaseEncoder();
    if (m_cancel.load())
        return Cancelled;
    // Played from the first sample, as the MP3 of workers is.
    if (encoded && !addMp3InfoFrame(mp3, samples, Mp3PieceEncoder::kEncoderDelaySamples)) {
        *error = QStringLiteral("写入声音文件 %1 失败: %2").arg(mp3.targetPath(), mp3.errorString());
        *encoderFailed = true;
        return Failed;
    }
    if (!encoded) {
        *encoderFailed = true;
        return Failed;
    }
    return Done;
}

} // namespace velmora
