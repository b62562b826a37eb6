#pragma once
// The platform services of the program, all in one object: the real ones are chosen once, at the
// program's start (DesktopPlatform), a test hands in fakes. The program makes or uses nothing of
// the platform but through it; every field must be set.

#include <QMenu>

#include <functional>
#include <memory>

namespace velmora {

class AudioLibrary;
class Clock;
class DesktopOpener;
class FileDialogs;
class FontColorDialogs;
class GlobalHotKeys;
class MessageBoxes;
class PowerControl;
class SessionEnd;
class SpeechVoice;
class TrayIcon;
class WordConverter;

struct AppPlatform {
    std::function<std::unique_ptr<AudioLibrary>()> makeAudio;                   // sound
    std::function<std::unique_ptr<SpeechVoice>(AudioLibrary &)> makeVoice;      // speech
    std::function<std::unique_ptr<PowerControl>()> makePowerControl;            // power-off
    std::function<std::unique_ptr<GlobalHotKeys>()> makeHotKeys;                // keys while others have the focus
    std::function<std::unique_ptr<TrayIcon>(QMenu *menu)> makeTray;             // menu: the tray menu
    std::function<std::unique_ptr<SessionEnd>()> makeSessionEnd;                 // the desktop session's end
    std::function<std::unique_ptr<WordConverter>()> makeWordConverter;           // office documents to text
    // Used for the program's life; they outlive it.
    MessageBoxes *boxes = nullptr;
    FileDialogs *fileDialogs = nullptr;
    FontColorDialogs *fontColorDialogs = nullptr;
    DesktopOpener *opener = nullptr; // files and addresses in the desktop's programs
    Clock *clock = nullptr;          // the status-bar clock, announcements, tasks, history dates
    // The end of the program once its event loop runs; empty: the application's quit. A test
    // counts it instead.
    std::function<void()> quit;

    // Whether every service is there.
    bool complete() const
    {
        return makeAudio && makeVoice && makePowerControl && makeHotKeys && makeTray && makeSessionEnd
            && makeWordConverter && boxes && fileDialogs && fontColorDialogs && opener && clock;
    }
};

} // namespace velmora
