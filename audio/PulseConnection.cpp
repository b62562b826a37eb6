#include "audio/PulseConnection.h"

#include <algorithm>
#include <utility>

namespace velmora {

PulseConnection::PulseConnection(QByteArray server)
    : m_server(std::move(server))
{
}

PulseConnection::~PulseConnection()
{
    close();
    if (m_ahead.joinable())
        m_ahead.join();
}

void PulseConnection::connectAhead(std::function<void(const std::shared_ptr<PulseContext> &)> then)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_aheadRunning || m_ahead.joinable())
            return;
        m_aheadRunning = true;
    }
    m_ahead = std::thread([this, then = std::move(then)] {
        std::shared_ptr<PulseContext> made;
        {
            std::lock_guard connecting(m_connecting);
            made = attempt();
            m_aheadFailed = !made;
        }
        if (made && then)
            then(made);
        std::lock_guard lock(m_mutex);
        // Kept while not open (readyContext() gives it out only once open() has been called).
        if (!m_context)
            m_context = std::move(made);
        m_aheadRunning = false;
        m_aheadEnded.notify_all();
    });
}

void PulseConnection::waitForAhead()
{
    std::unique_lock lock(m_mutex);
    m_aheadEnded.wait(lock, [this] { return !m_aheadRunning; });
}

std::shared_ptr<PulseContext> PulseConnection::attempt()
{
    const auto start = PulseContext::Clock::now();
    if (start < m_retryAt)
        return nullptr;
    auto fresh = PulseContext::connect(m_server, kConnectTimeoutMs);
    if (!fresh) {
        // A missing server refuses at once; a stopped one lets the attempt run to its timeout.
        const auto took = PulseContext::Clock::now() - start;
        m_retryAt = start + std::max<PulseContext::Clock::duration>(std::chrono::milliseconds(kRetryMs), 3 * took);
    }
    return fresh;
}

std::shared_ptr<PulseContext> PulseConnection::readyContext() const
{
    std::shared_ptr<PulseContext> c;
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return nullptr;
        c = m_context;
    }
    if (!c)
        return nullptr;
    PulseContext::Lock lock(*c);
    return c->isReady() ? c : nullptr;
}

bool PulseConnection::open()
{
    waitForAhead();
    {
        std::lock_guard connecting(m_connecting);
        std::lock_guard lock(m_mutex);
        m_open = true;
        // A failure of the attempt made ahead is this open's answer: a server that let it run to
        // its timeout is not waited for a second time.
        if (!std::exchange(m_aheadFailed, false))
            m_retryAt = {};
    }
    return live() != nullptr;
}

void PulseConnection::close()
{
    waitForAhead();
    std::shared_ptr<PulseContext> c;
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        c = std::move(m_context);
    }
    // Streams may still hold the connection: ending it makes them fail instead of playing on.
    if (c) {
        PulseContext::Lock lock(*c);
        c->disconnect();
    }
}

std::shared_ptr<PulseContext> PulseConnection::live()
{
    // The common case, a ready connection, does not wait for another thread's attempt.
    if (auto c = readyContext())
        return c;
    waitForAhead();
    std::lock_guard connecting(m_connecting);
    if (auto c = readyContext())
        return c; // another thread has just connected
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return nullptr;
    }
    if (PulseContext::Clock::now() < m_retryAt)
        return nullptr;
    auto fresh = attempt();
    std::shared_ptr<PulseContext> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return nullptr; // closed meanwhile; the fresh connection ends here
        dropped = std::exchange(m_context, fresh);
    }
    return fresh;
}

} // namespace velmora
