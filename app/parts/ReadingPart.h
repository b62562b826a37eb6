#pragma once
// The reading engine in the program: the voice lists, the reading commands with their cycle
// timer, the pause-symbol table and the role bindings, wired to the window's controls.

#include "app/parts/AppPart.h"

#include <memory>

namespace velmora {

class ComboVoiceSelection;
class PauseStore;
class QtCycleTimer;
class ReadingCommands;
class SpeechInterlude;
class UiThreadInvoker;
class VoiceSelection;
class WindowReadingControls;

class ReadingPart final : public AppPart {
public:
    ReadingPart();
    ~ReadingPart() override;

    void create(AppContext &context) override;
    void addStartSteps(StartSteps &steps, AppContext &context) override;
    void shutdown() override;

    ReadingCommands &commands() { return *m_commands; }
    VoiceSelection &voiceSelection();
    // Makes the voice list's current voice the speaking voice (export and announcements too).
    void selectListedVoice();
    // Reloads the pause symbols from the table; false when the table could not be read.
    bool loadPauseTable();
    // Texts spoken between two chunks of a running reading, in a voice of their own.
    SpeechInterlude &interlude() { return *m_interlude; }

private:
    AppContext *m_context = nullptr;
    std::unique_ptr<PauseStore> m_pauses;
    std::unique_ptr<UiThreadInvoker> m_invoker;
    std::unique_ptr<SpeechInterlude> m_interlude;
    std::unique_ptr<ComboVoiceSelection> m_voiceSelection;
    std::unique_ptr<WindowReadingControls> m_controls;
    std::unique_ptr<QtCycleTimer> m_cycleTimer;
    std::unique_ptr<ReadingCommands> m_commands;
};

} // namespace velmora
