#include "timeservices/ScheduledTask.h"

#include "core/CommandGuard.h"
#include "core/FunctionUnit.h"

namespace velmora {

namespace {
const QString kTimeFormat = QStringLiteral("HH:mm");
constexpr int kMinuteSecs = 60;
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
        return {QStringLiteral("计划任务_正执行"), m_due.time(), m_kind == TaskKind::StopReading};
    }
    // Two hours on, as a time of day: late in the evening that wraps past midnight and is refused.
    const QTime later = m_s.clock.now().time().addSecs(120 * 60);
    return {QStringLiteral("计划任务_未执行"), QTime(later.hour(), later.minute()), true};
}

bool ScheduledTask::execute(const QTime &time, TaskKind kind)
{
    const QTime field(time.hour(), time.minute());
    const QDateTime now = m_s.clock.now();
    if (now.time() >= field) {
        ShowWarning(QStringLiteral("计划时间不能少于当前时间!"));
        return false;
    }
    m_timer.start();
    m_active = true;
    m_taskTime = field.toString(kTimeFormat);
    m_due = QDateTime(now.date(), field);
    m_kind = kind;
    m_stopped = false;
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
    const QDateTime now = m_s.clock.now();
    if (m_kind == TaskKind::Shutdown && now >= m_due.addSecs(-kWarningMinutes * kMinuteSecs) && m_s.showWarning)
        m_s.showWarning(m_taskTime);
    if (now < m_due)
        return;
    if (m_kind == TaskKind::StopReading) {
        // From its time on every tick stops a reading again, until the day is over.
        const bool sameDay = now.date() == m_due.date();
        if (sameDay || !m_stopped) {
            m_stopped = true;
            if (m_s.stopReading)
                m_s.stopReading();
        }
        if (!sameDay)
            cancel();
        return;
    }
    // A shutdown is carried out once; when it does not happen the user is told, and the task is
    // over rather than trying again every second.
    cancel();
    if (m_s.shutDown)
        m_s.shutDown();
}

} // namespace velmora
