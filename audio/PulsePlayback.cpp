#include "audio/PulsePlayback.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {
// Enough to ride over a busy moment of the main loop's thread; small enough that a restart or a
// stop is heard at once.
constexpr pa_usec_t kBufferUsec = 200 * PA_USEC_PER_MSEC;
// A server that answers makes a stream within a few milliseconds; one that is stopped must not hold
// up the user-interface thread, so the stream is handed out still being made after this.
constexpr int kReadyWaitMs = 20;
// Timing reports older than this are renewed when the position is asked for.
constexpr pa_usec_t kTimingRefreshUsec = 250 * PA_USEC_PER_MSEC;
} // namespace

std::unique_ptr<PulsePlayback> PulsePlayback::create(std::shared_ptr<PulseContext> context,
                                                     std::unique_ptr<AudioDecoder> decoder)
{
    if (!context || !decoder)
        return nullptr;
    std::unique_ptr<PulsePlayback> p(new PulsePlayback(std::move(context), std::move(decoder)));
    PulseContext::Lock lock(*p->m_context);
    if (!p->m_context->isReady() || !p->connectStream())
        return nullptr;
    // A short wait reports a stream the server refuses as a failed creation. One still being made
    // afterwards plays once it is ready (play() and the volume are applied then); if the server
    // refuses it later, it simply is not playing.
    p->m_context->waitUntil([&] { return pa_stream_get_state(p->m_stream) != PA_STREAM_CREATING; }, kReadyWaitMs);
    const pa_stream_state_t state = pa_stream_get_state(p->m_stream);
    if (state != PA_STREAM_READY && state != PA_STREAM_CREATING)
        return nullptr;
    return p;
}

PulsePlayback::PulsePlayback(std::shared_ptr<PulseContext> context, std::unique_ptr<AudioDecoder> decoder)
    : m_context(std::move(context))
    , m_decoder(std::move(decoder))
{
}

PulsePlayback::~PulsePlayback()
{
    PulseContext::Lock lock(*m_context);
    destroyStream();
}

bool PulsePlayback::connectStream()
{
    m_stream = m_context->newStream("Velmora playback", m_decoder->sampleRate(), m_decoder->channels());
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(m_stream, &PulsePlayback::onState, this);
    pa_stream_set_write_callback(m_stream, &PulsePlayback::onWrite, this);

    const pa_sample_spec *sampleSpec = pa_stream_get_sample_spec(m_stream);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(kBufferUsec, sampleSpec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    pa_cvolume volume;
    pa_cvolume_set(&volume, sampleSpec->channels, pa_sw_volume_from_linear(m_volume));
    const auto flags = pa_stream_flags_t(PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_ADJUST_LATENCY | (m_corked ? PA_STREAM_START_CORKED : 0));
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, &volume, nullptr) < 0) {
        destroyStream();
        return false;
    }
    m_started = !m_corked;
    m_decoded = false;
    m_finished = false;
    return true;
}

void PulsePlayback::destroyStream()
{
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}

bool PulsePlayback::streamUsable() const
{
    if (!m_stream || !m_context->isReady())
        return false;
    const pa_stream_state_t s = pa_stream_get_state(m_stream);
    return s == PA_STREAM_READY || s == PA_STREAM_CREATING;
}

void PulsePlayback::onState(pa_stream *s, void *self)
{
    auto *p = static_cast<PulsePlayback *>(self);
    if (pa_stream_get_state(s) == PA_STREAM_READY) {
        // play(), stop() or a volume may have come while the stream was still being made.
        p->applyCork();
        p->applyVolume();
    }
    p->m_context->signal();
}

void PulsePlayback::onWrite(pa_stream *, size_t bytes, void *self) { static_cast<PulsePlayback *>(self)->fill(bytes); }

void PulsePlayback::fill(size_t bytes)
{
    const size_t frameBytes = size_t(m_decoder->frameBytes());
    while (!m_decoded && bytes >= frameBytes) {
        void *data = nullptr;
        size_t n = bytes;
        if (pa_stream_begin_write(m_stream, &data, &n) < 0 || !data)
            return;
        const qint64 want = qint64(std::min(n, bytes) / frameBytes);
        const qint64 got = want > 0 ? m_decoder->read(static_cast<qint16 *>(data), want) : 0;
        if (got > 0)
            pa_stream_write(m_stream, data, size_t(got) * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
        else
            pa_stream_cancel_write(m_stream);
        if (got < want) {
            // The end (or a broken rest of the file): play out what is queued, also a sound shorter
            // than the prebuffer, which would otherwise never start.
            m_decoded = true;
            m_drain = pa_stream_drain(m_stream, &PulsePlayback::onDrained, this);
            return;
        }
        bytes -= size_t(got) * frameBytes;
    }
}

void PulsePlayback::onDrained(pa_stream *, int success, void *self)
{
    auto *p = static_cast<PulsePlayback *>(self);
    if (p->m_drain) {
        pa_operation_unref(p->m_drain);
        p->m_drain = nullptr;
    }
    if (success)
        p->m_finished = true;
    p->m_context->signal();
}

void PulsePlayback::applyCork()
{
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY
        && bool(pa_stream_is_corked(m_stream)) != m_corked) {
        if (pa_operation *op = pa_stream_cork(m_stream, m_corked ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }
}

void PulsePlayback::applyVolume()
{
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    pa_cvolume volume;
    pa_cvolume_set(&volume, pa_stream_get_sample_spec(m_stream)->channels, pa_sw_volume_from_linear(m_volume));
    if (pa_operation *op = pa_context_set_sink_input_volume(m_context->context(), pa_stream_get_index(m_stream),
                                                            &volume, nullptr, nullptr))
        pa_operation_unref(op);
}

bool PulsePlayback::play(bool restart)
{
    PulseContext::Lock lock(*m_context);
    if (!m_context->isReady())
        return false;
    // A stream that has never been heard is still at its start: uncorking it is the restart.
    const bool fresh = !m_started && !m_finished && streamUsable();
    if ((restart && !fresh) || m_finished || !streamUsable()) {
        destroyStream();
        if (!m_decoder->seek(0))
            return false;
        m_lastPosition = 0;
        m_corked = false;
        return connectStream();
    }
    m_corked = false;
    m_started = true;
    applyCork();
    return true;
}

bool PulsePlayback::connectionFailed() const
{
    PulseContext::Lock lock(*m_context);
    return !m_context->isReady();
}

void PulsePlayback::moveTo(std::shared_ptr<PulseContext> context)
{
    if (!context)
        return;
    {
        // Once the old stream's callbacks are gone, nothing on the old main loop reaches this object.
        PulseContext::Lock lock(*m_context);
        destroyStream();
    }
    m_context = std::move(context);
    m_started = false;
    m_finished = false;
}

bool PulsePlayback::stop()
{
    PulseContext::Lock lock(*m_context);
    if (!m_stream)
        return false;
    m_corked = true;
    applyCork();
    return true;
}

bool PulsePlayback::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return false;
    PulseContext::Lock lock(*m_context);
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    applyVolume();
    return m_context->isReady();
}

qint64 PulsePlayback::length() { return m_decoder->frames() * m_decoder->frameBytes(); }

qint64 PulsePlayback::usecToBytes(pa_usec_t usec) const
{
    const qint64 frames = qint64(double(usec) * m_decoder->sampleRate() / PA_USEC_PER_SEC);
    return frames * m_decoder->frameBytes();
}

qint64 PulsePlayback::position()
{
    PulseContext::Lock lock(*m_context);
    if (m_finished)
        return length();
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return m_lastPosition;
    // libpulse's own interpolation runs on after a cork, so the position is interpolated here from
    // the last timing report, and only while the stream plays.
    const pa_timing_info *timing = pa_stream_get_timing_info(m_stream);
    pa_usec_t usec = 0;
    if (!timing || pa_stream_get_time(m_stream, &usec) != 0)
        return m_lastPosition;
    const pa_usec_t age = pa_timeval_age(&timing->timestamp);
    if (timing->playing && !m_corked)
        usec += age;
    if (age > kTimingRefreshUsec) {
        if (pa_operation *op = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
            pa_operation_unref(op);
    }
    // A fresh report may lag behind the interpolation by its transport time; the position never
    // goes back but on a restart.
    m_lastPosition = std::clamp<qint64>(usecToBytes(usec), m_lastPosition, length());
    return m_lastPosition;
}

double PulsePlayback::bytesToSeconds(qint64 bytes) const
{
    const double perSecond = double(m_decoder->sampleRate()) * double(m_decoder->frameBytes());
    return bytes < 0 ? -1.0 : double(bytes) / perSecond;
}

bool PulsePlayback::isPlaying()
{
    PulseContext::Lock lock(*m_context);
    return streamUsable() && !m_corked && !m_finished;
}

} // namespace velmora
