/*
 * Keeps the callback of a request until answer delivers its result, from a zero timer or the test.
 */
#include "tests/doubles/FakePowerControl.h"

#include <QCoreApplication>
#include <QTimer>

namespace velmora::test {

void FakePowerControl::powerOff(std::function<void(const PowerOffResult &)> done)
{
    ++calls;
    if (onCall)
        onCall();
    m_pending = std::move(done);
    if (holdAnswers)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [this, result = nextResult] { answer(result); });
}

bool FakePowerControl::answer(const PowerOffResult &result)
{
    if (!m_pending)
        return false;
    // Emptied first, so done may call powerOff again without its new callback being wiped.
    auto done = std::exchange(m_pending, {});
    done(result);
    return true;
}

} // namespace velmora::test
