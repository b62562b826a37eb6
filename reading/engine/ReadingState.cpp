/*
 * Tracks readings with two counters beside the atomic flags. Each start raises the generation; a
 * ticket copies it with the stop epoch, so a reading thread can later tell whether it was
 * superseded or stopped. One mutex guards the generation, the last end, the listener and every
 * change of activity.
 */
#include "reading/engine/ReadingState.h"

namespace velmora {

void ReadingState::requestStop()
{
    // A ticket holding epoch 4 stays stopped once this is 5, even after a start clears
    // m_stopRequested.
    ++m_stopEpoch;
    m_stopRequested.store(true);
    // A pause left set would hold the next reading before its first chunk.
    m_paused.store(false);
    m_skip.store(0);
}

void ReadingState::beginThreadReading(bool selection)
{
    m_threadReading.store(true);
    m_stopRequested.store(false);
    m_skip.store(0);
    beginReading();
    m_readSelection.store(selection);
    m_singleReading.store(true);
}

void ReadingState::beginCycle()
{
    beginReading();
    m_readSelection.store(true);
    m_singleReading.store(false);
}

void ReadingState::beginRepetition()
{
    m_threadReading.store(true);
    m_stopRequested.store(false);
    beginReading();
}

void ReadingState::stop()
{
    requestStop();
    setReadingActive(false);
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
    // The callers hold m_mutex, which is not recursive, so a listener must not call generation()
    // or setReadingActive() from here.
    if (m_readingActive.exchange(active) != active && m_listener)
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
    t.selectionMode = m_readSelection.load();
    t.single = m_singleReading.load();
    return t;
}

bool ReadingState::endReading(quint64 generation, const Clock &clock)
{
    // Under the lock, so that a starter cannot set readingActive between our test and our write.
    std::lock_guard lock(m_mutex);
    // When generation 7 ends after a start made it 8, the newer reading's activity stays.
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
