#pragma once
// A clock that moves only when the test says so.

#include "core/Clock.h"

#include <atomic>
#include <mutex>

namespace velmora::test {

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2014, 4, 7), QTime(9, 5, 3)));
    QDateTime now() const override;
    qint64 monotonicMs() const override { return m_mono.load(); }

    // Moves both clocks on.
    void advance(qint64 ms);
    // Sets the wall clock alone (a user changing the time); the monotonic count does not move.
    void setWallClock(const QDateTime &t);

private:
    mutable std::mutex m_mutex;
    QDateTime m_wall;
    std::atomic<qint64> m_mono{1'000'000};
};

} // namespace velmora::test
