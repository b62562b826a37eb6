#pragma once
// Start-up work that need not be done before the main window appears: it waits until the window
// has been painted for the first time and the start-up has handed over (release()), then runs in
// the order it was queued, on the next turn of the event loop. Until the window is painted the
// user cannot act, so nothing can come before it that the work should have preceded. A window that
// is never painted (hidden at once, a platform without windows) still gets its work after a short
// while.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace velmora {

class FirstPaintQueue final : public QObject {
public:
    // The window's queue, owned by whoever owns the window and destroyed before it; work still
    // waiting then is dropped.
    explicit FirstPaintQueue(QWidget &window);

    // Once the queue has run, new work runs on the next turn of the event loop.
    void add(std::function<void()> task);
    // The start-up is over: from now on the first paint (or one already seen) runs the queue.
    void release();
    bool ran() const { return m_ran; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runSoon();
    void run();

    QPointer<QWidget> m_window;
    std::vector<std::function<void()>> m_tasks;
    bool m_painted = false;
    bool m_released = false;
    bool m_scheduled = false;
    bool m_ran = false;
};

} // namespace velmora
