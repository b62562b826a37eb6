#pragma once
// Every platform service of the program as a fake, for the assembled program in tests: sound and
// speech (FakeAudioLibrary, FakeSpeechVoice), power-off, hot keys, tray, message boxes, file and
// font/colour dialogs, the opener, and the system clock unless a test gives its own. The session's
// end (SIGTERM to the test's own process, which a test may send) and the office converter are the
// real ones. A test
// replaces the services it means to run for real, and reaches the fakes the program made through
// the pointers below.

#include "app/AppPlatform.h"
#include "app/desktop/DesktopSessionEnd.h"
#include "documents/files/WordConverter.h"
#include "core/Clock.h"
#include "tests/app/ui/FakeWindowServices.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeGlobalHotKeys.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakePowerControl.h"
#include "tests/doubles/FakeSpeechVoice.h"

namespace velmora::test {

struct FakePlatform {
    // boxes: the test's own, which it reads.
    explicit FakePlatform(FakeMessageBoxes &testBoxes)
        : boxes(testBoxes)
    {
    }

    AppPlatform services()
    {
        AppPlatform p;
        p.makeAudio = [this] {
            auto a = std::make_unique<FakeAudioLibrary>();
            audio = a.get();
            return a;
        };
        p.makeVoice = [this](AudioLibrary &) {
            auto v = std::make_unique<FakeSpeechVoice>();
            voice = v.get();
            return v;
        };
        p.makePowerControl = [this] {
            auto c = std::make_unique<FakePowerControl>();
            power = c.get();
            return c;
        };
        p.makeHotKeys = [this] {
            auto k = std::make_unique<FakeGlobalHotKeys>();
            keys = k.get();
            return k;
        };
        p.makeTray = [this](QMenu *) {
            auto t = std::make_unique<FakeTrayIcon>();
            tray = t.get();
            return t;
        };
        p.makeSessionEnd = [] { return std::make_unique<DesktopSessionEnd>(); };
        p.makeWordConverter = [] { return std::make_unique<WordConverter>(); };
        p.boxes = &boxes;
        p.fileDialogs = &fileDialogs;
        p.fontColorDialogs = &fontColorDialogs;
        p.opener = &opener;
        p.clock = &systemClock();
        return p;
    }

    FakeMessageBoxes &boxes;
    FakeFileDialogs fileDialogs;
    FakeFontColorDialogs fontColorDialogs;
    FakeDesktopOpener opener;
    // What the program made, once it has.
    FakeAudioLibrary *audio = nullptr;
    FakeSpeechVoice *voice = nullptr;
    FakePowerControl *power = nullptr;
    FakeGlobalHotKeys *keys = nullptr;
    FakeTrayIcon *tray = nullptr;
};

} // namespace velmora::test
