#pragma once
// The sound layer's way to the server. The connection is made when the layer starts and made anew
// when a stream finds it failed (the server was restarted) or absent (no server at start), so that
// sound comes back without restarting the program. Shared by the library and the streams it made,
// so that a stream outliving the library still fails softly. Any thread may call it.

#include "audio/PulseContext.h"

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

class PulseConnection {
public:
    // server: as for PulseContext::connect.
    explicit PulseConnection(QByteArray server);
    ~PulseConnection();

    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    // Starts connecting on a thread of its own, so that the first open() finds the connection
    // made (or its failure known) instead of making it then. Once, before anything else. then,
    // when given, runs on that thread with the new connection once it is ready; open() and close()
    // wait for it.
    void connectAhead(std::function<void(const std::shared_ptr<PulseContext> &)> then = {});
    // Allows connecting and connects at once; false when no server answers now.
    bool open();
    // Ends the connection (every stream on it fails at once); no new one until open().
    void close();
    // The current connection when it is ready, else a new one; nullptr when closed, or when no
    // server answers. A failed attempt holds off the next for a while, at least kRetryMs and longer
    // after a slow one, so that a stopped server does not stall every call.
    std::shared_ptr<PulseContext> live();

    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kRetryMs = 200;

private:
    std::shared_ptr<PulseContext> readyContext() const;
    // Until the attempt of connectAhead() has ended.
    void waitForAhead();
    // One attempt, with m_connecting held; a failure holds off the next one.
    std::shared_ptr<PulseContext> attempt();

    const QByteArray m_server;
    std::mutex m_connecting; // one attempt at a time; held while connecting
    mutable std::mutex m_mutex;
    std::shared_ptr<PulseContext> m_context;
    bool m_open = false;
    PulseContext::Clock::time_point m_retryAt{}; // under m_connecting
    bool m_aheadFailed = false;                   // under m_connecting
    std::condition_variable m_aheadEnded;
    bool m_aheadRunning = false; // under m_mutex
    std::thread m_ahead;
};

} // namespace velmora
