#pragma once
// The clock service: wall-clock time for what the user sees, a monotonic count for intervals.

#include <QDateTime>

namespace velmora {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;          // local wall-clock time
    virtual qint64 monotonicMs() const = 0;     // milliseconds on a clock that never jumps
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
};

// The clock every subsystem uses unless it was given one; tests may install a fake.
Clock &systemClock();

} // namespace velmora
