#include "app/parts/TrayHotKeysPart.h"

#include "app/parts/ReadingPart.h"
#include "app/ui/X11GlobalHotKeys.h"
#include "core/HotKeyCommands.h"
#include "reading/engine/ReadingService.h"

namespace velmora {

TrayHotKeysPart::TrayHotKeysPart(MakeHotKeys makeHotKeys)
    : m_make(std::move(makeHotKeys))
{
}

TrayHotKeysPart::~TrayHotKeysPart() = default;

void TrayHotKeysPart::create(AppContext &context)
{
    m_keys = m_make ? m_make() : std::make_unique<X11GlobalHotKeys>();
    ReadingPart *part = context.part<ReadingPart>();
    ReadingService *reading = part ? &part->service() : nullptr;
    HotKeyActions actions;
    actions.stopReading = [reading] {
        if (reading)
            reading->stop();
    };
    actions.readFromTop = [reading] {
        if (reading)
            reading->readFromTop();
    };
    actions.cycleAll = [reading] {
        if (reading)
            reading->cycleAll();
    };
    actions.toggleMusic = [this] {
        if (toggleMusic)
            toggleMusic();
    };
    m_commands = std::make_unique<HotKeyCommands>(*m_keys, std::move(actions));
}

void TrayHotKeysPart::addStartSteps(StartSteps &steps, AppContext &context)
{
    steps.add(12, [this, &context] {
        const StartupSettings &s = context.startup;
        m_commands->registerKeys({s.hotKeyF5, s.hotKeyF7, s.hotKeyF9, s.hotKeyF11});
        return true;
    });
}

} // namespace velmora
