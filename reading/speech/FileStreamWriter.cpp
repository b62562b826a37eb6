#include "reading/speech/FileStreamWriter.h"

namespace velmora {

namespace {

// About 45 s of speech may wait; the writer is normally much faster than the engine.
constexpr size_t kMaxPendingSamples = 1 << 20;
// The writer is woken once this much (about 3 s of speech) has come, not for every 20 ms block of
// the engine: each wake-up costs more than converting the block does.
constexpr size_t kBatchSamples = 1 << 16;

} // namespace

FileStreamWriter::FileStreamWriter(std::unique_ptr<WavFileWriter> writer)
    : m_writer(std::move(writer))
{
    m_thread = std::thread([this] { run(); });
}

FileStreamWriter::~FileStreamWriter() { close(); }

bool FileStreamWriter::write(const qint16 *samples, size_t count)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_failed || m_closing || m_pending.size() < kMaxPendingSamples; });
    if (m_failed || m_closing)
        return false;
    const bool below = m_pending.size() < kBatchSamples;
    m_pending.insert(m_pending.end(), samples, samples + count);
    if (below && m_pending.size() >= kBatchSamples)
        m_changed.notify_all();
    return true;
}

bool FileStreamWriter::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_result;
}

void FileStreamWriter::run()
{
    std::vector<qint16> batch;
    batch.reserve(kBatchSamples * 2);
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_closing || m_pending.size() >= kBatchSamples; });
            if (m_pending.empty())
                break; // closing, and everything has been written
            batch.swap(m_pending);
            m_pending.clear();
            m_changed.notify_all(); // room again for a blocked write()
        }
        const bool ok = m_writer->write(batch.data(), batch.size());
        batch.clear();
        if (!ok) {
            std::lock_guard lock(m_mutex);
            m_failed = true;
            m_pending.clear();
            m_changed.notify_all();
            break;
        }
    }
    const bool closed = m_writer->close();
    std::lock_guard lock(m_mutex);
    m_result = closed && !m_failed;
    m_error = m_writer->errorString();
}

QString FileStreamWriter::errorString()
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace velmora
