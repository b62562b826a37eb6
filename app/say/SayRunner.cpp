#include "app/say/SayRunner.h"

#include "audio/AudioLibrary.h"
#include "audio/encoder/Mp3Encoder.h"
#include "audio/encoder/Mp3InfoTag.h"
#include "audio/encoder/SoundFileName.h"
#include "core/AtomicFile.h"
#include "documents/book/BookExport.h"
#include "app/say/SayMarkup.h"
#include "core/FunctionUnit.h"
#include "reading/export/ExportPlan.h"
#include "reading/export/ExportScript.h"
#include "reading/export/ParallelExport.h"
#include "reading/export/Subtitles.h"
#include "reading/speech/EspeakVoice.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <mutex>
#include <optional>

namespace velmora::say {

SayRunner::SayRunner(AudioLibrary &audio, EspeakVoice &voice, QTextStream &out, QTextStream &err)
    : m_audio(audio), m_voice(voice), m_out(out), m_err(err)
{
}

// Returns the code it was given, so that a caller can report and leave in one statement.
int SayRunner::fail(int code, const QString &message)
{
    m_err << "velmora-say: " << message << '\n';
    if (code == ExitUsage)
        m_err << "Try velmora-say --help.\n";
    m_err.flush();
    return code;
}

int SayRunner::run(const SayOptions &options,
                   const std::function<std::optional<QString>(QString *error)> &readText)
{
    // The stream buffers, so a write error may show only after the flush. It then replaces
    // whatever code the steps returned, ExitOk included.
    const int code = runSteps(options, readText);
    // A listing that did not reach its reader (a full disk, a closed pipe) is no success.
    m_out.flush();
    if (m_out.status() != QTextStream::Ok)
        return fail(ExitFailed, QStringLiteral("cannot write to standard output"));
    return code;
}

int SayRunner::runSteps(const SayOptions &options,
                        const std::function<std::optional<QString>(QString *error)> &readText)
{
    if (options.help) {
        m_out << usage();
        return ExitOk;
    }
    const QList<VoiceInfo> voices = m_voice.voices();
    if (options.listVoices) {
        for (qsizetype i = 0; i < voices.size(); ++i)
            m_out << i << '\t' << voices[i].language << '\t' << voices[i].description << '\n';
        return ExitOk;
    }
    QString error;
    const int index = resolveVoice(voices, options.voice, &error);
    if (index < 0)
        return fail(voices.isEmpty() ? ExitFailed : ExitUsage, error);
    if (!m_voice.setVoice(index) || !m_voice.setRate(options.rate) || !m_voice.setVolume(options.volume))
        return fail(ExitFailed, QStringLiteral("the speech engine refused voice %1").arg(index));

    if (options.isPiece())
        return writePiece(options);

    // Everything that can be known before the text is: the encoder and the output file.
    QString lame;
    if (options.output == Output::Mp3) {
        lame = findLame();
        if (lame.isEmpty())
            return fail(ExitFailed, QStringLiteral("no MP3 encoder: install lame (it is looked for on PATH)"));
    }
    if (options.isBook())
        return writeBook(options, lame);
    if (options.output != Output::Speaker && !checkWritable(options.outPath, &error))
        return fail(ExitFailed, error);

    const std::optional<QString> text = readText(&error);
    if (!text)
        return fail(ExitFailed, error);

    if (options.show) {
        for (const EngineSegment &segment : m_voice.engineSegments(*text))
            m_out << showLine(segment.language, segment.text) << '\n';
        return ExitOk;
    }
    switch (options.output) {
    case Output::Speaker:
        return speakToDevice(*text, options.marks);
    case Output::Wav:
    case Output::Mp3:
        return writeFile(*text, options, lame);
    }
    return ExitFailed;
}

// An early check, made before a possibly long text is read from standard input; opening the file
// later can still fail. An existing path must be a writable file, a new one needs a writable
// folder. For a bare "a.wav" the folder is the current directory.
bool SayRunner::checkWritable(const QString &path, QString *error) const
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        *error = QStringLiteral("cannot write %1: the folder %2 does not exist").arg(path, folder.filePath());
        return false;
    }
    const bool writable = file.exists() ? file.isFile() && file.isWritable() : folder.isWritable();
    if (!writable)
        *error = QStringLiteral("cannot write %1: permission denied or not a file").arg(path);
    return writable;
}

int SayRunner::speakToDevice(const QString &text, bool marks)
{
    if (!m_audio.init(-1, EspeakVoice::kSampleRate))
        return fail(ExitFailed, QStringLiteral("no sound output: is a sound server running?"));
    // The voice keeps its stream until it is destroyed, before the sound layer; no free() here.
    // Its stream opens for this text: the words' frames count from the sound's start.
    std::mutex mutex;
    QList<SubtitleWord> words;
    if (marks) {
        m_voice.setWordListener([&](const SpokenWord &w) {
            std::lock_guard lock(mutex);
            words.append({w.frame, w.begin, w.end});
        });
    }
    const bool ok = m_voice.speak(text, SpeakPurgeBeforeSpeak);
    if (marks) {
        m_voice.setWordListener({});
        const qint64 played = m_voice.playedFrames();
        std::lock_guard lock(mutex);
        const qint64 total = std::max(played, words.isEmpty() ? 0 : words.last().sample);
        m_out << wordMarksText(timedWords({text}, 0, {0}, words, total, EspeakVoice::kSampleRate));
        m_out.flush();
    }
    return ok ? ExitOk : fail(ExitFailed, QStringLiteral("speaking failed (the sound output stopped)"));
}

// The flag is set before the lock is taken. Either beginWriting() sees it and refuses, or it has
// already registered its stop, which is then found here; no interruption falls between the two.
// The stops run under the lock, so endWriting() waits for them. False means that no writing was
// under way.
bool SayRunner::interrupt()
{
    m_interrupted = true;
    std::lock_guard lock(m_mutex);
    if (!m_writing)
        return false;
    for (const auto &stop : m_stops)
        stop();
    // Cuts the speech and closes the file stream; what was written stays in our new files, which
    // are dropped.
    m_voice.reconnect();
    return true;
}

// False means that the interruption came first: nothing is registered, and the caller must leave
// without writing.
bool SayRunner::beginWriting(std::function<void()> stop)
{
    std::lock_guard lock(m_mutex);
    if (m_interrupted)
        return false;
    m_writing = true;
    if (stop)
        m_stops.push_back(std::move(stop));
    return true;
}

bool SayRunner::addStop(std::function<void()> stop)
{
    std::lock_guard lock(m_mutex);
    if (m_interrupted)
        return false;
    m_stops.push_back(std::move(stop));
    return true;
}

void SayRunner::endWriting()
{
    std::lock_guard lock(m_mutex);
    m_writing = false;
    m_stops.clear();
}

bool SayRunner::speakLines(const QStringList &lines, const QString &prefix, QList<qint64> *starts,
                           const std::function<void(qint64 start)> &lineStarts)
{
    // A few lines queued ahead, the last of them waited for: the engine never waits for the next
    // line. Each line's start is marked and told once its group is done.
    constexpr qsizetype kAhead = 16;
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        const bool last = i + 1 == n || (i + 1) % kAhead == 0;
        const int flags = SpeakIntoFileOnly | SpeakMarkStart | (last ? 0 : SpeakAsync);
        if (m_interrupted || !speakScriptLine(m_voice, prefix, lines[i], flags))
            return false;
        if (last) {
            for (const qint64 start : m_voice.takeMarkedStarts()) {
                if (starts)
                    starts->append(start);
                if (lineStarts)
                    lineStarts(start);
            }
        }
    }
    return true;
}

int SayRunner::writeFile(const QString &text, const SayOptions &options, const QString &lame)
{
    const QString &path = options.outPath;
    const bool mp3 = options.output == Output::Mp3;
    const QStringList lines = exportLines(text);
    // What is spoken: the lines with the reading's markup applied, unless --plain.
    QStringList spoken = lines;
    if (!options.plain) {
        const ExportScript script = exportScript(
            lines, programMarkup(m_voice.voices(), m_voice.voiceIndex(), options.rate, AppDir() + QStringLiteral("draft.dat")));
        spoken = encodedScript(script);
        for (const QString &note : script.notes)
            m_err << "velmora-say: " << note << '\n';
        m_err.flush();
    }
    // What an export that was killed left beside the file and in the temporary folder.
    AtomicFile::removeStale(QFileInfo(path).absolutePath());
    ParallelExport::removeStaleWork();
    // The new file beside the user's takes its place only when it is complete: a failure, a full
    // disk or a termination signal leaves the old file as it was and nothing beside it. A signal
    // ends the program at once only outside beginWriting() and endWriting(), where nothing of
    // ours is on the disk: the new file and the encoder (its log) come and go between them.
    AtomicFile target(path);
    std::unique_ptr<Mp3Encoder> encoder;
    const auto done = [&](int code) {
        encoder.reset();
        target.discard();
        endWriting();
        return code;
    };
    if (!beginWriting({}))
        return ExitFailed;
    if (!target.open())
        return done(fail(ExitFailed, QStringLiteral("cannot write %1: %2").arg(path, target.errorString())));

    QList<qint64> starts;
    QList<SubtitleWord> words;
    const bool wantWords = options.wordSubtitles || options.marks;
    qint64 total = 0;
    if (options.jobs > 1) {
        ParallelJob job;
        job.lines = spoken;
        job.voiceIndex = m_voice.voiceIndex();
        job.rate = options.rate;
        job.volume = options.volume;
        job.formatIndex = options.formatIndex;
        job.worker = QCoreApplication::applicationFilePath();
        job.lame = lame;
        job.jobs = options.jobs;
        job.words = wantWords;
        std::atomic<bool> cancel{false};
        if (!addStop([&cancel] { cancel = true; }))
            return done(ExitFailed);
        ParallelExport parallel;
        QString error;
        if (!parallel.run(job, mp3 ? nullptr : &target, mp3 ? &target : nullptr, cancel, {}, &error))
            return done(m_interrupted ? ExitFailed : fail(ExitFailed, QStringLiteral("writing %1 failed: %2").arg(path, error)));
        starts = mp3 ? parallel.mp3Starts : parallel.wavStarts;
        words = mp3 ? parallel.mp3Words : parallel.wavWords;
        total = mp3 ? parallel.mp3Samples : parallel.wavSamples;
    } else {
        QString error;
        if (mp3) {
            Mp3EncoderOptions encoding;
            encoding.shownPath = path;
            encoder = Mp3Encoder::start(lame, QString(), target.temporaryPath(), &error, encoding);
            if (!encoder)
                return done(fail(ExitFailed, error));
            if (!addStop([e = encoder.get()] { e->terminate(); }))
                return done(ExitFailed);
        }
        // For MP3 the encoder gets the engine's stream alone: no WAV is written at all.
        SpeechVoice::WavCopy copy;
        if (encoder)
            copy = [e = encoder.get()](const char *data, qint64 length) { return e->write(data, length); };
        if (!m_voice.openFileStream(mp3 ? QString() : target.temporaryPath(), options.formatIndex, std::move(copy))) {
            // The encoder may have refused the very first bytes: its words say why.
            QString said;
            if (encoder && !encoder->finish(&said))
                return done(fail(ExitFailed, QStringLiteral("the MP3 encoder failed to write %1: %2").arg(path, said)));
            return done(fail(ExitFailed, QStringLiteral("cannot write %1").arg(path)));
        }
        std::optional<SpokenWordLog> log;
        if (wantWords)
            log.emplace(m_voice);
        const bool said = speakLines(spoken, QString(), &starts, {});
        total = m_voice.fileStreamSamples();
        const bool closed = m_voice.closeFileStream();
        if (log)
            words = log->take();

        if (m_interrupted)
            return done(ExitFailed);
        if (!closed) {
            const QString why = m_voice.fileStreamError();
            QString said;
            if (encoder && !encoder->finish(&said) && !said.isEmpty())
                return done(fail(ExitFailed, QStringLiteral("the MP3 encoder failed to write %1: %2").arg(path, said)));
            return done(fail(ExitFailed, QStringLiteral("writing %1 failed%2; the file is as it was")
                                             .arg(path, why.isEmpty() ? QString() : QStringLiteral(": ") + why)));
        }
        if (!said)
            return done(fail(ExitFailed, QStringLiteral("writing %1 failed: the speech engine stopped").arg(path)));
        if (encoder && !encoder->finish(&error))
            return done(m_interrupted ? ExitFailed
                                      : fail(ExitFailed, QStringLiteral("the MP3 encoder failed to write %1: %2").arg(path, error)));
        // Played from the first sample, as the MP3 of workers is.
        if (encoder && !addMp3InfoFrame(target, total, Mp3PieceEncoder::kEncoderDelaySamples))
            return done(fail(ExitFailed, QStringLiteral("cannot write %1: %2").arg(path, target.errorString())));
    }
    if (m_interrupted)
        return done(ExitFailed);
    QStringList spokenText;
    for (const QString &line : spoken)
        spokenText << scriptLineText(line);
    const QList<TimedWord> timed = wantWords ? timedWords(options.plain ? lines : spokenText, 0, starts,
                                                          scriptLineWords(spoken, 0, starts, words), total,
                                                          m_voice.engineSampleRate())
                                             : QList<TimedWord>();
    // The subtitles complete before the sound replaces its old file: a full disk leaves the old
    // sound with the old subtitles that describe it.
    QList<AtomicFile *> files{&target};
    std::vector<std::unique_ptr<AtomicFile>> subtitleFiles;
    if (options.subtitles) {
        QString error;
        const QList<SubtitleLine> cues = subtitleLines(lines, starts, total, m_voice.engineSampleRate());
        const QString lrc = options.wordSubtitles ? wordLrcText(cues, timed) : lrcText(cues);
        subtitleFiles = newSubtitleFiles(soundFileStem(path), lrc, cues, &error);
        if (subtitleFiles.empty())
            return done(fail(ExitFailed, error));
        for (const auto &file : subtitleFiles)
            files << file.get();
    }
    if (AtomicFile *failed = AtomicFile::commitAll(files))
        return done(fail(ExitFailed, QStringLiteral("cannot write %1: %2").arg(failed->targetPath(), failed->errorString())));
    if (options.marks) {
        m_out << wordMarksText(timed);
        m_out.flush();
    }
    return done(ExitOk);
}

int SayRunner::writeBook(const SayOptions &options, const QString &lame)
{
    QString error;
    const std::optional<BookPlan> plan = planBook(options.book, &error);
    if (!plan)
        return fail(ExitFailed, error);
    for (const QString &note : plan->notes)
        m_err << "velmora-say: " << note << '\n';
    m_err.flush();

    BookSettings settings;
    settings.mp3 = options.output == Output::Mp3;
    settings.formatIndex = options.formatIndex;
    settings.voiceIndex = m_voice.voiceIndex();
    settings.voiceName = m_voice.voices().value(settings.voiceIndex).description;
    settings.rate = options.rate;
    settings.volume = options.volume;
    settings.jobs = options.jobsGiven ? options.jobs : defaultExportJobs();
    settings.worker = QCoreApplication::applicationFilePath();
    settings.lame = lame;
    settings.subtitles = options.subtitles;
    settings.loudnessLufs = options.loudness;
    settings.album = options.album;
    settings.artist = options.artist;
    settings.engineSampleRate = m_voice.engineSampleRate();
    if (!options.plain)
        settings.markup = programMarkup(m_voice.voices(), settings.voiceIndex, options.rate, AppDir() + QStringLiteral("draft.dat"));

    std::atomic<bool> cancel{false};
    if (!beginWriting([&cancel] { cancel = true; }))
        return ExitFailed;
    // A progress line only for a person watching: a log or a pipe gets the outcome alone.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool shown = false;
    BookExport book;
    const BookResult result = book.run(*plan, settings, options.outPath, cancel, [&](const BookProgress &p) {
        if (!terminal)
            return;
        const int percent = p.charsTotal > 0 ? int(p.charsDone * 100 / p.charsTotal) : 0;
        m_err << "\r\x1b[K"
              << QStringLiteral("第 %1/%2 章 %3%，全书 %4%").arg(p.chapter).arg(p.chapters).arg(p.chapterPercent).arg(percent);
        if (p.secondsLeft >= 0)
            m_err << QStringLiteral("，还需 %1").arg(durationText(p.secondsLeft));
        m_err.flush();
        shown = true;
    });
    endWriting();
    if (shown) {
        m_err << "\r\x1b[K";
        m_err.flush();
    }
    if (m_interrupted || result.outcome == BookResult::Cancelled)
        return ExitFailed;
    if (result.outcome == BookResult::Failed)
        return fail(ExitFailed, result.error);
    m_out << QStringLiteral("%1 made, %2 already done and skipped: %3\n")
                 .arg(result.made)
                 .arg(result.skipped)
                 .arg(options.outPath);
    return ExitOk;
}

int SayRunner::writePiece(const SayOptions &options)
{
    QFile in(options.pieceText);
    if (!in.open(QIODevice::ReadOnly))
        return fail(ExitFailed, QStringLiteral("cannot read %1").arg(options.pieceText));
    QStringList lines = QString::fromUtf8(in.readAll()).split(QChar(u'\0'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    // The encoder (its log) only between beginWriting() and endWriting(), as in writeFile().
    std::unique_ptr<Mp3PieceEncoder> encoder;
    QString error;
    const auto done = [&](int code) {
        encoder.reset();
        endWriting();
        return code;
    };
    if (!beginWriting({}))
        return ExitFailed;
    if (!options.pieceMp3.isEmpty()) {
        encoder = Mp3PieceEncoder::start(options.lame, options.pieceMp3, &error, options.stallMs);
        if (!encoder)
            return done(fail(ExitFailed, error));
        if (!addStop([e = encoder.get()] { e->terminate(); }))
            return done(ExitFailed);
    }
    // An encoder that fails takes no more, and the WAV piece is still finished when there is one:
    // the export keeps the whole sound, as the export in one process does.
    const bool wavToo = !options.pieceWav.isEmpty();
    bool encoderGone = false;
    SpeechVoice::WavCopy copy;
    if (encoder) {
        copy = [&encoderGone, wavToo, e = encoder.get()](const char *data, qint64 length) {
            if (!encoderGone && !e->write(data, length))
                encoderGone = true;
            return !encoderGone || wavToo;
        };
    }
    if (!m_voice.openFileStream(options.pieceWav, options.formatIndex, std::move(copy))) {
        QString said;
        if (encoder && !encoder->finish(&said))
            return done(fail(ExitFailed, said));
        return done(fail(ExitFailed, QStringLiteral("无法建立声音文件 %1").arg(options.pieceWav)));
    }
    // Where each line starts, for the progress and the subtitles of the whole.
    std::optional<SpokenWordLog> log;
    if (options.pieceWords)
        log.emplace(m_voice);
    const bool spoken = speakLines(lines, options.prefix, nullptr, [this, &log](qint64 start) {
        // The words of the lines done so far go before the next line's start.
        if (log) {
            for (const SubtitleWord &w : log->take())
                m_out << "W " << w.sample << ' ' << w.begin << ' ' << w.end << '\n';
        }
        m_out << "L " << start << '\n';
        m_out.flush();
    });
    const qint64 samples = m_voice.fileStreamSamples();
    const bool closed = m_voice.closeFileStream();
    if (log) {
        for (const SubtitleWord &w : log->take())
            m_out << "W " << w.sample << ' ' << w.begin << ' ' << w.end << '\n';
    }
    if (m_interrupted)
        return done(ExitFailed);
    if (!closed || !spoken) {
        QString said;
        if (encoder && !encoder->finish(&said) && !said.isEmpty())
            return done(fail(ExitFailed, said));
        const QString why = m_voice.fileStreamError();
        return done(fail(ExitFailed, why.isEmpty() ? QStringLiteral("语音引擎没能读完这段文本")
                                                   : QStringLiteral("写入声音文件失败: %1").arg(why)));
    }
    if (encoder && !encoder->finish(&error, options.pieceLast)) {
        if (!wavToo)
            return done(fail(ExitFailed, error));
        // "X": the WAV piece is whole, the MP3 piece is not; the encoder's words follow on the
        // error output.
        m_err << error << '\n';
        m_err.flush();
        m_out << "X\n";
        encoder.reset();
    }
    m_out << "E " << samples << ' ' << (encoder ? encoder->frames() : 0) << ' ' << (encoder ? encoder->padding() : 0)
          << '\n';
    m_out.flush();
    return done(ExitOk);
}

} // namespace velmora::say
