#pragma once
// Saving a finished recording as WAV (a copy) or MP3 (the encoder), on a thread that this object
// owns: it is ended by cancel() and wait(), at the latest in the destructor, never left running
// at exit. The result is written beside the chosen file and renamed over it only when complete, so
// a cancelled or failed save leaves the chosen file as it was and no part of an MP3 behind.

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace velmora {

class Mp3Encoder;

class RecordingSave final : public QObject {
    Q_OBJECT
public:
    enum Outcome { Saved, Failed, Cancelled };

    explicit RecordingSave(QObject *parent = nullptr);
    ~RecordingSave() override; // cancels a save under way and waits for it

    // Starts saving tempWav as target; lame: the encoder for an MP3 target (findLame()). False when a
    // save is under way already. finished() follows on the thread of this object.
    bool start(const QString &tempWav, const QString &target, bool mp3, const QString &lame);
    bool isRunning() const { return m_running.load(); }
    // Any thread: the encoder is ended, the copy stops; finished(Cancelled) follows.
    void cancel();
    // Until the save's thread has ended.
    void wait();

Q_SIGNALS:
    void finished(int outcome, const QString &target, const QString &error);

private:
    void run(QString tempWav, QString target, bool mp3, QString lame);
    bool encode(const QString &tempWav, const QString &target, const QString &lame, QString *error);

    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    std::mutex m_encoderMutex;
    Mp3Encoder *m_encoder = nullptr; // under m_encoderMutex, while one runs
};

} // namespace velmora
