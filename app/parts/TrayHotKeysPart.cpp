/*
 * Ties the global hot keys to the reading and the background music. The constructor hands over the
 * actions, and applySettings then registers the keys by the startup settings' flags. The actions
 * hold references, so the reading service and the player must outlive m_commands.
 */
#include "app/parts/TrayHotKeysPart.h"

#include "audio/music/MusicPlayer.h"
#include "core/GlobalHotKeys.h"
#include "core/HotKeyCommands.h"
#include "reading/engine/ReadingService.h"

namespace velmora {

TrayHotKeysPart::TrayHotKeysPart(GlobalHotKeys &keys, ReadingService &reading, MusicPlayer &music)
{
    HotKeyActions actions;
    actions.stopReading = [&reading] { reading.stop(); };
    actions.readFromTop = [&reading] { reading.readFromTop(); };
    actions.cycleAll = [&reading] { reading.cycleAll(); };
    actions.togglePause = [&reading] { reading.pauseOrResume(); };
    // F5: stops the background music when it plays, else starts it.
    actions.toggleMusic = [&music] {
        if (music.isPlaying())
            music.stop();
        else
            music.play();
    };
    m_commands = std::make_unique<HotKeyCommands>(keys, std::move(actions));
}

TrayHotKeysPart::~TrayHotKeysPart() = default;

void TrayHotKeysPart::applySettings(AppContext &context)
{
    const StartupSettings &s = context.startup;
    // Filled by position, so the order must follow the members of HotKeyFlags; f12 is set by name.
    HotKeyFlags flags{s.hotKeyF5, s.hotKeyF7, s.hotKeyF9, s.hotKeyF11};
    flags.f12 = s.hotKeyF12;
    m_commands->registerKeys(flags);
}

} // namespace velmora
