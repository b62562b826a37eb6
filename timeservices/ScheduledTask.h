#pragma once
// The scheduled task: one task for a later time of the same day that either stops the reading or
// shuts the computer down, with a warning during its last five minutes. The timer "Timer1" checks
// it once a second while it is active. The task lives in memory only.
//
// The task keeps its day as well as its time: a computer that slept past the task time (past
// midnight, too) carries a shutdown out when it wakes, not on the next day at that time. A stop
// task stops the reading on every tick from its time to the end of its day, and ends there (once,
// late, when the computer slept through all of it).

#include "core/Clock.h"

#include <QObject>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimer>

#include <functional>

namespace velmora {

enum class TaskKind { StopReading = 1, Shutdown = 2 };

struct TaskServices {
    const Clock &clock;
    std::function<void()> stopReading; // the stop command, as if clicked
    // Shows the warning window for the task time ("14:35") unless it is visible already.
    std::function<void(const QString &taskTime)> showWarning;
    // Carries a shutdown task out: the power-off and the program's end.
    std::function<void()> shutDown;
};

// What the task dialog shows when it opens.
struct TaskDialogState {
    QString caption;
    QTime time;        // hours and minutes
    bool stopReading;  // "停止朗读" checked, else "关机"
};

class ScheduledTask final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;
    static constexpr int kWarningMinutes = 5;

    explicit ScheduledTask(TaskServices services, QObject *parent = nullptr);

    TaskDialogState dialogState() const;
    // "执行": accepts a time later than now (the warning box refuses any other, and an active task
    // stays as it was). True when accepted.
    bool execute(const QTime &time, TaskKind kind);
    // "取消": no task.
    void cancel();

    // One tick of Timer1.
    void Timer1Timer();

    bool isActive() const { return m_active; }
    bool timerRunning() const { return m_timer.isActive(); }
    TaskKind kind() const { return m_kind; }
    QString taskTime() const { return m_taskTime; }
    QDateTime due() const { return m_due; }

private:
    TaskServices m_s;
    QTimer m_timer;
    bool m_active = false;
    QString m_taskTime; // "hh:mm" as the dialog's field showed it
    QDateTime m_due;    // that time on the day the task was accepted
    TaskKind m_kind = TaskKind::StopReading;
    bool m_stopped = false; // a stop task has stopped the reading at least once
};

} // namespace velmora
