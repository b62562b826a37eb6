/*
 * Reads the time through Qt; the monotonic count starts at zero on the first call of monotonicMs,
 * not at program start.
 */
#include "core/Clock.h"

#include <QElapsedTimer>

namespace velmora {

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::monotonicMs() const
{
    static const QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin.elapsed();
}

Clock &systemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace velmora
