#include "app/ui/FirstPaintQueue.h"

#include "core/CommandGuard.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velmora {

namespace {

// A window that has been shown but not painted by then is not waited for any longer.
constexpr int kUnpaintedWaitMs = 500;

} // namespace

FirstPaintQueue::FirstPaintQueue(QWidget &window)
    : m_window(&window)
{
    window.installEventFilter(this);
}

void FirstPaintQueue::add(std::function<void()> task)
{
    if (m_ran) {
        QTimer::singleShot(0, this, [task = std::move(task)] { runCommand(task); });
        return;
    }
    m_tasks.push_back(std::move(task));
}

void FirstPaintQueue::release()
{
    if (m_released)
        return;
    m_released = true;
    if (m_painted) {
        runSoon();
        return;
    }
    QTimer::singleShot(kUnpaintedWaitMs, this, [this] { runSoon(); });
}

bool FirstPaintQueue::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_painted && watched == m_window && event->type() == QEvent::Paint) {
        // The window's children are painted in the same pass: the work is posted behind it.
        m_painted = true;
        m_window->removeEventFilter(this);
        if (m_released)
            runSoon();
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintQueue::runSoon()
{
    if (m_scheduled || m_ran)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { run(); });
}

void FirstPaintQueue::run()
{
    m_ran = true;
    // Work for a window that has gone is dropped with it.
    if (!m_window) {
        m_tasks.clear();
        return;
    }
    // Work that queues more work sees it run after itself, as it would have at start.
    std::vector<std::function<void()>> tasks;
    tasks.swap(m_tasks);
    for (const auto &task : tasks)
        runCommand(task);
}

} // namespace velmora
