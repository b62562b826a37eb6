#pragma once
// A connection to the PulseAudio server on a threaded main loop of its own. The streams of the
// sound layer share the current one (PulseConnection makes a new one when the server has gone); a
// stream keeps its own alive (shared_ptr) so that a stream that outlives the library or the
// connection still fails softly instead of touching freed memory.
//
// All pa_* calls on the context or its streams need the main loop's lock (Lock). Callbacks run on
// the main loop's thread with the lock already held.

#include <QByteArray>

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class PulseContext {
public:
    // Connects to the server at the address given (empty: PULSE_SERVER or the default server);
    // nullptr when none answers within timeoutMs.
    static std::shared_ptr<PulseContext> connect(const QByteArray &server, int timeoutMs);
    ~PulseContext();

    PulseContext(const PulseContext &) = delete;
    PulseContext &operator=(const PulseContext &) = delete;

    pa_context *context() const { return m_context; }
    pa_threaded_mainloop *mainloop() const { return m_mainloop; }

    // Takes the main loop's lock; on the main loop's own thread (inside a callback) it is held already.
    class Lock {
    public:
        explicit Lock(const PulseContext &c);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *m_mainloop;
        bool m_locked;
    };

    // The lock must be held for the rest.
    bool isReady() const;
    // Ends the connection: every stream on it fails at once and waiters wake.
    void disconnect();
    // Sleeps until a callback signals or at most one tick (50 ms, or maxMs when shorter) passes, so
    // that waiters can watch a clock of their own: the server never signals when it is stopped.
    void wait(int maxMs = kTickMs);
    // Wakes every waiter.
    void signal();
    // Waits until the operation completes, the context fails or timeoutMs pass (then the operation is
    // cancelled, so its callback never comes). Takes over the reference; false unless it completed.
    bool waitOperation(pa_operation *op, int timeoutMs);
    // A new stream of signed 16-bit samples in the machine's byte order; nullptr when the server's
    // limits reject the format.
    pa_stream *newStream(const char *name, quint32 rate, int channels);
    // Waits until pred() holds, the context fails or timeoutMs pass; returns pred().
    bool waitUntil(const std::function<bool()> &pred, int timeoutMs);

    static constexpr int kTickMs = 50;
    using Clock = std::chrono::steady_clock;
    static qint64 msSince(Clock::time_point t)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
    }

private:
    PulseContext() = default;
    static void onState(pa_context *c, void *self);
    static void onOperationState(pa_operation *op, void *self);
    static void onTick(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_time_event *m_tick = nullptr;
    bool m_tickArmed = false;
    pa_usec_t m_tickAt = 0; // when the armed tick comes
};

} // namespace velmora
