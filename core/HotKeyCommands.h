#pragma once
// The five hot keys: which are registered (by the [System] flags read at start, and again by the
// settings dialog's save) and what each does when it arrives.

#include <QSet>

#include <functional>

namespace velmora {

class GlobalHotKeys;

struct HotKeyFlags {
    bool f5 = false, f7 = false, f9 = false, f11 = false;
    bool f12 = false;
};

struct HotKeyActions {
    std::function<void()> stopReading; // F11: the stop command
    std::function<void()> readFromTop; // F7: stop what reads, then read from the top
    std::function<void()> cycleAll;    // F9: stop what reads, then repeat the whole text
    std::function<void()> toggleMusic;   // F5: stop the music when it plays, else start it
    std::function<void()> togglePause;   // F12: 暂停/继续 of the running reading
};

class HotKeyCommands {
public:
    HotKeyCommands(GlobalHotKeys &keys, HotKeyActions actions);

    // Registers the enabled keys that are not yet registered, in the order F7, F9, F11, F5, F12, and
    // gives back those no longer enabled: a change in the settings takes effect at once. Returns
    // how many keys are registered now.
    int registerKeys(const HotKeyFlags &flags);
    // A key's press; keys whose flag was not set at registration do nothing.
    void WMHotKey(int fKey);

private:
    GlobalHotKeys &m_keys;
    HotKeyActions m_actions;
    HotKeyFlags m_flags;
    QSet<int> m_registered;
};

} // namespace velmora
