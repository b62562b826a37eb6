#pragma once
// The global hot keys in the program: registered at start by the [System] flags and again when the
// settings dialog saves them, acting on the reading commands and the background music while
// another program has the focus.

#include "app/parts/AppPart.h"

#include <functional>
#include <memory>

namespace velmora {

class GlobalHotKeys;
class HotKeyCommands;
class MusicPlayer;
class ReadingService;

class TrayHotKeysPart final : public AppPart {
public:
    // keys: the key service; F7, F9 and F11 act on the reading, F5 on the music.
    TrayHotKeysPart(GlobalHotKeys &keys, ReadingService &reading, MusicPlayer &music);
    ~TrayHotKeysPart() override;

    void applySettings(AppContext &context) override;

    HotKeyCommands &commands() { return *m_commands; }

private:
    std::unique_ptr<HotKeyCommands> m_commands;
};

} // namespace velmora
