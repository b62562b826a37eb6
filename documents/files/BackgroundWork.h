#pragma once
// Work that must not hold up the user-interface thread (reading and decoding a large file, a
// document conversion): it runs on a worker thread while the calling thread goes back to its event
// loop, so the window keeps painting and timers keep running; the command that started it goes on
// in a continuation once the work is done. Nothing of the command runs while the work is under way.
// The worker thread is its own, not one of the application's shared pool: Qt fills large areas of
// the window with that pool's threads and waits for them, so a conversion that holds one of them
// for minutes could hold the window's painting too (on a one-processor machine, always).

#include <QFutureWatcher>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>

class QObject;

namespace velmora {

class BackgroundWork {
public:
    using Continuation = std::function<void(std::exception_ptr failure)>;

    BackgroundWork();
    // Ends a work still under way as abandon() does.
    virtual ~BackgroundWork();
    BackgroundWork(const BackgroundWork &) = delete;
    BackgroundWork &operator=(const BackgroundWork &) = delete;

    // Starts work on a worker thread and returns at once; one work at a time (throws
    // std::logic_error while one runs). label: what a busy indicator says. cancel, when given, is
    // called on the calling thread when the user asks to stop the work; the work should then end
    // soon. done runs on the calling thread from its event loop once work has ended, with what work
    // threw (null when nothing), after the indicator has gone; it is dropped uncalled when context
    // (required with done) has been destroyed by then, or when the work is abandoned.
    void start(const QString &label, std::function<void()> work, std::function<void()> cancel, QObject *context,
               Continuation done);
    bool isRunning() const { return m_running; }
    // Ends a work under way without its continuation: cancels it when it can be cancelled, waits
    // for it on this thread (no events are delivered meanwhile) and drops the continuation. For the
    // end of the program and of the objects the continuation would touch.
    void abandon();

protected:
    // Around the work, on the calling thread; the window's implementation shows its indicator here.
    virtual void busyStarted(const QString &label, bool cancellable)
    {
        (void)label;
        (void)cancellable;
    }
    virtual void busyEnded() {}
    // The user asked to stop the running work; once per work.
    void cancelRequested();

private:
    void finished();
    void end();

    QThreadPool m_thread; // one thread, made for a work and ended a while after
    QFutureWatcher<void> m_watcher;
    bool m_running = false;
    std::function<void()> m_cancel;
    std::shared_ptr<std::exception_ptr> m_failure;
    QPointer<QObject> m_context;
    Continuation m_done;
};

} // namespace velmora
