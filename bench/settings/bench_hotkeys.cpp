// F7 pressed while another window has the focus, on a private X server (Xvfb), until the reading
// speaks: the assembled program with its real X11 key grabs and a recording voice. Each sample runs
// from starting xdotool, so it is an upper bound of the key's way. Bar: under 100 ms.

#include "app/AppController.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/window/Tf_vocarn.h"
#include "app/desktop/X11GlobalHotKeys.h"
#include "core/FunctionUnit.h"
#include "core/Settings.h"
#include "reading/engine/ReadingCommands.h"
#include "tests/app/settings/XServerSupport.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

// Wires an AppController to real X11 key grabs while audio, voice and message boxes are fakes,
// then gives another client the focus and sends F7 through xdotool. Each round waits for the fake
// voice's text list to grow, then stops the reading before the next press. The exit code is 0 only
// when the median stays under the bar.
int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin on construction; a value
    // already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's folders are private ones, set before anything asks for them.
    QTemporaryDir dir;
    qputenv("VELMORA_HOME", dir.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    test::PrivateXServer server;
    if (!server.running()) {
        std::printf("bench_hotkeys: %s\n", qPrintable(server.error()));
        return 1;
    }
    test::OtherClient other(server.display());
    if (!QFile::copy(QStringLiteral(VELMORA_BUILD_DIR "/draft.dat"), dir.filePath(QStringLiteral("draft.dat"))))
        return 1;
    // QFile::copy carries the source's permissions over, so a read-only original would otherwise
    // leave a read-only draft.
    QFile::setPermissions(dir.filePath(QStringLiteral("draft.dat")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Settings settings(IniFile::program());
    settings.setHotKey(7, true);
    settings.setTtsInformation(true);

    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes(boxes);
    // Borrowed pointer: makeVoice fills it in and returns the owning unique_ptr, so it is null
    // until that factory runs and valid only while the owner lives.
    test::FakeSpeechVoice *voice = nullptr;
    AppPlatform platform = fakes.services();
    platform.boxes = &boxes;
    platform.makeAudio = [] { return std::make_unique<test::FakeAudioLibrary>(); };
    platform.makeVoice = [&](AudioLibrary &) {
        auto v = std::make_unique<test::FakeSpeechVoice>();
        voice = v.get();
        return v;
    };
    const QString display = server.display();
    platform.makeHotKeys = [display] { return std::make_unique<X11GlobalHotKeys>(display); };
    AppController app(platform);
    if (!app.start())
        return 1;
    test::WindowControls(app.window()).Memo1->setPlainText(QStringLiteral("第一句。第二句。"));
    if (!other.focusOwnWindow())
        return 1;

    std::vector<double> samples;
    for (int round = 0; round < 15; ++round) {
        voice->setHold(true);
        // The text is the same in each round, so a new reading shows by the count and not by the
        // content.
        const int before = voice->texts().size();
        QElapsedTimer clock;
        clock.start();
        server.xdotool({QStringLiteral("key"), QStringLiteral("F7")});
        // A key that never arrives ends the wait after about 3000 ms and enters the samples as
        // that time, instead of hanging the run.
        while (voice->texts().size() == before && clock.elapsed() < 3000)
            WaitMs(1);
        samples.push_back(double(clock.nsecsElapsed()) / 1e6);
        voice->setHold(false);
        voice->release();
        app.readingCommands()->SB_stopClick();
        WaitMs(50);
    }
    std::sort(samples.begin(), samples.end());
    // With 15 sorted samples, index 7 has seven on either side.
    const double median = samples[samples.size() / 2], worst = samples.back();
    std::printf("F7 to speaking, another window focused: median %.1f ms, max %.1f ms (n=%zu); ratio to the 100 ms bar %.2f\n",
                median, worst, samples.size(), median / 100.0);
    // Only the median decides: one round of 400 ms raises the printed max but can still pass.
    const bool pass = median < 100.0;
    std::printf("bar: under 100 ms: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
