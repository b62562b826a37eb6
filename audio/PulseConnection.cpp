#include "audio/PulseConnection.h"

#include <algorithm>

namespace velmora {

PulseConnection::PulseConnection(QByteArray server)
    : m_server(std::move(server))
{
}

PulseConnection::~PulseConnection() { close(); }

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
    {
        std::lock_guard connecting(m_connecting);
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_retryAt = {};
    }
    return live() != nullptr;
}

void PulseConnection::close()
{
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
    std::lock_guard connecting(m_connecting);
    if (auto c = readyContext())
        return c; // another thread has just connected
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return nullptr;
    }
    const auto start = PulseContext::Clock::now();
    if (start < m_retryAt)
        return nullptr;
    auto fresh = PulseContext::connect(m_server, kConnectTimeoutMs);
    if (!fresh) {
        // A missing server refuses at once; a stopped one lets the attempt run to its timeout.
        const auto took = PulseContext::Clock::now() - start;
        m_retryAt = start + std::max<PulseContext::Clock::duration>(std::chrono::milliseconds(kRetryMs), 3 * took);
    }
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
