#pragma once
// The end of the desktop session as the desktop tells it: the session manager asks the program to
// end, or SIGTERM arrives. Told on the user-interface thread, as often as the desktop tells it.

#include <functional>

namespace velmora {

class SessionEnd {
public:
    virtual ~SessionEnd() = default;
    std::function<void()> onEnded;

protected:
    void tell()
    {
        if (onEnded)
            onEnded();
    }
};

} // namespace velmora
