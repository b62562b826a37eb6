// The hot keys: registered by their flags, each press running its command only when its key was
// asked for at the start.
#include "core/HotKeyCommands.h"
#include "tests/doubles/FakeGlobalHotKeys.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace velmora;

TEST(HotKeyCommands, EachFlaggedKeyRegistersAndRunsItsCommand)
{
    test::FakeGlobalHotKeys keys;
    QStringList ran;
    HotKeyActions actions;
    actions.stopReading = [&] { ran.append(QStringLiteral("stop")); };
    actions.readFromTop = [&] { ran.append(QStringLiteral("top")); };
    actions.cycleAll = [&] { ran.append(QStringLiteral("cycle")); };
    actions.toggleMusic = [&] { ran.append(QStringLiteral("music")); };
    actions.togglePause = [&] { ran.append(QStringLiteral("pause")); };
    HotKeyCommands commands(keys, actions);
    // The second and fourth flags stand for keys 7 and 11; with F12 that makes three
    // registrations.
    HotKeyFlags flags{false, true, false, true};
    flags.f12 = true;
    EXPECT_EQ(commands.registerKeys(flags), 3);
    EXPECT_EQ(keys.registered, (QList<int>{7, 11, 12}));
    // Keys 5, 8, 9 and 3 were not registered, so they must run nothing; the others run in the
    // order pressed: 7 top, 11 stop, 12 pause.
    for (int key : {5, 7, 8, 9, 11, 12, 3})
        commands.WMHotKey(key);
    EXPECT_EQ(ran, (QStringList{QStringLiteral("top"), QStringLiteral("stop"), QStringLiteral("pause")}));

    ran.clear();
    // A fresh pair of objects keeps the earlier flags out. The initializer leaves f12 at its
    // default, so key 12 must do nothing although togglePause is set.
    test::FakeGlobalHotKeys others;
    HotKeyCommands unflagged(others, actions);
    unflagged.registerKeys({true, false, false, false});
    unflagged.WMHotKey(12);
    EXPECT_TRUE(ran.isEmpty()) << "F12 ran without being asked for";
}
