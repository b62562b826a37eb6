#include "reading/export/SoundExport.h"

#include "audio/encoder/Mp3Encoder.h"
#include "core/SystemErrorText.h"
#include "reading/export/ExportPlan.h"

#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace velmora {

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

void SoundExport::run(ExportRequest request)
{
    std::unique_lock<std::mutex> reading;
    if (m_readingLock)
        reading = std::unique_lock(*m_readingLock);

    const QString wavTarget = request.stem + QStringLiteral(".wav");
    const QString mp3Target = request.stem + QStringLiteral(".mp3");
    const bool wavWanted = !request.mp3 || request.keepWav;

    // The new files, beside the old ones until they are complete. An MP3 made without its WAV
    // gets the sound through a file in our private folder instead.
    std::unique_ptr<QTemporaryDir> privateDir;
    QString wavPath = wavTarget;
    if (!wavWanted) {
        privateDir = std::make_unique<QTemporaryDir>(TempDir() + QStringLiteral("export-XXXXXX"));
        wavPath = privateDir->filePath(QStringLiteral("sound.wav"));
    }
    AtomicFile wav(wavPath);
    if (!wav.open()) {
        finish(Failed, QString(), QStringLiteral("无法建立声音文件 %1: %2").arg(wavTarget, wav.errorString()));
        return;
    }
    std::unique_ptr<AtomicFile> mp3;
    std::unique_ptr<Mp3Encoder> encoder;
    QString error;
    if (request.mp3) {
        mp3 = std::make_unique<AtomicFile>(mp3Target);
        if (!mp3->open()) {
            finish(Failed, QString(), QStringLiteral("无法建立声音文件 %1: %2").arg(mp3Target, mp3->errorString()));
            return;
        }
        Mp3EncoderOptions options;
        options.stallMs = request.encoderStallMs;
        options.shownPath = mp3Target;
        encoder = Mp3Encoder::start(request.lame, QString(), mp3->temporaryPath(), &error, options);
        if (!encoder) {
            finish(Failed, QString(), error);
            return;
        }
        std::lock_guard lock(m_encoderMutex);
        m_encoder = encoder.get();
    }
    const auto releaseEncoder = [&] {
        std::lock_guard lock(m_encoderMutex);
        m_encoder = nullptr;
    };
    // The new files go with the objects that hold them; the user's files were never touched.
    const auto cancelled = [&] {
        releaseEncoder();
        if (encoder)
            encoder->kill();
        finish(Cancelled, QString(), QString());
    };

    // An encoder that has failed or hung takes no more; the WAV is still finished for the user,
    // unless the MP3 was all that was wanted.
    bool encoderGone = false;
    SpeechVoice::WavCopy copy;
    if (encoder) {
        copy = [&, e = encoder.get()](const char *data, qint64 length) {
            if (!encoderGone && !e->write(data, length))
                encoderGone = true;
            return !encoderGone || wavWanted;
        };
    }
    if (!m_voice.openFileStream(wav.temporaryPath(), request.formatIndex, std::move(copy))) {
        releaseEncoder();
        // An encoder that refused the first bytes says why.
        QString said;
        if (encoder && encoder->finish(&said))
            said.clear();
        const QString why = m_voice.fileStreamError();
        const QString ours = why.isEmpty() ? QStringLiteral("无法建立声音文件 %1").arg(wavTarget) : cannotCreateText(wavTarget, why);
        finish(Failed, QString(), said.isEmpty() ? ours : said);
        return;
    }

    const QStringList pieces = exportPieces(request.text);
    const qsizetype total = std::max<qsizetype>(1, request.text.size());
    qsizetype done = 0;
    bool spoken = true;
    Q_EMIT progress(0);
    for (const QString &piece : pieces) {
        if (m_cancel.load())
            break;
        if (!m_voice.speak(request.prefix + piece, SpeakIntoFileOnly)) {
            spoken = false;
            break;
        }
        done += piece.size();
        Q_EMIT progress(int(done * 100 / total));
    }
    const bool closed = m_voice.closeFileStream();
    const QString why = m_voice.fileStreamError();

    if (m_cancel.load() || (!closed && why.isEmpty())) {
        // Cancelled, or the voice was taken back (a reconnect closed the file): either way the
        // export ends here, quietly.
        cancelled();
        return;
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
        const QString ours = closed ? QStringLiteral("语音引擎没能把文本读进声音文件 %1").arg(wavTarget)
                                    : cannotWriteText(wavTarget, why);
        finish(Failed, QString(), said.isEmpty() ? ours : said);
        return;
    }
    if (!encoder) {
        if (!wav.commit()) {
            finish(Failed, QString(), QStringLiteral("写入声音文件 %1 失败: %2").arg(wavTarget, wav.errorString()));
            return;
        }
        finish(Done, wavTarget, QString());
        return;
    }
    Q_EMIT encoding();
    const bool encoded = encoder->finish(&error);
    releaseEncoder();
    if (m_cancel.load()) {
        finish(Cancelled, QString(), QString());
        return;
    }
    // The WAV is complete whatever the encoder did: the user keeps the sound.
    const bool wavKept = wavWanted && wav.commit();
    if (wavWanted && !wavKept) {
        finish(Failed, QString(), QStringLiteral("写入声音文件 %1 失败: %2").arg(wavTarget, wav.errorString()));
        return;
    }
    if (!encoded) {
        finish(Failed, QString(),
               wavKept ? error + QStringLiteral("\n声音已保存在 %1").arg(wavTarget) : error);
        return;
    }
    if (!mp3->commit()) {
        finish(Failed, QString(), QStringLiteral("写入声音文件 %1 失败: %2").arg(mp3Target, mp3->errorString()));
        return;
    }
    finish(Done, mp3Target, QString());
}

} // namespace velmora
