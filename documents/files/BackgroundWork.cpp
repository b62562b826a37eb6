#include "documents/files/BackgroundWork.h"

#include "core/CommandGuard.h"

#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>
#include <utility>

namespace velmora {

BackgroundWork::BackgroundWork()
{
    m_thread.setMaxThreadCount(1);
    // Queued by the future whatever thread ends the work: the continuation never runs inside start.
    QObject::connect(&m_watcher, &QFutureWatcher<void>::finished, &m_watcher, [this] { finished(); });
}

BackgroundWork::~BackgroundWork() { abandon(); }

void BackgroundWork::start(const QString &label, std::function<void()> work, std::function<void()> cancel,
                           QObject *context, Continuation done)
{
    if (m_running)
        throw std::logic_error("BackgroundWork: a work is already running");
    if (done && !context)
        throw std::invalid_argument("BackgroundWork: a continuation needs the object it belongs to");
    m_running = true;
    m_failure = std::make_shared<std::exception_ptr>();
    m_context = context;
    m_done = std::move(done);
    m_cancel = std::move(cancel);
    m_watcher.setFuture(QtConcurrent::run(&m_thread, [work = std::move(work), failure = m_failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
    }));
    busyStarted(label, bool(m_cancel));
}

void BackgroundWork::finished()
{
    if (!m_running || !m_watcher.isFinished())
        return; // the end of an abandoned work, reported late
    const std::exception_ptr failure = *m_failure;
    const bool contextAlive = !m_context.isNull();
    // Moved out first: the continuation may start the next work.
    Continuation done = std::exchange(m_done, {});
    end();
    // A failure the continuation does not handle ends only that command, as a command's would.
    if (done && contextAlive)
        runCommand([&] { done(failure); });
}

void BackgroundWork::end()
{
    m_running = false;
    m_cancel = {};
    m_failure.reset();
    m_context = nullptr;
    busyEnded();
}

void BackgroundWork::abandon()
{
    if (!m_running)
        return;
    if (const std::function<void()> cancel = std::exchange(m_cancel, {}))
        cancel();
    m_watcher.waitForFinished();
    // What the continuation holds goes now, while what it refers to is still there.
    const Continuation dropped = std::exchange(m_done, {});
    end();
}

void BackgroundWork::cancelRequested()
{
    if (const std::function<void()> cancel = std::exchange(m_cancel, {}))
        cancel();
}

} // namespace velmora
