/*
 * Turns the reading service's busy changes into sentences for the user. A start records the stop
 * count and whether a cycle is armed, and the next end is judged against both: stopped, finished,
 * pass done or cycle done. A stop between two passes brings no such end, so stopAsked() tells it.
 */
#include "reading/engine/ReadingAnnouncer.h"

#include "reading/engine/ReadingService.h"

#include <algorithm>

namespace velmora {

ReadingAnnouncer::ReadingAnnouncer(ReadingService &reading, QObject *parent)
    : QObject(parent)
    , m_reading(reading)
{
    connect(&reading, &ReadingService::busyChanged, this, [this](bool busy) { busy ? started() : ended(); });
}

QString ReadingAnnouncer::startedText() { return QStringLiteral("开始朗读"); }
QString ReadingAnnouncer::finishedText() { return QStringLiteral("朗读完毕"); }
QString ReadingAnnouncer::stoppedText() { return QStringLiteral("朗读已停止"); }
QString ReadingAnnouncer::cycleStartedText(int passes) { return QStringLiteral("开始循环朗读，共%1遍").arg(passes); }
QString ReadingAnnouncer::passStartedText(int pass, int passes)
{
    return QStringLiteral("循环朗读第%1遍，共%2遍").arg(pass).arg(passes);
}
QString ReadingAnnouncer::passFinishedText(int pass, int seconds)
{
    return QStringLiteral("第%1遍读完，%2秒后读下一遍").arg(pass).arg(seconds);
}
QString ReadingAnnouncer::cycleFinishedText(int passes) { return QStringLiteral("循环朗读完毕，共读%1遍").arg(passes); }

void ReadingAnnouncer::started()
{
    ReadingCommands &commands = m_reading.commands();
    // Stop requests are counted, not flagged: a reading stopped and another started at once (F7)
    // still counts as stopped, whatever the order in which the two changes are told.
    m_stopEpoch = m_reading.state().stopEpoch();
    // Kept for ended(), because the timer behind cycleArmed() may already be stopped by then.
    m_inCycle = commands.cycleArmed();
    m_betweenPasses = false;
    // The count stays 0 until the cycle's first tick, so 0 and 1 both mean the first pass.
    if (!m_inCycle)
        Q_EMIT announced(startedText());
    else if (commands.repetitionsStarted() <= 1)
        Q_EMIT announced(cycleStartedText(commands.cycleRepetitions()));
    else
        Q_EMIT announced(passStartedText(commands.repetitionsStarted(), commands.cycleRepetitions()));
}

void ReadingAnnouncer::ended()
{
    const ReadingCommands &commands = m_reading.commands();
    if (m_reading.state().stopEpoch() != m_stopEpoch)
        Q_EMIT announced(stoppedText());
    else if (!m_inCycle)
        Q_EMIT announced(finishedText());
    else if (commands.repetitionsStarted() < commands.cycleRepetitions()) {
        // With 3 repetitions, the ends at counts 1 and 2 come here; the end at 3 finishes the
        // cycle.
        m_betweenPasses = true;
        Q_EMIT announced(passFinishedText(std::max(1, commands.repetitionsStarted()), commands.cycleInterval()));
    } else
        Q_EMIT announced(cycleFinishedText(commands.cycleRepetitions()));
}

void ReadingAnnouncer::stopAsked()
{
    // A timer still running means the cycle was not stopped and its next pass will come.
    if (!m_betweenPasses || m_reading.commands().cycleArmed())
        return;
    // Cleared first, so that asking again does not repeat the text.
    m_betweenPasses = false;
    Q_EMIT announced(stoppedText());
}

} // namespace velmora
