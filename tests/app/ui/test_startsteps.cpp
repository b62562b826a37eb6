// The window's creation steps run by their number, whichever part added them, and the first step
// that ends the program stops the rest.

#include "app/parts/AppPart.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace velmora;

TEST(StartSteps, RunByNumberThenInTheOrderAddedAndStopAtTheFirstFailure)
{
    QStringList ran;
    StartSteps steps;
    const auto step = [&](const char *name, bool ok = true) {
        return [&ran, name, ok] {
            ran.append(QString::fromLatin1(name));
            return ok;
        };
    };
    steps.add(15, step("audio"));
    steps.add(7, step("settings"));
    steps.add(1, step("tray"));
    steps.add(7, step("markup values"));
    steps.add(13, step("pauses"));
    EXPECT_TRUE(steps.run());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("tray"), QStringLiteral("settings"), QStringLiteral("markup values"),
                                QStringLiteral("pauses"), QStringLiteral("audio")}));

    ran.clear();
    StartSteps failing;
    failing.add(9, step("history"));
    failing.add(7, step("settings", false));
    failing.add(1, step("tray"));
    EXPECT_FALSE(failing.run());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("tray"), QStringLiteral("settings")}));
}
