#include "core/UiThreadInvoker.h"

#include <QMetaObject>
#include <QSemaphore>
#include <QThread>

#include <memory>

namespace velmora {

UiThreadInvoker::UiThreadInvoker(QObject *context)
    : m_context(context)
{
}

bool UiThreadInvoker::run(const std::function<void()> &fn)
{
    if (m_closed.load())
        return false;
    QObject *ctx = m_context.data();
    if (!ctx)
        return false;
    if (QThread::currentThread() == ctx->thread()) {
        fn();
        return true;
    }
    // A queued call with a semaphore rather than BlockingQueuedConnection: when the program ends
    // and the queued call is dropped, the shared state still releases us.
    struct State {
        QSemaphore done;
        bool ran = false;
    };
    auto state = std::make_shared<State>();
    struct Releaser {
        explicit Releaser(std::shared_ptr<State> st) : s(std::move(st)) {}
        Releaser(const Releaser &) = delete;
        Releaser &operator=(const Releaser &) = delete;
        ~Releaser() { s->done.release(); }
        std::shared_ptr<State> s;
    };
    auto releaser = std::make_shared<Releaser>(state);
    const bool queued = QMetaObject::invokeMethod(ctx, [this, fn, state, releaser]() mutable {
        if (!m_closed.load()) {
            fn();
            state->ran = true;
        }
        releaser.reset();
    }, Qt::QueuedConnection);
    releaser.reset();
    if (!queued)
        return false;
    // Wake up now and then to notice close() even if the event was never delivered.
    while (!state->done.tryAcquire(1, 50)) {
        if (m_closed.load() || !m_context)
            return false;
    }
    return state->ran;
}

void UiThreadInvoker::close() { m_closed.store(true); }

} // namespace velmora
