#include "documents/files/BackgroundWork.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace velmora {

void BackgroundWork::run(const QString &label, const std::function<void()> &work, const std::function<void()> &cancel)
{
    std::exception_ptr failure;
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    const std::function<void()> outer = std::exchange(m_cancel, cancel);
    busyStarted(label, bool(cancel));
    if (!watcher.isFinished())
        loop.exec(cancel && takesInput() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
    m_cancel = outer;
    busyEnded();
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundWork::cancelRequested()
{
    if (const std::function<void()> cancel = std::exchange(m_cancel, {}))
        cancel();
}

} // namespace velmora
