// The global hot keys over real X11 key grabs, on a private X server: a key pressed while another
// program's window has the focus arrives (also with NumLock or CapsLock on), a key not registered
// does not, a key another program holds fails to register, and F7 starts the reading.

#include "app/parts/TrayHotKeysPart.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "app/AppController.h"
#include "app/window/Tf_vocarn.h"
#include "app/desktop/X11GlobalHotKeys.h"
#include "core/Settings.h"
#include "tests/app/settings/XServerSupport.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>


using namespace velmora;
using velmora::test::waitUntil;

namespace {

class X11Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(other.focusOwnWindow());
    }
    test::PrivateXServer server;
    test::OtherClient other{server.display()};
};

} // namespace

TEST_F(X11Keys, ARegisteredKeyArrivesWhileAnotherWindowHasTheFocus)
{
    X11GlobalHotKeys keys(server.display());
    ASSERT_TRUE(keys.connected());
    QList<int> pressed;
    keys.onPressed = [&](int f) { pressed.append(f); };
    ASSERT_TRUE(keys.registerKey(7));
    ASSERT_TRUE(keys.registerKey(5));

    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("F7")}));
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 1; }, 2000));
    // Not registered: goes to the focused window, not here.
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
    // The locks do not keep a key from arriving.
    for (const char *lock : {"Num_Lock", "Caps_Lock"}) {
        ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QString::fromLatin1(lock)}));
        ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("F5")}));
    }
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("F7")}));
    ASSERT_TRUE(waitUntil([&] { return pressed.size() == 4; }, 2000));
    WaitMs(100);
    EXPECT_EQ(pressed, (QList<int>{7, 5, 5, 7}));
}

TEST_F(X11Keys, AKeyGivenBackReachesTheFocusedWindowAgain)
{
    X11GlobalHotKeys keys(server.display());
    QList<int> pressed;
    keys.onPressed = [&](int f) { pressed.append(f); };
    ASSERT_TRUE(keys.registerKey(9));
    ASSERT_TRUE(keys.registerKey(11));
    keys.unregisterKey(9);
    keys.unregisterKey(5); // never registered: nothing happens
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("F11")}));
    ASSERT_TRUE(waitUntil([&] { return !pressed.isEmpty(); }, 2000));
    WaitMs(100);
    EXPECT_EQ(pressed, (QList<int>{11}));
    // Another program may take the key now, and this one may take it back.
    ASSERT_TRUE(other.grabFunctionKey(9));
    EXPECT_FALSE(keys.registerKey(9));
}

TEST_F(X11Keys, AKeyAnotherProgramHoldsFailsSilently)
{
    ASSERT_TRUE(other.grabFunctionKey(11));
    X11GlobalHotKeys keys(server.display());
    EXPECT_FALSE(keys.registerKey(11));
    EXPECT_TRUE(keys.registerKey(9)); // the others still work
    EXPECT_FALSE(keys.registerKey(3));
}

TEST(X11KeysWithoutX, WaylandOrNoDisplayRegistersNothing)
{
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    qputenv("XDG_SESSION_TYPE", "wayland");
    {
        X11GlobalHotKeys keys(QStringLiteral(":0"));
        EXPECT_FALSE(keys.connected());
        EXPECT_FALSE(keys.registerKey(7));
    }
    qputenv("XDG_SESSION_TYPE", session);
    X11GlobalHotKeys nowhere(QStringLiteral(":4711"));
    EXPECT_FALSE(nowhere.connected());
    EXPECT_FALSE(nowhere.registerKey(7));
}

TEST_F(X11Keys, F7StartsTheReadingWhileAnotherWindowHasTheFocus)
{
    test::ProgramFolder folder;
    ASSERT_FALSE(test::copyDeliveredDatabase(folder).isEmpty());
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes(boxes);
    Settings(IniFile::program()).setHotKey(7, true);
    Settings(IniFile::program()).setTtsInformation(true);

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
    ASSERT_TRUE(app.start());
    test::WindowControls(app.window()).Memo1->setPlainText(QStringLiteral("第一句。第二句。"));
    voice->setHold(true);
    ASSERT_TRUE(other.focusOwnWindow());

    // How quickly is bench/settings/bench_hotkeys's question; here only that it does.
    ASSERT_TRUE(server.xdotool({QStringLiteral("key"), QStringLiteral("F7")}));
    ASSERT_TRUE(waitUntil([&] { return voice->isSpeaking(); }, 5000));
    EXPECT_TRUE(voice->texts().first().contains(QStringLiteral("第一句")));
    voice->setHold(false);
    voice->release();
}
