#pragma once
// The global hot keys in the program: registered at start by the [System] flags read then, acting
// on the reading commands and the background music while another program has the focus.

#include "app/parts/AppPart.h"

#include <functional>
#include <memory>

namespace velmora {

class GlobalHotKeys;
class HotKeyCommands;

class TrayHotKeysPart final : public AppPart {
public:
    using MakeHotKeys = std::function<std::unique_ptr<GlobalHotKeys>()>;
    // makeHotKeys: the key service; empty: X11 key grabs.
    explicit TrayHotKeysPart(MakeHotKeys makeHotKeys = {});
    ~TrayHotKeysPart() override;

    void create(AppContext &context) override;
    void addStartSteps(StartSteps &steps, AppContext &context) override;

    // F5: stops the background music when it plays, else starts it. The music's part sets it.
    std::function<void()> toggleMusic;

    HotKeyCommands &commands() { return *m_commands; }

private:
    MakeHotKeys m_make;
    std::unique_ptr<GlobalHotKeys> m_keys;
    std::unique_ptr<HotKeyCommands> m_commands;
};

} // namespace velmora
