#pragma once
// Global keys without a desktop: records which keys were registered, in order, and lets a test
// press one as if another program had the focus.

#include "core/GlobalHotKeys.h"

#include <QList>
#include <QSet>

namespace velmora::test {

class FakeGlobalHotKeys final : public GlobalHotKeys {
public:
    bool registerKey(int fKey) override
    {
        registered.append(fKey);
        return !taken.contains(fKey);
    }
    void unregisterKey(int fKey) override { unregistered.append(fKey); }
    // Delivers the key, registered or not (the desktop delivers only registered ones).
    void press(int fKey)
    {
        if (onPressed)
            onPressed(fKey);
    }

    QList<int> registered;
    QList<int> unregistered;
    QSet<int> taken; // keys another program holds
};

} // namespace velmora::test
