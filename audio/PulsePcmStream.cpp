/*
 * Plays blocks of 16-bit speech samples through a server stream with a short buffer. write() and
 * drain() both block in waitFor(), which sleeps on the main loop and checks the stream again at
 * each wake or tick; the server's callbacks just record results and signal. The context's lock
 * guards the state shared by the calling threads and the callbacks, while the written byte count
 * is an atomic read without it. An abort or a stall fails the waits until reset(), but a lost
 * connection ends the stream for good.
 */
#include "audio/PulsePcmStream.h"

#include <algorithm>

namespace velmora {

namespace {
// Short enough that the pause heard between two utterances is the pause the reading waits.
constexpr pa_usec_t kTargetUsec = 40 * PA_USEC_PER_MSEC;
// Playing starts once this much is queued; a shorter utterance starts with its drain.
constexpr pa_usec_t kPrebufUsec = 10 * PA_USEC_PER_MSEC;
// The server asks for more in pieces of at least this much, half the target, so a blocked write()
// is not woken for a few samples at a time.
constexpr pa_usec_t kRequestUsec = 20 * PA_USEC_PER_MSEC;
// While waiting, the server's liveness is checked this often.
constexpr qint64 kPingIntervalMs = 200;
} // namespace

std::unique_ptr<PulsePcmStream> PulsePcmStream::open(std::shared_ptr<PulseContext> context, quint32 rate, int channels)
{
    if (!context)
        return nullptr;
    std::unique_ptr<PulsePcmStream> p(new PulsePcmStream(std::move(context)));
    // Declared after p so that it is released first: on an early return p's destructor takes the
    // lock itself and may drop the last reference to the context.
    PulseContext::Lock lock(*p->m_context);
    if (!p->m_context->isReady())
        return nullptr;
    p->m_stream = p->m_context->newStream("Velmora speech", rate, channels);
    if (!p->m_stream)
        return nullptr;
    const pa_sample_spec *sampleSpec = pa_stream_get_sample_spec(p->m_stream);
    p->m_frameBytes = pa_frame_size(sampleSpec);
    pa_stream_set_state_callback(p->m_stream, &PulsePcmStream::onState, p.get());
    pa_stream_set_write_callback(p->m_stream, &PulsePcmStream::onWrite, p.get());
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // At 48000 Hz stereo a frame is 4 bytes and a second 192000, which gives a target of 7680
    // bytes, a prebuffer of 1920 and a smallest request of 3840.
    attr.tlength = uint32_t(pa_usec_to_bytes(kTargetUsec, sampleSpec));
    attr.prebuf = uint32_t(pa_usec_to_bytes(kPrebufUsec, sampleSpec));
    attr.minreq = uint32_t(pa_usec_to_bytes(kRequestUsec, sampleSpec));
    attr.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                         | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(p->m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
        return nullptr;
    // Waiting for the end of CREATING, not for READY, lets a refused stream return at once instead
    // of after the whole timeout.
    const bool settled = p->m_context->waitUntil(
        [&] { return pa_stream_get_state(p->m_stream) != PA_STREAM_CREATING; }, kStallMs);
    if (!settled || pa_stream_get_state(p->m_stream) != PA_STREAM_READY)
        return nullptr;
    return p;
}

PulsePcmStream::PulsePcmStream(std::shared_ptr<PulseContext> context)
    : m_context(std::move(context))
{
}

PulsePcmStream::~PulsePcmStream()
{
    PulseContext::Lock lock(*m_context);
    // The callbacks hold this object as a bare pointer, so operations are cancelled and callbacks
    // detached under the lock before it goes; the main loop could otherwise call into freed
    // memory.
    dropOperation(m_ping);
    dropOperation(m_drain);
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
}

// Needs the lock. A cancelled operation no longer runs its callback, and the null pointer lets
// ping() send a new query.
void PulsePcmStream::dropOperation(pa_operation *&op)
{
    if (op) {
        pa_operation_cancel(op);
        pa_operation_unref(op);
        op = nullptr;
    }
}

// Needs the lock. Includes the conditions that reset() can clear, unlike failed(), which reports
// just the lasting ones and takes the lock itself.
bool PulsePcmStream::usable() const
{
    return !m_aborted && !m_stalled && m_context->isReady() && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

bool PulsePcmStream::failed() const
{
    PulseContext::Lock lock(*m_context);
    return !m_context->isReady() || pa_stream_get_state(m_stream) != PA_STREAM_READY;
}

void PulsePcmStream::onState(pa_stream *, void *self) { static_cast<PulsePcmStream *>(self)->m_context->signal(); }

void PulsePcmStream::onWrite(pa_stream *, size_t, void *self) { static_cast<PulsePcmStream *>(self)->m_context->signal(); }

void PulsePcmStream::onPing(pa_stream *s, int, void *self)
{
    auto *p = static_cast<PulsePcmStream *>(self);
    if (p->m_ping) {
        pa_operation_unref(p->m_ping);
        p->m_ping = nullptr;
    }
    const auto now = PulseContext::Clock::now();
    p->m_lastReply = now;
    if (const pa_timing_info *t = pa_stream_get_timing_info(s)) {
        // Only a moved read index counts as playing; a reply alone proves the server alive, not
        // the sound running.
        if (t->read_index != p->m_readIndex) {
            p->m_readIndex = t->read_index;
            p->m_lastPlayed = now;
        }
        p->m_pending = t->write_index > t->read_index;
    }
    p->m_context->signal();
}

// Keeps one query in flight at a time, since waitFor() calls this at each wake, which may be far
// more often than the interval.
void PulsePcmStream::ping()
{
    if (m_ping || PulseContext::msSince(m_pingSent) < kPingIntervalMs)
        return;
    m_pingSent = PulseContext::Clock::now();
    m_ping = pa_stream_update_timing_info(m_stream, &PulsePcmStream::onPing, this);
}

bool PulsePcmStream::waitFor(const std::function<bool()> &done)
{
    // A server that is alive answers a timing query within milliseconds, also while its sink is
    // slow to start (an idle null sink waits for its next 2 s tick); a stopped one never does.
    m_lastReply = m_lastPlayed = PulseContext::Clock::now();
    m_pending = false;
    for (;;) {
        if (!usable())
            return false;
        if (done())
            return true;
        // A held stream plays nothing on purpose, so its no-playback clock is kept from running
        // out.
        if (m_held)
            m_lastPlayed = PulseContext::Clock::now();
        // Two separate stalls: no reply at all, or replies that show queued sound whose read index
        // stays put.
        if (PulseContext::msSince(m_lastReply) > kStallMs
            || (m_pending && PulseContext::msSince(m_lastPlayed) > kNoPlaybackMs)) {
            m_stalled = true;
            dropOperation(m_ping);
            dropOperation(m_drain);
            return false;
        }
        ping();
        m_context->wait();
    }
}

bool PulsePcmStream::write(const qint16 *samples, size_t count)
{
    PulseContext::Lock lock(*m_context);
    const auto *bytes = reinterpret_cast<const char *>(samples);
    size_t left = count * sizeof(qint16);
    // Only whole frames can be written: 5 stereo samples are 10 bytes, of which 8 are sent and the
    // odd sample is dropped.
    left -= left % m_frameBytes;
    while (left > 0) {
        size_t room = 0;
        const bool ok = waitFor([&] {
            const size_t writable = pa_stream_writable_size(m_stream);
            // An error from the size query counts as no room, so the wait goes on until usable()
            // or the stall check ends it.
            room = writable == size_t(-1) ? 0 : writable - writable % m_frameBytes;
            return room > 0;
        });
        if (!ok)
            return false;
        const size_t n = std::min(room, left);
        if (pa_stream_write(m_stream, bytes, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return false;
        m_writtenBytes.fetch_add(qint64(n), std::memory_order_relaxed);
        bytes += n;
        left -= n;
    }
    // Input shorter than one frame skips the loop and simply reports the stream's state.
    return usable();
}

void PulsePcmStream::onDrained(pa_stream *, int success, void *self)
{
    auto *p = static_cast<PulsePcmStream *>(self);
    if (p->m_drain) {
        pa_operation_unref(p->m_drain);
        p->m_drain = nullptr;
    }
    p->m_drainDone = true;
    p->m_drainOk = success != 0;
    // The drain's answer also proves the server alive.
    p->m_lastReply = PulseContext::Clock::now();
    p->m_context->signal();
}

bool PulsePcmStream::drain()
{
    PulseContext::Lock lock(*m_context);
    if (!usable())
        return false;
    dropOperation(m_drain);
    // Clears the previous drain's result, which would otherwise end the wait below immediately.
    m_drainDone = false;
    m_drainOk = false;
    m_drain = pa_stream_drain(m_stream, &PulsePcmStream::onDrained, this);
    if (!m_drain)
        return false;
    const bool ok = waitFor([this] { return m_drainDone; });
    if (!ok)
        dropOperation(m_drain);
    return ok && m_drainOk && usable();
}

void PulsePcmStream::abort()
{
    PulseContext::Lock lock(*m_context);
    m_aborted = true;
    // The drain's callback will not come now; the waiter leaves because usable() is false once the
    // signal wakes it.
    dropOperation(m_drain);
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        if (pa_operation *op = pa_stream_flush(m_stream, nullptr, nullptr))
            pa_operation_unref(op);
    }
    m_context->signal();
}

void PulsePcmStream::reset()
{
    PulseContext::Lock lock(*m_context);
    // A stall may have passed (the server was resumed); a failed stream stays failed.
    m_aborted = false;
    m_stalled = false;
}

// Counts what was handed to the server, including sound that abort() later flushed.
qint64 PulsePcmStream::writtenFrames() const
{
    return m_writtenBytes.load(std::memory_order_relaxed) / qint64(m_frameBytes);
}

qint64 PulsePcmStream::playedFrames()
{
    PulseContext::Lock lock(*m_context);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return -1;
    // The stream's time is the read index, interpolated, less the sink's latency: the sample
    // that leaves the output now.
    pa_usec_t usec = 0;
    if (pa_stream_get_time(m_stream, &usec) < 0)
        return -1;
    const pa_sample_spec *spec = pa_stream_get_sample_spec(m_stream);
    // For example, 250000 microseconds at 48000 Hz stereo are 48000 bytes, or 12000 frames.
    return qint64(pa_usec_to_bytes(usec, spec) / m_frameBytes);
}

bool PulsePcmStream::setHeld(bool held)
{
    PulseContext::Lock lock(*m_context);
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return false;
    m_held = held;
    if (pa_operation *op = pa_stream_cork(m_stream, held ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(op);
    else
        return false;
    m_context->signal();
    return true;
}

std::optional<PulsePcmStream::ServerIndices> PulsePcmStream::queryServer()
{
    PulseContext::Lock lock(*m_context);
    if (!usable())
        return std::nullopt;
    // A query already in flight may have been answered before this call, so it is replaced, and
    // clearing the send time gets the new one past the interval check in ping().
    dropOperation(m_ping);
    m_pingSent = {};
    const auto asked = PulseContext::Clock::now();
    ping();
    const bool answered = waitFor([&] { return !m_ping && m_lastReply >= asked; });
    const pa_timing_info *t = answered ? pa_stream_get_timing_info(m_stream) : nullptr;
    if (!t)
        return std::nullopt;
    return ServerIndices{t->write_index, t->read_index};
}

} // namespace velmora
