/*
 * Saves a finished recording on a worker thread, as a plain copy or through the MP3 encoder.
 * start() launches run(), which does the work and then emits finished() from that thread. cancel()
 * sets a flag that the work checks and terminates an encoder in progress, reaching it through a
 * pointer guarded by m_encoderMutex.
 */
#include "audio/recorder/RecordingSave.h"

#include "audio/encoder/Mp3Encoder.h"
#include "audio/recorder/Recorder.h"
#include "core/AtomicFile.h"

namespace velmora {

RecordingSave::RecordingSave(QObject *parent)
    : QObject(parent)
{
}

RecordingSave::~RecordingSave()
{
    // Cancelled first, so that the wait does not last for a whole save.
    cancel();
    wait();
}

bool RecordingSave::start(const QString &tempWav, const QString &target, bool mp3, const QString &lame)
{
    if (m_running.load())
        return false;
    // Assigning to a std::thread that is still joinable would end the program.
    wait(); // the previous save's thread has delivered its result; it ends now
    m_cancel = false;
    m_running = true;
    m_thread = std::thread([this, tempWav, target, mp3, lame] { run(tempWav, target, mp3, lame); });
    return true;
}

void RecordingSave::cancel()
{
    m_cancel = true;
    std::lock_guard lock(m_encoderMutex);
    if (m_encoder)
        m_encoder->terminate();
}

void RecordingSave::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool RecordingSave::encode(const QString &tempWav, const QString &target, const QString &lame, QString *error)
{
    // The encoder writes the new file beside the chosen one, which the commit then replaces.
    AtomicFile out(target);
    if (!out.open()) {
        *error = QStringLiteral("无法写入 %1: %2").arg(target, out.errorString());
        return false;
    }
    std::unique_ptr<Mp3Encoder> encoder = Mp3Encoder::start(lame, tempWav, out.temporaryPath(), error);
    if (!encoder)
        return false;
    {
        std::lock_guard lock(m_encoderMutex);
        m_encoder = encoder.get();
        // cancel() sets the flag before it takes the lock. If it came before the pointer was
        // stored, this check catches it; if after, cancel() finds the pointer.
        if (m_cancel.load())
            m_encoder->terminate();
    }
    QString said;
    const bool encoded = encoder->finish(&said);
    {
        std::lock_guard lock(m_encoderMutex);
        // Cleared under the lock before the encoder is destroyed, so cancel() cannot reach a dead
        // object.
        m_encoder = nullptr;
    }
    if (m_cancel.load())
        return false;
    if (!encoded) {
        // The encoder names the file it was given; the user chose another.
        *error = said.replace(out.temporaryPath(), target);
        return false;
    }
    if (!out.commit()) {
        *error = QStringLiteral("无法写入 %1: %2").arg(target, out.errorString());
        return false;
    }
    return true;
}

void RecordingSave::run(QString tempWav, QString target, bool mp3, QString lame)
{
    QString error;
    const bool ok = mp3 ? encode(tempWav, target, lame, &error) : Recorder::saveWav(tempWav, target, &error, &m_cancel);
    const Outcome outcome = m_cancel.load() ? Cancelled : ok ? Saved : Failed;
    // Cleared before the signal, so a start() made in answer to finished() is not refused.
    m_running = false;
    Q_EMIT finished(int(outcome), target, outcome == Failed ? error : QString());
}

} // namespace velmora
