/*
 * Calls one phase on each part in list order; an end asked for by the last part still yields
 * false.
 */
#include "app/parts/AppPart.h"

namespace velmora {

bool runStartPhase(const std::vector<std::unique_ptr<AppPart>> &parts, StartPhase phase, AppContext &context,
                   const std::function<bool()> &ended)
{
    for (const auto &part : parts) {
        ((*part).*phase)(context);
        if (ended && ended())
            return false;
    }
    return true;
}

} // namespace velmora
