/*
 * Passes speech on to an inner stream and swaps in a new one when a write finds the old one failed
 * for good. Only the writing path swaps, so it reads the pointer without the mutex, while abort(),
 * setHeld() and playedFrames() lock against the swap. After an abort no new stream is opened until
 * reset().
 */
#include "audio/PulseSpeechStream.h"

namespace velmora {

std::unique_ptr<PulseSpeechStream> PulseSpeechStream::open(std::shared_ptr<PulseConnection> connection,
                                                           quint32 rate, int channels)
{
    if (!connection)
        return nullptr;
    auto stream = PulsePcmStream::open(connection->live(), rate, channels);
    if (!stream)
        return nullptr;
    return std::unique_ptr<PulseSpeechStream>(
        new PulseSpeechStream(std::move(connection), rate, channels, std::move(stream)));
}

PulseSpeechStream::PulseSpeechStream(std::shared_ptr<PulseConnection> connection, quint32 rate, int channels,
                                     std::unique_ptr<PulsePcmStream> stream)
    : m_connection(std::move(connection))
    , m_rate(rate)
    , m_channels(channels)
    , m_stream(std::move(stream))
{
}

PulsePcmStream *PulseSpeechStream::current()
{
    if (m_aborted || !m_stream->failed())
        return m_stream.get();
    // Opened before the mutex is taken: this can wait up to kStallMs, and abort() must not wait
    // with it.
    auto fresh = PulsePcmStream::open(m_connection->live(), m_rate, m_channels);
    if (!fresh)
        return m_stream.get(); // still failed: the write says so
    // Declared before the lock, so the failed stream is destroyed only after the mutex is
    // released.
    std::unique_ptr<PulsePcmStream> old;
    std::lock_guard lock(m_mutex);
    if (m_aborted)
        fresh->abort(); // came while the new stream was being opened
    if (m_held)
        fresh->setHeld(true);
    old = std::exchange(m_stream, std::move(fresh));
    return m_stream.get();
}

bool PulseSpeechStream::write(const qint16 *samples, size_t count) { return current()->write(samples, count); }

// Does not reopen: a new, empty stream would hide that queued sound was lost.
bool PulseSpeechStream::drain() { return m_stream->drain(); }

void PulseSpeechStream::abort()
{
    std::lock_guard lock(m_mutex);
    // Set under the mutex, so an abort during a reopening is either seen by current() or reaches
    // the new stream.
    m_aborted = true;
    m_stream->abort();
}

void PulseSpeechStream::reset()
{
    m_aborted = false;
    m_stream->reset();
}

qint64 PulseSpeechStream::writtenFrames() const { return m_stream->writtenFrames(); }

qint64 PulseSpeechStream::playedFrames()
{
    std::lock_guard lock(m_mutex);
    return m_stream->playedFrames();
}

bool PulseSpeechStream::setHeld(bool held)
{
    std::lock_guard lock(m_mutex);
    m_held = held;
    return m_stream->setHeld(held);
}

std::optional<PulsePcmStream::ServerIndices> PulseSpeechStream::queryServer() { return m_stream->queryServer(); }

} // namespace velmora
