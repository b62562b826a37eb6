/*
 * Turns SIGTERM into an ordinary callback on the event loop: the handler writes a byte into one
 * end of a socket pair, and a notifier on the other end drains it and runs the callback. The pair
 * is shared by the whole process, so a second object made while one is installed does nothing.
 */
#include "app/desktop/TerminationSignal.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {
// A signal handler may only write to a descriptor; the notifier reads it on the event loop.
int g_pipe[2] = {-1, -1};
} // namespace

void TerminationSignal::handler(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &byte, 1);
}

TerminationSignal::TerminationSignal(std::function<void()> received, QObject *parent)
    : QObject(parent)
    , m_received(std::move(received))
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = &TerminationSignal::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &m_previous) != 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_installed = true;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Both ends are non-blocking, so the loop ends once the pair is empty; signals that came
        // close together may make one callback.
        while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
        }
        if (m_received)
            m_received();
    });
}

TerminationSignal::~TerminationSignal()
{
    // An object that installed nothing must leave the shared pair alone. Otherwise the former
    // handler is restored first, so that a later signal does not write to a closed descriptor.
    if (!m_installed)
        return;
    ::sigaction(SIGTERM, &m_previous, nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

} // namespace velmora
