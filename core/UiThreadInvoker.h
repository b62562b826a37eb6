#pragma once
// Carries out a request of a worker thread on the user-interface thread and waits until it is done.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

namespace velmora {

class UiThreadInvoker {
public:
    // context: an object living on the user-interface thread.
    explicit UiThreadInvoker(QObject *context);

    // Runs fn on the context's thread and returns after it has run (directly when already there).
    // Returns false, without running fn, once close() was called or the context is gone.
    bool run(const std::function<void()> &fn);

    // From now on requests are refused, so a worker that is still running cannot block the
    // user-interface thread while that thread waits for it to end.
    void close();
    bool isClosed() const { return m_closed.load(); }

private:
    QPointer<QObject> m_context;
    std::atomic<bool> m_closed{false};
};

} // namespace velmora
