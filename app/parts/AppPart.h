#pragma once
// One subsystem's share of the program: the objects it owns, their wiring to the main window's
// controls, its share of each phase of the start, the exit check it may veto, and the end of its
// threads. A part makes its objects and wires them in its constructor, which also receives the
// other parts' objects it uses; nothing else joins parts. The controller keeps the parts in one
// ordered list, makes them in that order, runs each phase of the start over them in that order and
// destroys them in the reverse one.

#include "core/IniFile.h"
#include "core/Settings.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class AudioLibrary;
class Clock;
class DesktopOpener;
class ExportActivity;
class FileDialogs;
class FontColorDialogs;
class ReadingState;
class SpeechMarkup;
class SpeechVoice;
class TDM;
class EditorAdapter;
class MainWindow;

// What the assembly hands every part: the shared objects and the desktop services.
struct AppContext {
    MainWindow &window;
    // The editor's one way in, for every part that reads or changes the text.
    EditorAdapter &editor;
    TDM &dm;
    AudioLibrary &audio;
    SpeechVoice &voice;
    ReadingState &state;
    // Its exports' beginning and end, as signals.
    ExportActivity &exports;
    SpeechMarkup &markup;
    FileDialogs &fileDialogs;
    FontColorDialogs &fontColorDialogs;
    DesktopOpener &opener;
    const Clock &clock;
    // The settings file every part reads and writes through (the typed accessors of Settings).
    IniFile settingsFile;
    // Read before the first phase of the parts; parts read their start values here.
    StartupSettings startup;
    // Whether the sound layer's output and recording started (before the services start).
    bool audioStarted = false;

    Settings settings() const { return Settings(settingsFile); }
};

class AppPart {
public:
    virtual ~AppPart() = default;

    // The phases of the start, in the order they run. Each phase runs over every part before the
    // next begins; the controller's own share of a phase comes before the parts'.
    // What the part keeps of the stored settings, read before the start values are read into
    // context.startup (which writes the settings file: the first run is over then).
    virtual void readSettings(AppContext &context) { (void)context; }
    // The start values are in context.startup and on the window's own controls: the part's go onto
    // its controls and objects.
    virtual void applySettings(AppContext &context) { (void)context; }
    // Lists and tables the part shows or reads: voices, history, drafts, pause symbols.
    virtual void fillLists(AppContext &context) { (void)context; }
    // The sound layer has started (context.audioStarted says whether it could): clocks, bindings.
    virtual void startServices(AppContext &context) { (void)context; }
    // The window is on the screen (before its first paint).
    virtual void shown(AppContext &context) { (void)context; }
    // The window has been painted once and the start is over: work the user need not wait for.
    virtual void afterFirstPaint(AppContext &context) { (void)context; }
    // The exit command asks every part before the program ends; false keeps it open.
    virtual bool canExit() { return true; }
    // Ends the part's threads; runs for every part before any part is destroyed.
    virtual void shutdown() {}
    // The exit command's settings that this part keeps (its share of "setinfo.ini").
    virtual void exitSettings(ExitSettings &settings) { (void)settings; }
};

using StartPhase = void (AppPart::*)(AppContext &context);

// Runs one phase over the parts in their order; false as soon as ended() says the program is to end
// (it is asked after each part), and the rest of the phase does not run.
bool runStartPhase(const std::vector<std::unique_ptr<AppPart>> &parts, StartPhase phase, AppContext &context,
                   const std::function<bool()> &ended);

} // namespace velmora
