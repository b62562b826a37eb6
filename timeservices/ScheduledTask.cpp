#include "timeservices/ScheduledTask.h"

#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"

namespace velmora {

namespace {
const QString kTimeFormat = QStringLiteral("HH:mm");
constexpr int kMinuteMs = 60 * 1000;
} // namespace

ScheduledTask::ScheduledTask(TaskServices services, QObject *parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
}

TaskDialogState ScheduledTask::dialogState() const
{
    if (m_active) {
        return {QStringLiteral("计划任务_正执行"), QTime::fromString(m_taskTime, kTimeFormat),
                m_kind == TaskKind::StopReading};
    }
    // Two hours on, as a time of day: late in the evening that wraps past midnight and is refused.
    const QTime later = m_s.clock.now().time().addSecs(120 * 60);
    return {QStringLiteral("计划任务_未执行"), QTime(later.hour(), later.minute()), true};
}

bool ScheduledTask::execute(const QTime &time, TaskKind kind)
{
    const QTime field(time.hour(), time.minute());
    if (m_s.clock.now().time() >= field) {
        ShowWarning(QStringLiteral("计划时间不能少于当前时间!"));
        return false;
    }
    m_timer.start();
    m_active = true;
    m_taskTime = field.toString(kTimeFormat);
    m_kind = kind;
    return true;
}

void ScheduledTask::cancel()
{
    m_timer.stop();
    m_active = false;
}

void ScheduledTask::Timer1Timer()
{
    if (!m_active)
        return;
    const int now = m_s.clock.now().time().msecsSinceStartOfDay();
    const int due = QTime::fromString(m_taskTime, kTimeFormat).msecsSinceStartOfDay();
    // Measured within the day, so that a task shortly after midnight is warned about from
    // midnight on rather than never.
    if (m_kind == TaskKind::Shutdown && now >= due - kWarningMinutes * kMinuteMs && m_s.showWarning)
        m_s.showWarning(m_taskTime);
    if (now < due)
        return;
    if (m_kind == TaskKind::StopReading) {
        // The task stays: from its time on every tick stops a reading again.
        if (m_s.stopReading)
            m_s.stopReading();
        return;
    }
    // A shutdown is carried out once; when it does not happen the user is told, and the task is
    // over rather than trying again every second.
    cancel();
    if (m_s.shutDown)
        m_s.shutDown();
}

} // namespace velmora
