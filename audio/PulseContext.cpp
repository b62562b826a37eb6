/*
 * Owns one connection to the PulseAudio server and its threaded main loop, and gives the streams
 * their blocking waits. Callers hold Lock and sleep in wait(), which gives up the main loop's lock
 * meanwhile; callbacks for state changes, finished operations and the timer wake them through
 * signal(). waitOperation() and waitUntil() check their condition again after each wake. One
 * shared timer cuts the sleeps short, so a deadline is noticed even when the server sends nothing.
 */
#include "audio/PulseContext.h"

namespace velmora {

#include <algorithm>

// The main loop's own thread must not take the lock again, so m_locked records whether this object
// took it and the destructor releases only that.
PulseContext::Lock::Lock(const PulseContext &c)
    : m_mainloop(c.m_mainloop)
    , m_locked(!pa_threaded_mainloop_in_thread(c.m_mainloop))
{
    if (m_locked)
        pa_threaded_mainloop_lock(m_mainloop);
}

PulseContext::Lock::~Lock()
{
    if (m_locked)
        pa_threaded_mainloop_unlock(m_mainloop);
}

std::shared_ptr<PulseContext> PulseContext::connect(const QByteArray &server, int timeoutMs)
{
    std::shared_ptr<PulseContext> c(new PulseContext);
    c->m_mainloop = pa_threaded_mainloop_new();
    if (!c->m_mainloop)
        return nullptr;
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Velmora");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "velmora");
    c->m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(c->m_mainloop), "Velmora", props);
    pa_proplist_free(props);
    if (!c->m_context)
        return nullptr;
    // Set before connecting so that no state change is missed. It holds a bare pointer, which the
    // destructor takes back.
    pa_context_set_state_callback(c->m_context, &PulseContext::onState, c.get());
    // Never spawn a server of our own: without a running one the program works without sound.
    if (pa_context_connect(c->m_context, server.isEmpty() ? nullptr : server.constData(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    if (pa_threaded_mainloop_start(c->m_mainloop) < 0)
        return nullptr;

    // Declared after c, so a failing return releases the lock before c is destroyed: the
    // destructor stops the loop, which must be done unlocked.
    Lock lock(*c);
    c->m_tick = pa_context_rttime_new(c->m_context, PA_USEC_INVALID, &PulseContext::onTick, c.get());
    const auto start = Clock::now();
    for (;;) {
        const pa_context_state_t s = pa_context_get_state(c->m_context);
        if (s == PA_CONTEXT_READY)
            return c;
        if (!PA_CONTEXT_IS_GOOD(s) || msSince(start) > timeoutMs)
            break;
        c->wait();
    }
    pa_context_disconnect(c->m_context);
    return nullptr;
}

// The null checks are for a connection given up half-way. The callback and the timer go under the
// lock while the loop may still run. The loop is then stopped without the lock, because stopping
// waits for its thread, and freed last, because the context was made on its API.
PulseContext::~PulseContext()
{
    if (m_context) {
        Lock lock(*this);
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        if (m_tick)
            pa_threaded_mainloop_get_api(m_mainloop)->time_free(m_tick);
        pa_context_disconnect(m_context);
    }
    if (m_mainloop)
        pa_threaded_mainloop_stop(m_mainloop);
    if (m_context)
        pa_context_unref(m_context);
    if (m_mainloop)
        pa_threaded_mainloop_free(m_mainloop);
}

void PulseContext::onState(pa_context *, void *self)
{
    static_cast<PulseContext *>(self)->signal();
}

void PulseContext::onOperationState(pa_operation *, void *self)
{
    static_cast<PulseContext *>(self)->signal();
}

void PulseContext::onTick(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
{
    auto *c = static_cast<PulseContext *>(self);
    c->m_tickArmed = false;
    c->signal();
}

bool PulseContext::isReady() const { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }

void PulseContext::disconnect()
{
    pa_context_disconnect(m_context);
    signal();
}

void PulseContext::wait(int maxMs)
{
    // A tick armed for later by another waiter is brought forward; that one wakes early and waits
    // again.
    const pa_usec_t at = pa_rtclock_now() + pa_usec_t(std::clamp(maxMs, 1, kTickMs)) * PA_USEC_PER_MSEC;
    // With a tick due in 50 ms, a call for 10 ms moves it to 10; a call for 80 is cut to 50 and
    // leaves a tick that is due sooner alone.
    if (m_tick && (!m_tickArmed || at < m_tickAt)) {
        pa_context_rttime_restart(m_context, m_tick, at);
        m_tickArmed = true;
        m_tickAt = at;
    }
    pa_threaded_mainloop_wait(m_mainloop);
}

void PulseContext::signal() { pa_threaded_mainloop_signal(m_mainloop, 0); }

bool PulseContext::waitOperation(pa_operation *op, int timeoutMs)
{
    // libpulse returns a null operation when it cannot make the request.
    if (!op)
        return false;
    // The completion callbacks only store the answer; without this wake the waiter would notice it
    // at the next tick.
    pa_operation_set_state_callback(op, &PulseContext::onOperationState, this);
    const auto start = Clock::now();
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && isReady() && msSince(start) <= timeoutMs)
        wait();
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_set_state_callback(op, nullptr, nullptr);
    if (!done)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return done;
}

pa_stream *PulseContext::newStream(const char *name, quint32 rate, int channels)
{
    // Checked before the cast to quint8, which would turn 257 channels into 1.
    if (channels <= 0 || channels > int(PA_CHANNELS_MAX))
        return nullptr;
    const pa_sample_spec sampleSpec{PA_SAMPLE_S16NE, rate, quint8(channels)};
    if (!pa_sample_spec_valid(&sampleSpec))
        return nullptr;
    // The automatic maps do not cover every count; the extended one does.
    pa_channel_map map;
    pa_channel_map_init_extend(&map, unsigned(channels), PA_CHANNEL_MAP_DEFAULT);
    return pa_stream_new(m_context, name, &sampleSpec, &map);
}

bool PulseContext::waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    const auto start = Clock::now();
    // For 120 ms the sleeps are at most 50, 50 and then 21: the extra 1 carries the clock past the
    // limit, where the loop ends.
    for (qint64 waited = 0; !pred() && isReady() && waited <= timeoutMs; waited = msSince(start))
        wait(int(timeoutMs - waited) + 1);
    return pred();
}

} // namespace velmora
