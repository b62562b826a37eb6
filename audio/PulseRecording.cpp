/*
 * Captures sound through a PulseAudio record stream and hands it on in fragments. start() connects
 * the stream and waits for it to settle; from then on onRead() runs on the main loop's thread and
 * peeks, delivers and drops fragments until the callback returns false or end() detaches it.
 * stop(), position() and isPlaying() take the main loop's lock because the stream, the running
 * flag and the byte count are shared with that thread.
 */
#include "audio/PulseRecording.h"

namespace velmora {

namespace {
// Blocks of about this length reach the callback.
constexpr pa_usec_t kFragmentUsec = 50 * PA_USEC_PER_MSEC;
constexpr int kReadyTimeoutMs = 1500;
} // namespace

std::unique_ptr<PulseRecording> PulseRecording::start(std::shared_ptr<PulseContext> context, AudioHandle handle,
                                                      const QByteArray &source, quint32 rate, int channels,
                                                      RecordCallback callback)
{
    if (!context || !callback)
        return nullptr;
    std::unique_ptr<PulseRecording> r(new PulseRecording(std::move(context), handle, std::move(callback)));
    // Declared after r, so an early return releases the lock before r's destructor takes it again
    // to clean up.
    PulseContext::Lock lock(*r->m_context);
    if (!r->m_context->isReady())
        return nullptr;
    r->m_stream = r->m_context->newStream("Velmora recording", rate, channels);
    if (!r->m_stream)
        return nullptr;
    const pa_sample_spec *sampleSpec = pa_stream_get_sample_spec(r->m_stream);
    r->m_bytesPerSecond = double(pa_bytes_per_second(sampleSpec));
    pa_stream_set_state_callback(r->m_stream, &PulseRecording::onState, r.get());
    pa_stream_set_read_callback(r->m_stream, &PulseRecording::onRead, r.get());
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    // At 88200 bytes per second, 50 ms comes to 4410 bytes.
    attr.fragsize = uint32_t(pa_usec_to_bytes(kFragmentUsec, sampleSpec));
    if (pa_stream_connect_record(r->m_stream, source.isEmpty() ? nullptr : source.constData(), &attr,
                                 PA_STREAM_ADJUST_LATENCY)
        < 0)
        return nullptr;
    // onState() signals each state change, which wakes this wait to test the state again. A stream
    // still being made at the timeout counts as a failure.
    const bool settled = r->m_context->waitUntil(
        [&] { return pa_stream_get_state(r->m_stream) != PA_STREAM_CREATING; }, kReadyTimeoutMs);
    if (!settled || pa_stream_get_state(r->m_stream) != PA_STREAM_READY)
        return nullptr;
    return r;
}

PulseRecording::PulseRecording(std::shared_ptr<PulseContext> context, AudioHandle handle, RecordCallback callback)
    : m_context(std::move(context))
    , m_handle(handle)
    , m_callback(std::move(callback))
{
}

PulseRecording::~PulseRecording()
{
    PulseContext::Lock lock(*m_context);
    end();
}

// Can run twice, from stop() and then from the destructor; the second run finds no stream and
// returns. The callbacks go first, so that disconnecting cannot call back into this object.
void PulseRecording::end()
{
    m_running = false;
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_read_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

bool PulseRecording::stop()
{
    // Callbacks run under the lock, so once it is ours no block is being delivered, and after end()
    // none will be.
    PulseContext::Lock lock(*m_context);
    // Also true when the callback ended the recording itself, because onRead() only corks the
    // stream and leaves it in place.
    const bool wasRunning = m_stream != nullptr;
    end();
    return wasRunning;
}

void PulseRecording::onState(pa_stream *, void *self) { static_cast<PulseRecording *>(self)->m_context->signal(); }

void PulseRecording::onRead(pa_stream *s, size_t, void *self)
{
    auto *r = static_cast<PulseRecording *>(self);
    while (pa_stream_readable_size(s) > 0) {
        const void *data = nullptr;
        size_t n = 0;
        // With n == 0 the buffer is empty and there is nothing to drop.
        if (pa_stream_peek(s, &data, &n) < 0 || n == 0)
            return;
        if (r->m_running) {
            // A null pointer with a length is a hole. Zeros of the same length replace it, so the
            // byte count keeps step with time.
            if (!data) {
                if (size_t(r->m_silence.size()) < n)
                    r->m_silence = QByteArray(qsizetype(n), '\0');
                data = r->m_silence.constData();
            }
            r->m_bytes += qint64(n);
            // The block that the callback refuses is already counted in m_bytes. Fragments still
            // queued after it are dropped undelivered.
            if (!r->m_callback(r->m_handle, data, quint32(n))) {
                r->m_running = false;
                if (pa_operation *op = pa_stream_cork(s, 1, nullptr, nullptr))
                    pa_operation_unref(op);
            }
        }
        pa_stream_drop(s);
    }
}

qint64 PulseRecording::position()
{
    PulseContext::Lock lock(*m_context);
    return m_bytes;
}

double PulseRecording::bytesToSeconds(qint64 bytes) const
{
    // -1 marks an unknown time. At 88200 bytes per second, 44100 bytes give 0.5.
    return bytes < 0 || m_bytesPerSecond <= 0 ? -1.0 : double(bytes) / m_bytesPerSecond;
}

bool PulseRecording::connectionFailed() const
{
    PulseContext::Lock lock(*m_context);
    return !m_context->isReady();
}

bool PulseRecording::isPlaying()
{
    PulseContext::Lock lock(*m_context);
    return m_running && m_stream && m_context->isReady() && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

} // namespace velmora
