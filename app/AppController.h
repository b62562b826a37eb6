#pragma once
// Puts the program together from the platform it is given: the database, the sound layer and the
// voice, the main window, and the ordered list of the subsystems' parts, each created in turn and
// destroyed in the reverse order.

#include "app/parts/AppPart.h"
#include "app/AppPlatform.h"
#include "app/window/Tf_vocarn.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class AudioLibrary;
class Clock;
class DocumentFiles;
class DocumentsPart;
class ExportPart;
class MusicPart;
class PowerControl;
class ReadingPart;
class ReadingService;
class RecorderPart;
class SessionEnd;
class WordConverter;
class StartupThreadLimit;
class SettingsDialogPart;
class TimeServicesPart;
class TrayHotKeysPart;
class VoiceGuidePart;
class MessageBoxes;
class ReadingCommands;
class ReadingState;
class SpeechMarkup;
class SpeechVoice;
class TDM;
class TrayIcon;
class FileDialogs;
class GlobalHotKeys;

class AppController final : public QObject, private WindowOwner {
    Q_OBJECT
public:
    // platform: every service complete (DesktopPlatform, or a test's fakes).
    explicit AppController(const AppPlatform &platform);
    ~AppController() override;

    // Creates everything and shows the main window. False when the program must end (the
    // database cannot be reached, the settings cannot be applied, or the session ended it while a
    // box of the start was open: see endedDuringStart).
    bool start();
    // The program was told to end (SIGTERM, the session's end) before its event loop ran.
    bool endedDuringStart() const { return m_endedDuringStart; }

    Tf_vocarn &window() { return *m_window; }
    // Files of the command line or of a second start: the first opens as a document, like Open,
    // and the window comes to the front.
    void openFiles(const QStringList &files);
    ReadingCommands *readingCommands();
    ReadingService &reading();
    SpeechMarkup &markup() { return *m_markup; }
    ReadingState &state() { return *m_state; }
    ExportActivity &exports() { return *m_exports; }
    AudioLibrary &audio() { return *m_audio; }
    DocumentFiles &documents();
    // The current document's file name; empty while the document is untitled.
    QString currentFileName();
    // Whether the sound layer's output and recording started (the roles are bound only then).
    bool audioStarted() const { return m_context && m_context->audioStarted; }

    // The parts, once start() has made them.
    ReadingPart &readingPart() { return *m_reading; }
    DocumentsPart &documentsPart() { return *m_documents; }
    TimeServicesPart &timeServices() { return *m_time; }
    ExportPart &exportPart() { return *m_export; }
    MusicPart &musicPart() { return *m_music; }
    RecorderPart &recorderPart() { return *m_recorder; }
    TrayHotKeysPart &hotKeys() { return *m_hotKeys; }
    SettingsDialogPart &settingsDialog() { return *m_settingsDialog; }
    VoiceGuidePart &voiceGuide() { return *m_voiceGuide; }

private:
    void createWindow();
    void makeParts();
    // The start in its phases, each over the parts in their order; false when the program ends.
    bool runStart();
    // The controller's own share of the first phase: false when the settings cannot be read.
    bool readSettings();
    bool phase(StartPhase phase);
    // Adds a part at the end of the list: made now, destroyed in the reverse order.
    template <class P, class... Args>
    P &add(Args &&...args)
    {
        auto part = std::make_unique<P>(std::forward<Args>(args)...);
        P &made = *part;
        m_parts.push_back(std::move(part));
        return made;
    }
    void startAudio();
    void exitSettings();
    void endDuringStart();

    // WindowOwner: the window's exit.
    void requestStop() override;
    bool saveDocument() override;
    bool canExit() override;
    void writeExitSettings() override;
    void quit() override;

    AppPlatform m_platform;
    std::unique_ptr<StartupThreadLimit> m_threadLimit;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<AudioLibrary> m_audio;
    std::unique_ptr<SpeechVoice> m_voice;
    std::unique_ptr<ReadingState> m_state;
    std::unique_ptr<SpeechMarkup> m_markup;
    std::unique_ptr<ExportActivity> m_exports;
    std::unique_ptr<Tf_vocarn> m_window;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<PowerControl> m_power;
    std::unique_ptr<GlobalHotKeys> m_hotKeyService;
    std::unique_ptr<SessionEnd> m_sessionEnd;
    std::unique_ptr<WordConverter> m_converter;
    std::unique_ptr<AppContext> m_context;
    std::vector<std::unique_ptr<AppPart>> m_parts;
    ReadingPart *m_reading = nullptr;
    DocumentsPart *m_documents = nullptr;
    TimeServicesPart *m_time = nullptr;
    ExportPart *m_export = nullptr;
    MusicPart *m_music = nullptr;
    RecorderPart *m_recorder = nullptr;
    TrayHotKeysPart *m_hotKeys = nullptr;
    SettingsDialogPart *m_settingsDialog = nullptr;
    VoiceGuidePart *m_voiceGuide = nullptr;
    bool m_phasesDone = false; // every phase of the start ran: the stored settings are on the controls
    bool m_started = false;    // start() returned true: the event loop runs from now on
    bool m_endedDuringStart = false;
};

} // namespace velmora
