/*
 * Keeps a wall time under a mutex and the monotonic count in a separate atomic, so reading the
 * count takes no lock.
 */
#include "tests/doubles/FakeClock.h"

namespace velmora::test {

FakeClock::FakeClock(QDateTime start)
    : m_wall(std::move(start))
{
}

QDateTime FakeClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_wall;
}

void FakeClock::advance(qint64 ms)
{
    std::lock_guard lock(m_mutex);
    m_wall = m_wall.addMSecs(ms);
    m_mono += ms;
}

void FakeClock::setWallClock(const QDateTime &t)
{
    std::lock_guard lock(m_mutex);
    m_wall = t;
}

} // namespace velmora::test
