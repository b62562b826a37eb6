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
    virtual void run(const QString &label, const std::function<void()> &work);

protected:
    // Around the wait, on the calling thread; the window's implementation shows its indicator here.
    virtual void busyStarted(const QString &label) { (void)label; }
    virtual void busyEnded() {}
};

} // namespace velmora
