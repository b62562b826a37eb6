#include "reading/engine/ReadingState.h"

namespace velmora {

void ReadingState::requestStop()
{
    ++m_stopEpoch;
    stopRequested.store(true);
}

void ReadingState::beginReading()
{
    std::lock_guard lock(m_mutex);
    ++m_generation;
    changeActive(true);
}

void ReadingState::setReadingActive(bool active)
{
    std::lock_guard lock(m_mutex);
    changeActive(active);
}

void ReadingState::setActivityListener(std::function<void(bool active)> listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

void ReadingState::changeActive(bool active)
{
    if (readingActive.exchange(active) != active && m_listener)
        m_listener(active);
}

quint64 ReadingState::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

bool ReadingState::isCurrent(quint64 generation) const
{
    std::lock_guard lock(m_mutex);
    return m_generation == generation;
}

ReadingTicket ReadingState::ticket() const
{
    ReadingTicket t;
    t.generation = generation();
    t.stopEpoch = m_stopEpoch.load();
    t.selectionMode = readSelection.load();
    t.single = singleReading.load();
    return t;
}

bool ReadingState::endReading(quint64 generation, const Clock &clock)
{
    // Under the lock, so that a starter cannot set readingActive between our test and our write.
    std::lock_guard lock(m_mutex);
    if (m_generation != generation)
        return false;
    changeActive(false);
    m_lastEnd = ReadingEnd{clock.monotonicMs(), clock.now()};
    return true;
}

ReadingEnd ReadingState::lastReadingEnd() const
{
    std::lock_guard lock(m_mutex);
    return m_lastEnd;
}

} // namespace velmora
