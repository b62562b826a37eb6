#include "timeservices/HourlyAnnouncer.h"

#include "core/CommandGuard.h"
#include "timeservices/TellTimeText.h"

#include <QTime>

#include <optional>

namespace velmora {

namespace {

const QString kPlayed = QStringLiteral("√");
const QString kTableTimeFormat = QStringLiteral("hh:mm:ss");

// The moments of a time of day that lie after `after` and no later than `upTo`; the two are under
// kLateLimitMs apart, so there is at most one.
std::optional<QDateTime> passedMoment(const QTime &time, const QDateTime &after, const QDateTime &upTo)
{
    for (const QDate &day : {after.date(), upTo.date()}) {
        const QDateTime moment(day, time);
        if (after < moment && moment <= upTo)
            return moment;
    }
    return std::nullopt;
}

} // namespace

HourlyAnnouncer::HourlyAnnouncer(AnnouncerServices services, QObject *parent)
    : QObject(parent)
    , m_s(std::move(services))
{
    m_timer.setObjectName(QStringLiteral("telltime"));
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, guarded([this] { telltimeTimer(); }));
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, guarded([this] { telltimeTimer(); }));
}

void HourlyAnnouncer::start() { m_timer.start(); }

void HourlyAnnouncer::stop()
{
    m_timer.stop();
    m_wake.stop();
}

void HourlyAnnouncer::telltimeTimer()
{
    const QDateTime now = m_s.clock.now();
    if (m_s.showClock)
        m_s.showClock(statusClockText(now));

    // A table time counts once, when the clock passes it: a tick that comes late still announces
    // it, a second tick within the same second does not announce it again. The very first tick
    // looks back to the start of its own second.
    QDateTime previous = m_lastTick;
    m_lastTick = now;
    if (!previous.isValid())
        previous = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())).addMSecs(-1);
    const qint64 gap = previous.msecsTo(now);
    if (m_s.mirror.rowCount() <= 1 || gap < 0 || gap >= kLateLimitMs)
        return;

    for (int r = 1; r < m_s.mirror.rowCount(); ++r) {
        if (m_s.mirror.cell(r, TellTimeMirror::PlayColumn) != kPlayed)
            continue;
        const QString stime = m_s.mirror.cell(r, TellTimeMirror::TimeColumn);
        const QTime time = QTime::fromString(stime, kTableTimeFormat);
        if (time.isValid() && passedMoment(time, previous, now))
            telltime_say(stime);
    }
    wakeForNextTime(now);
}

void HourlyAnnouncer::wakeForNextTime(const QDateTime &now)
{
    // The regular tick may come up to an interval after a table time; a precise tick at the time
    // itself lets the chime start on the second.
    const QDateTime horizon = now.addMSecs(kIntervalMs + kIntervalMs / 4);
    qint64 soonest = -1;
    for (int r = 1; r < m_s.mirror.rowCount(); ++r) {
        if (m_s.mirror.cell(r, TellTimeMirror::PlayColumn) != kPlayed)
            continue;
        const QTime time = QTime::fromString(m_s.mirror.cell(r, TellTimeMirror::TimeColumn), kTableTimeFormat);
        if (!time.isValid())
            continue;
        if (const auto moment = passedMoment(time, now, horizon)) {
            const qint64 ms = now.msecsTo(*moment);
            if (soonest < 0 || ms < soonest)
                soonest = ms;
        }
    }
    if (soonest >= 0)
        m_wake.start(int(soonest));
}

void HourlyAnnouncer::telltime_say(const QString &tableTime)
{
    // The phrase comes from the matched row's own time, not from the row its id would point at:
    // ids need not run in time order.
    const QString phrase = tellTimePhrase(tableTime.left(5));
    if (m_s.playChime)
        m_s.playChime();
    ++m_pending;
    // The chime sounds alone for a moment before the voice joins it.
    QTimer::singleShot(kPhraseDelayMs, this, [this, phrase] {
        --m_pending;
        if (!phrase.isEmpty() && m_s.say)
            runCommand([&] { m_s.say(phrase); });
    });
}

} // namespace velmora
