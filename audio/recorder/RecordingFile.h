#pragma once
// The recording as it is made: a WAV file (44100 Hz, stereo, 16-bit, the recorder's own 44-byte
// header) that a thread of its own fills from a ring buffer. Its RIFF and data sizes are made true
// at least once a second and the file is synced then, so a crash or a power cut loses at most the
// last second; memory stays the ring's, however long the recording runs. When the disk refuses a
// write, or the file reaches the most a WAV header can state, the recording file stops growing and
// stays a valid WAV of what was written.

#include "audio/recorder/SampleRing.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

inline constexpr int kRecordRate = 44100;
inline constexpr int kRecordChannels = 2;
inline constexpr int kRecordFrameBytes = 4;
inline constexpr int kRecordHeaderBytes = 44;
// The RIFF size (data + 36) is a 32-bit field: the most samples a WAV file can hold, in whole
// frames. About 6 hours 45 minutes at the recorder's rate.
inline constexpr qint64 kMaxRecordingBytes = (qint64(0xFFFFFFFFu) - 36) / kRecordFrameBytes * kRecordFrameBytes;

class RecordingFile {
public:
    // Creates (or truncates) the file and writes the header of an empty recording; nullptr with a
    // message when that fails. maxDataBytes: where the file stops taking samples (a smaller limit
    // only for tests).
    static std::unique_ptr<RecordingFile> create(const QString &path, QString *error,
                                                 qint64 maxDataBytes = kMaxRecordingBytes);
    ~RecordingFile(); // finish()

    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    // On the recording thread: takes a block of samples without waiting. False once the file has
    // failed or is full (the recording should end).
    bool feed(const void *data, size_t length);

    // Writes what is still queued, makes the header true, syncs and closes. False when any write
    // failed (the file then holds what was written before, with a true header).
    bool finish();

    bool failed() const;
    // The file reached maxDataBytes: complete and valid, but it takes nothing more.
    bool full() const;
    // Why the file stopped growing (failed or full); empty while it grows.
    QString error() const;
    qint64 dataBytes() const; // on disk so far
    const QString &path() const { return m_path; }

private:
    RecordingFile(const QString &path, int fd, qint64 maxDataBytes);
    void run();
    bool patchHeader(); // writer thread, or after it ended
    void fail(int error);

    const QString m_path;
    int m_fd;
    const qint64 m_maxDataBytes;
    SampleRing m_ring;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_failed = false;
    bool m_full = false;
    QString m_error;
    qint64 m_dataBytes = 0;
    bool m_finished = false;
};

} // namespace velmora
