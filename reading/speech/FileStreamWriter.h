#pragma once
// Feeds a WAV writer from a thread of its own, so that rate conversion and disk writes overlap with
// synthesis instead of adding to it: an export then takes about as long as the engine alone.

#include "reading/speech/WavFileWriter.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class FileStreamWriter {
public:
    explicit FileStreamWriter(std::unique_ptr<WavFileWriter> writer);
    ~FileStreamWriter(); // closes when close() was not called

    FileStreamWriter(const FileStreamWriter &) = delete;
    FileStreamWriter &operator=(const FileStreamWriter &) = delete;

    // Queues mono samples; blocks only when far ahead of the writer. False once writing failed.
    bool write(const qint16 *samples, size_t count);
    // Waits until everything queued is written, then finalises the file; false when anything failed.
    bool close();
    // Why it failed, once close() has returned.
    QString errorString();

private:
    void run();

    std::unique_ptr<WavFileWriter> m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<qint16> m_pending;
    bool m_closing = false;
    bool m_failed = false;
    bool m_result = false;
    QString m_error;
    std::thread m_thread;
};

} // namespace velmora
