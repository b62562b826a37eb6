#include "app/parts/AppPart.h"

#include <algorithm>

namespace velmora {

bool StartSteps::run(const std::function<bool()> &stopped)
{
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step &a, const Step &b) { return a.order < b.order; });
    for (const Step &step : m_steps) {
        if (!step.run() || (stopped && stopped()))
            return false;
    }
    return true;
}

} // namespace velmora
