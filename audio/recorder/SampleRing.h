#pragma once
// A fixed ring of bytes between one producer and one consumer thread, without locks: the
// recording callback, which runs on the sound server's thread under the lock that speech and music
// also take, only copies into it and never waits for the disk.

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace velmora {

class SampleRing {
public:
    explicit SampleRing(size_t capacity);

    // Producer. Copies as much as fits and returns how much that was; the rest is counted as lost.
    size_t push(const void *data, size_t length);
    // Consumer. Takes up to length bytes.
    size_t pop(void *data, size_t length);
    size_t available() const;
    qint64 lost() const { return m_lost.load(std::memory_order_relaxed); }
    size_t capacity() const { return m_capacity; }

private:
    const size_t m_capacity;
    std::unique_ptr<char[]> m_data;
    std::atomic<size_t> m_head{0}; // total bytes pushed
    std::atomic<size_t> m_tail{0}; // total bytes popped
    std::atomic<qint64> m_lost{0};
};

} // namespace velmora
