#pragma once
// System-wide keys that reach the program while another program has the focus. Registration may
// fail (the key is taken, the desktop offers no key grabs); a key that failed simply never arrives.

#include <functional>

namespace velmora {

class GlobalHotKeys {
public:
    virtual ~GlobalHotKeys() = default;
    // fKey: 5, 7, 9 or 11, with no modifier. True when the key is now registered.
    virtual bool registerKey(int fKey) = 0;
    // Gives a registered key back to the desktop; nothing for a key that is not registered.
    virtual void unregisterKey(int fKey) = 0;
    // Called on the user-interface thread with the function key's number.
    std::function<void(int fKey)> onPressed;
};

} // namespace velmora
