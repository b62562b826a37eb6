#include "reading/export/SoundExport.h"

#include "audio/encoder/Mp3Encoder.h"
#include "core/SystemErrorText.h"
#include "reading/export/ExportPlan.h"

#include <QFile>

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

    const QString wav = request.stem + QStringLiteral(".wav");
    const QString mp3 = request.stem + QStringLiteral(".mp3");
    const auto removeFiles = [&] {
        QFile::remove(wav);
        if (request.mp3)
            QFile::remove(mp3);
    };

    std::unique_ptr<Mp3Encoder> encoder;
    QString error;
    if (request.mp3) {
        encoder = Mp3Encoder::start(request.lame, QString(), mp3, &error);
        if (!encoder) {
            finish(Failed, QString(), error);
            return;
        }
        std::lock_guard lock(m_encoderMutex);
        m_encoder = encoder.get();
    }
    const auto dropEncoder = [&] {
        {
            std::lock_guard lock(m_encoderMutex);
            m_encoder = nullptr;
        }
        if (encoder)
            encoder->kill();
    };
    // A file that could not be written because the encoder stopped reading: the encoder's own
    // words say more than ours.
    const auto fail = [&](const QString &ours) {
        QString said;
        if (encoder) {
            {
                std::lock_guard lock(m_encoderMutex);
                m_encoder = nullptr;
            }
            if (encoder->finish(&said))
                said.clear();
        }
        removeFiles();
        finish(Failed, QString(), said.isEmpty() ? ours : said);
    };

    SpeechVoice::WavCopy copy;
    if (encoder)
        copy = [e = encoder.get()](const char *data, qint64 length) { return e->write(data, length); };
    if (!m_voice.openFileStream(wav, request.formatIndex, std::move(copy))) {
        const QString why = m_voice.fileStreamError();
        fail(why.isEmpty() ? QStringLiteral("无法建立声音文件 %1").arg(wav) : cannotCreateText(wav, why));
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
        if (!m_voice.speak(request.prefix + piece, 0)) {
            spoken = false;
            break;
        }
        done += piece.size();
        Q_EMIT progress(int(done * 100 / total));
    }
    const bool closed = m_voice.closeFileStream();

    if (m_cancel.load()) {
        dropEncoder();
        removeFiles();
        finish(Cancelled, QString(), QString());
        return;
    }
    if (!spoken || !closed) {
        const QString why = closed ? QString() : m_voice.fileStreamError();
        fail(why.isEmpty() ? QStringLiteral("写入声音文件 %1 失败（磁盘可能已满）").arg(wav) : cannotWriteText(wav, why));
        return;
    }
    if (!encoder) {
        finish(Done, wav, QString());
        return;
    }
    Q_EMIT encoding();
    const bool encoded = encoder->finish(&error);
    {
        std::lock_guard lock(m_encoderMutex);
        m_encoder = nullptr;
    }
    if (m_cancel.load()) {
        removeFiles();
        finish(Cancelled, QString(), QString());
    } else if (!encoded) {
        // Half a result is no result: the user asked for the MP3, and is told it is not there.
        removeFiles();
        finish(Failed, QString(), error);
    } else {
        finish(Done, mp3, QString());
    }
}

} // namespace velmora
