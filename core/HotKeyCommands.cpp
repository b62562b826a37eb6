/*
 * Keeps the set of registered keys in step with the settings' flags and turns each arriving press
 * into its action. A press comes in through onPressed and is checked against the latest flags
 * before the action runs inside runCommand.
 */
#include "core/HotKeyCommands.h"

#include "core/CommandGuard.h"
#include "core/GlobalHotKeys.h"

#include <utility>

namespace velmora {

namespace {

void call(const std::function<void()> &f)
{
    // Calling an empty std::function would throw, so an action left unset does nothing.
    if (f)
        f();
}

} // namespace

HotKeyCommands::HotKeyCommands(GlobalHotKeys &keys, HotKeyActions actions)
    : m_keys(keys)
    , m_actions(std::move(actions))
{
    // The callback keeps this object's address, so the object must stay alive and in place while
    // presses can arrive.
    m_keys.onPressed = [this](int fKey) { WMHotKey(fKey); };
}

int HotKeyCommands::registerKeys(const HotKeyFlags &flags)
{
    m_flags = flags;
    const std::pair<bool, int> order[] = {{flags.f7, 7}, {flags.f9, 9}, {flags.f11, 11}, {flags.f5, 5}, {flags.f12, 12}};
    for (const auto &[enabled, key] : order) {
        // Only differences reach the desktop: with F7 held and F9 refused, repeating the same
        // flags tries F9 alone.
        if (!enabled && m_registered.remove(key))
            m_keys.unregisterKey(key);
        // A key another program holds fails silently: it simply never arrives here. It is tried
        // again at the next change.
        if (enabled && !m_registered.contains(key) && m_keys.registerKey(key))
            m_registered.insert(key);
    }
    return int(m_registered.size());
}

void HotKeyCommands::WMHotKey(int fKey)
{
    runCommand([&] {
        switch (fKey) {
        case 7:
            if (m_flags.f7)
                call(m_actions.readFromTop);
            break;
        case 9:
            if (m_flags.f9)
                call(m_actions.cycleAll);
            break;
        case 11:
            if (m_flags.f11)
                call(m_actions.stopReading);
            break;
        case 5:
            if (m_flags.f5)
                call(m_actions.toggleMusic);
            break;
        case 12:
            if (m_flags.f12)
                call(m_actions.togglePause);
            break;
        default:
            break;
        }
    });
}

} // namespace velmora
