/*
 * Passes bytes from one thread to another through a fixed buffer, push() advancing only m_head and
 * pop() only m_tail. Both are running totals that are not reset at the capacity: their difference
 * is the fill, the remainder by the capacity the place in the buffer.
 */
#include "audio/recorder/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace velmora {

SampleRing::SampleRing(size_t capacity)
    : m_capacity(capacity)
    , m_data(new char[capacity])
{
}

size_t SampleRing::available() const
{
    return m_head.load(std::memory_order_acquire) - m_tail.load(std::memory_order_acquire);
}

size_t SampleRing::push(const void *data, size_t length)
{
    const size_t head = m_head.load(std::memory_order_relaxed);
    const size_t tail = m_tail.load(std::memory_order_acquire);
    // With capacity 8, head 14 and tail 10, a push of 6 takes 4: two bytes at place 6, two at the
    // start, and 2 count as lost.
    const size_t n = std::min(length, m_capacity - (head - tail));
    const size_t at = head % m_capacity;
    const size_t first = std::min(n, m_capacity - at);
    std::memcpy(m_data.get() + at, data, first);
    std::memcpy(m_data.get(), static_cast<const char *>(data) + first, n - first);
    m_head.store(head + n, std::memory_order_release);
    if (n < length)
        m_lost.fetch_add(qint64(length - n), std::memory_order_relaxed);
    return n;
}

size_t SampleRing::pop(void *data, size_t length)
{
    const size_t tail = m_tail.load(std::memory_order_relaxed);
    const size_t head = m_head.load(std::memory_order_acquire);
    const size_t n = std::min(length, head - tail);
    const size_t at = tail % m_capacity;
    const size_t first = std::min(n, m_capacity - at);
    std::memcpy(data, m_data.get() + at, first);
    std::memcpy(static_cast<char *>(data) + first, m_data.get(), n - first);
    // Stored after the copy, since push() may overwrite the space once it sees the new tail.
    m_tail.store(tail + n, std::memory_order_release);
    return n;
}

} // namespace velmora
