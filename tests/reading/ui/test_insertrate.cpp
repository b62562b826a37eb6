/*
 * Opens the speech rate window in its real modal loop and operates its slider and buttons from
 * inside. Because run() blocks, each step is queued beforehand and must end by closing the window.
 * One window object is opened twice, so the second round depends on the value and position left by
 * the first.
 */
#include "reading/ui/TFinsertrate.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

// Runs the window modally while act() drives it from inside its event loop.
bool runWith(TFinsertrate &window, std::function<void()> act)
{
    // Queued before run(), so it fires once the window's own event loop is running.
    QTimer::singleShot(0, &window, std::move(act));
    return window.run();
}

} // namespace

TEST(InsertRate, LabelFollowsTheSliderAndTheValueSurvivesReopening)
{
    TFinsertrate window;
    auto *slider = window.findChild<QSlider *>(QStringLiteral("TrackBar2"));
    auto *value = window.findChild<QLabel *>(QStringLiteral("Label2"));
    ASSERT_TRUE(slider && value);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("插入语速"));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(slider->minimum(), -10);
    EXPECT_EQ(slider->maximum(), 15);
    EXPECT_EQ(slider->toolTip(), QStringLiteral("拖动改变语速"));
    EXPECT_EQ(value->text(), QStringLiteral("0"));

    QPoint firstPosition;
    const bool accepted = runWith(window, [&] {
        EXPECT_TRUE(window.isModal());
        firstPosition = window.pos();
        // Both ends of the range are tried, and 7 comes last because it is the value accepted
        // below.
        for (int v : {-10, 15, 7}) {
            slider->setValue(v);
            EXPECT_EQ(value->text(), QString::number(v));
        }
        window.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(window.rate(), 7);
    const QRect screen = window.screen()->geometry();
    // Two pixels allow for the rounding of halved sizes.
    EXPECT_LE(std::abs(firstPosition.x() + window.width() / 2 - screen.center().x()), 2);

    // The second opening starts where the first one ended, also in its place; closing without
    // OK is not accepted.
    window.move(firstPosition + QPoint(30, 20));
    const bool again = runWith(window, [&] {
        EXPECT_EQ(slider->value(), 7);
        EXPECT_EQ(value->text(), QStringLiteral("7"));
        EXPECT_EQ(window.pos(), firstPosition + QPoint(30, 20));
        window.close();
    });
    EXPECT_FALSE(again);
}
