#pragma once
// Work that must not hold up the user-interface thread (reading and decoding a large file, a
// document conversion): it runs on a worker thread while the calling thread keeps delivering its
// events, so the window keeps painting and timers keep running; the caller's command goes on where
// it left off once the work is done.

#include <QString>

#include <functional>

namespace velmora {

class BackgroundWork {
public:
    virtual ~BackgroundWork() = default;
    // Returns when work has ended; rethrows what work threw. label: what a busy indicator says.
    // cancel, when given, is called on the calling thread when the user asks to stop the work; the
    // work should then end soon (run still waits for it).
    virtual void run(const QString &label, const std::function<void()> &work, const std::function<void()> &cancel = {});

protected:
    // Around the wait, on the calling thread; the window's implementation shows its indicator here.
    virtual void busyStarted(const QString &label, bool cancellable)
    {
        (void)label;
        (void)cancellable;
    }
    virtual void busyEnded() {}
    // Whether the indicator takes the user's input while a cancellable work runs (a modal window
    // with a cancel button); otherwise input waits until the work has ended.
    virtual bool takesInput() const { return false; }
    // The user asked to stop the running work; once per work.
    void cancelRequested();

private:
    std::function<void()> m_cancel;
};

} // namespace velmora
