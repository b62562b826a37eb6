#include "app/say/SayRunner.h"

#include "core/FunctionUnit.h"
#include "audio/AudioLibrary.h"
#include "audio/encoder/Mp3Encoder.h"
#include "core/AtomicFile.h"
#include "reading/speech/EspeakVoice.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace velmora::say {

SayRunner::SayRunner(AudioLibrary &audio, EspeakVoice &voice, QTextStream &out, QTextStream &err)
    : m_audio(audio), m_voice(voice), m_out(out), m_err(err)
{
}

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

    // Everything that can be known before the text is: the encoder and the output file.
    QString lame;
    if (options.output == Output::Mp3) {
        lame = findLame();
        if (lame.isEmpty())
            return fail(ExitFailed, QStringLiteral("no MP3 encoder: install lame (it is looked for on PATH)"));
    }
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
        return speakToDevice(*text);
    case Output::Wav:
    case Output::Mp3:
        return writeFile(*text, options, lame);
    }
    return ExitFailed;
}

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

int SayRunner::speakToDevice(const QString &text)
{
    if (!m_audio.init(-1, EspeakVoice::kSampleRate))
        return fail(ExitFailed, QStringLiteral("no sound output: is a sound server running?"));
    // The voice keeps its stream until it is destroyed, before the sound layer; no free() here.
    const bool ok = m_voice.speak(text, SpeakPurgeBeforeSpeak);
    return ok ? ExitOk : fail(ExitFailed, QStringLiteral("speaking failed (the sound output stopped)"));
}

bool SayRunner::interrupt()
{
    m_interrupted = true;
    std::lock_guard lock(m_mutex);
    if (!m_writing)
        return false;
    if (m_encoder)
        m_encoder->terminate();
    // Cuts the speech and closes the file stream; what was written stays in our new file, which
    // is dropped.
    m_voice.reconnect();
    return true;
}

int SayRunner::writeFile(const QString &text, const SayOptions &options, const QString &lame)
{
    const QString &path = options.outPath;
    const bool mp3 = options.output == Output::Mp3;
    // The new file beside the user's takes its place only when it is complete: a failure, a full
    // disk or a termination signal leaves the old file as it was and nothing beside it.
    AtomicFile target(path);
    if (!target.open())
        return fail(ExitFailed, QStringLiteral("cannot write %1: %2").arg(path, target.errorString()));
    // For MP3 the WAV goes to a private folder of ours while the encoder reads it as it grows.
    std::unique_ptr<QTemporaryDir> work;
    QString wav = target.temporaryPath();
    std::unique_ptr<Mp3Encoder> encoder;
    QString error;
    if (mp3) {
        work = std::make_unique<QTemporaryDir>(TempDir() + QStringLiteral("say-XXXXXX"));
        if (!work->isValid())
            return fail(ExitFailed, QStringLiteral("cannot make a temporary folder in %1").arg(TempDir()));
        wav = work->filePath(QStringLiteral("speech.wav"));
        Mp3EncoderOptions encoding;
        encoding.shownPath = path;
        encoder = Mp3Encoder::start(lame, QString(), target.temporaryPath(), &error, encoding);
        if (!encoder)
            return fail(ExitFailed, error);
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_interrupted)
            return ExitFailed;
        m_writing = true;
        m_encoder = encoder.get();
    }
    const auto done = [&](int code) {
        std::lock_guard lock(m_mutex);
        m_writing = false;
        m_encoder = nullptr;
        return code;
    };
    SpeechVoice::WavCopy copy;
    if (encoder)
        copy = [e = encoder.get()](const char *data, qint64 length) { return e->write(data, length); };
    if (!m_voice.openFileStream(wav, options.formatIndex, std::move(copy))) {
        // The encoder may have refused the very first bytes: its words say why.
        QString said;
        if (encoder && !encoder->finish(&said))
            return done(fail(ExitFailed, QStringLiteral("the MP3 encoder failed to write %1: %2").arg(path, said)));
        return done(fail(ExitFailed, QStringLiteral("cannot write %1").arg(path)));
    }
    const bool spoken = m_voice.speak(text, SpeakAsync | SpeakIntoFileOnly) && m_voice.waitUntilDone(-1);
    const bool closed = m_voice.closeFileStream();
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
    if (!spoken)
        return done(fail(ExitFailed, QStringLiteral("writing %1 failed: the speech engine stopped").arg(path)));
    if (encoder && !encoder->finish(&error))
        return done(m_interrupted ? ExitFailed
                                  : fail(ExitFailed, QStringLiteral("the MP3 encoder failed to write %1: %2").arg(path, error)));
    if (m_interrupted)
        return done(ExitFailed);
    if (!target.commit())
        return done(fail(ExitFailed, QStringLiteral("cannot write %1: %2").arg(path, target.errorString())));
    return done(ExitOk);
}

} // namespace velmora::say
