#pragma once
// The scheduled task: one task for a later time of the same day that either stops the reading or
// shuts the computer down, with a warning during its last five minutes. The timer "Timer1" checks
// it once a second while it is active. The task lives in memory only.

#include "core/Clock.h"

#include <QObject>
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

private:
    TaskServices m_s;
    QTimer m_timer;
    bool m_active = false;
    QString m_taskTime; // "hh:mm" as the dialog's field showed it
    TaskKind m_kind = TaskKind::StopReading;
};

} // namespace velmora
