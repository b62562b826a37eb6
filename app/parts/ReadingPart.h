#pragma once
// The reading engine in the program: the reading service (voice, rate, volume, the reading
// commands with their cycle timer), the pause-symbol table and the role bindings, wired to the
// window's controls.

#include "app/parts/AppPart.h"
#include "app/ui/views/ReadingView.h"

#include <memory>

class QTimer;

namespace velmora {

class PauseStore;
class QtCycleTimer;
class ReadingCommands;
class ReadingService;
class SpeechInterlude;
class UiThreadInvoker;
class WindowReadingControls;
class WordFollower;
class WordMarkOverlay;

class ReadingPart final : public AppPart {
public:
    ReadingPart(AppContext &context, const ReadingView &view);
    ~ReadingPart() override;

    void applySettings(AppContext &context) override;
    void fillLists(AppContext &context) override;
    void startServices(AppContext &context) override;
    void afterFirstPaint(AppContext &context) override;
    void shutdown() override;
    void exitSettings(ExitSettings &settings) override;
    // The role items' captions with the roles' voices.
    void showRoleCaptions(const QStringList &captions);

    ReadingService &service() { return *m_service; }
    ReadingCommands &commands();
    // Reloads the pause symbols from the table; false when the table could not be read.
    bool loadPauseTable();
    // Texts spoken between two chunks of a running reading, in a voice of their own.
    SpeechInterlude &interlude() { return *m_interlude; }
    // The word being read marked in the editor (the settings dialog's option).
    void setMarkWords(bool on);
    // The word being read told to a screen reader (the option, off by default).
    void setAnnounceWords(bool on);
    WordFollower &follower() { return *m_follower; }
    WordMarkOverlay &wordMark() { return *m_wordMark; }

private:
    AppContext &m_context;
    ReadingView m_view;
    std::unique_ptr<PauseStore> m_pauses;
    std::unique_ptr<UiThreadInvoker> m_invoker;
    std::unique_ptr<SpeechInterlude> m_interlude;
    std::unique_ptr<WindowReadingControls> m_controls;
    std::unique_ptr<QtCycleTimer> m_cycleTimer;
    std::unique_ptr<WordFollower> m_follower;
    std::unique_ptr<ReadingService> m_service;
    WordMarkOverlay *m_wordMark = nullptr; // owned by the editor's viewport
    QTimer *m_wordMarkTimer = nullptr;
    void showWordMark();
};

} // namespace velmora
