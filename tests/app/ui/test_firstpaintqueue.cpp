// Start-up work held back until the main window's first paint: it waits for both the paint and
// the end of the start-up, keeps its order, and still runs for a window that is never painted.

#include "app/ui/FirstPaintQueue.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// Notes the window's paints in the log the tasks write to.
class PaintLog final : public QObject {
public:
    explicit PaintLog(QStringList &log)
        : m_log(log)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QWidget *>(watched)->isWindow())
            m_log.append(QStringLiteral("paint"));
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList &m_log;
};

class Queue : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        window->installEventFilter(&paints);
        m_queue = std::make_unique<FirstPaintQueue>(*window);
    }
    void TearDown() override { m_queue.reset(); }
    FirstPaintQueue &queue() { return *m_queue; }
    void addTask(const QString &name)
    {
        queue().add([this, name] { log.append(name); });
    }

    QStringList log;
    PaintLog paints{log};
    std::unique_ptr<QWidget> window;
    std::unique_ptr<FirstPaintQueue> m_queue;
};

} // namespace

TEST_F(Queue, RunsInOrderAfterTheFirstPaintOnceReleased)
{
    addTask(QStringLiteral("a"));
    addTask(QStringLiteral("b"));
    window->show();
    queue().release();
    EXPECT_TRUE(log.isEmpty()) << "nothing runs inside the start-up";
    ASSERT_TRUE(waitUntil([&] { return queue().ran(); }));
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(0, 3), (QStringList{QStringLiteral("paint"), QStringLiteral("a"), QStringLiteral("b")}));

    // Work added later runs on the next turn of the event loop.
    log.clear();
    addTask(QStringLiteral("late"));
    EXPECT_TRUE(log.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("late")); }));
}

TEST_F(Queue, APaintDuringTheStartUpWaitsForTheRelease)
{
    addTask(QStringLiteral("a"));
    window->show();
    // A box shown during the start-up runs the event loop: the window is painted meanwhile.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("paint")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList{QStringLiteral("paint")});
    EXPECT_FALSE(queue().ran());

    queue().release();
    EXPECT_FALSE(queue().ran());
    ASSERT_TRUE(waitUntil([&] { return queue().ran(); }));
    EXPECT_EQ(log.last(), QStringLiteral("a"));
}

TEST_F(Queue, AWindowNeverPaintedGetsItsWorkAfterAWhile)
{
    addTask(QStringLiteral("a"));
    QElapsedTimer clock;
    clock.start();
    queue().release();
    ASSERT_TRUE(waitUntil([&] { return queue().ran(); }));
    EXPECT_EQ(log, QStringList{QStringLiteral("a")});
    EXPECT_GE(clock.elapsed(), 400);
}

TEST_F(Queue, WorkStillWaitingGoesWithTheWindow)
{
    bool ran = false;
    queue().add([&ran] { ran = true; });
    window->show();
    queue().release();
    window.reset();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 700)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(ran);
}
