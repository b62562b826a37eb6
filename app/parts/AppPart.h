#pragma once
// One subsystem's share of the program: the objects it owns, their wiring to the main window, its
// steps in the window's creation, the exit check it may veto, and the end of its threads. A part
// makes its objects and wires them in its constructor, which also receives the other parts' objects
// it uses; nothing else joins parts. The controller keeps the parts in one ordered list, makes them
// in that order and destroys them in the reverse one.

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
class Tf_vocarn;

// The steps of the main window's creation, each at its number in the program's start-up order.
// A step that returns false ends the program; steps of equal number run in the order added.
class StartSteps {
public:
    void add(int order, std::function<bool()> step) { m_steps.push_back({order, m_steps.size(), std::move(step)}); }
    // Runs them by number; false at the first step that ends the program, or as soon as stopped
    // answers true after a step.
    bool run(const std::function<bool()> &stopped = {});

private:
    struct Step {
        int order;
        size_t added;
        std::function<bool()> run;
    };
    std::vector<Step> m_steps;
};

// What the assembly hands every part: the shared objects and the desktop services.
struct AppContext {
    Tf_vocarn &window;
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
    // Filled by the creation step that reads the settings (7); parts read their start values here.
    StartupSettings startup;
    // Whether the sound layer's output and recording started (step 15).
    bool audioStarted = false;

    Settings settings() const { return Settings(settingsFile); }
};

class AppPart {
public:
    virtual ~AppPart() = default;

    // The part's steps of the window's creation.
    virtual void addStartSteps(StartSteps &steps, AppContext &context)
    {
        (void)steps;
        (void)context;
    }
    // After the window was first shown.
    virtual void shown(AppContext &context) { (void)context; }
    // The exit command asks every part before the program ends; false keeps it open.
    virtual bool canExit() { return true; }
    // Ends the part's threads; runs for every part before any part is destroyed.
    virtual void shutdown() {}
    // The exit command's settings that this part keeps (its share of "setinfo.ini").
    virtual void exitSettings(ExitSettings &settings) { (void)settings; }
};

} // namespace velmora
