// The busy window of file work: a work that can be cancelled shows "取消" at once and ends when it
// is pressed; other work shows no button and the program takes no input until it has ended. The
// command goes on in the continuation, after the window has gone, and never after what it would
// touch has gone.

#include "documents/ui/BusyIndicatorWork.h"
#include "tests/doubles/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

// A work that runs until it is let go or cancelled (ten seconds at most).
struct Gate {
    std::atomic<bool> open{false};
    std::function<void()> work()
    {
        return [this] {
            for (int i = 0; i < 1000 && !open; ++i)
                QThread::msleep(10);
        };
    }
};

} // namespace

TEST(BusyIndicatorWork, CancelIsOfferedAtOnceAndEndsTheWork)
{
    QWidget window;
    window.show();
    BusyIndicatorWork work(&window);

    Gate gate;
    bool buttonShown = false;
    QString buttonName;
    // While the work runs: the window is up with its button, which the "user" presses.
    QTimer::singleShot(50, &window, [&] {
        auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("BusyIndicator"));
        ASSERT_NE(dialog, nullptr);
        QPushButton *button = dialog->findChild<QPushButton *>();
        ASSERT_NE(button, nullptr);
        buttonShown = dialog->isVisible() && button->isVisible();
        buttonName = button->accessibleName();
        button->click();
    });
    bool done = false;
    bool dialogGoneFirst = false;
    work.start(
        QStringLiteral("正在转换 a.docx"), gate.work(), [&] { gate.open = true; }, &window,
        [&](std::exception_ptr failure) {
            EXPECT_FALSE(failure);
            dialogGoneFirst = !window.findChild<QProgressDialog *>()->isVisible();
            done = true;
        });
    EXPECT_TRUE(work.isRunning());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(gate.open);
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(buttonName, QStringLiteral("取消"));
    EXPECT_TRUE(dialogGoneFirst);
    EXPECT_FALSE(work.isRunning());
}

TEST(BusyIndicatorWork, OtherWorkOffersNoButtonAndTakesNoInputUntilItHasEnded)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("按钮"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(action);
    int shortcuts = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    const auto pressShortcut = [&] {
        QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier);
        window.setFocus(); // also with no widget taking keys
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    };
    BusyIndicatorWork work(&window);

    Gate gate;
    bool done = false;
    work.start(QStringLiteral("正在打开 a.txt"), gate.work(), {}, &window, [&](std::exception_ptr) { done = true; });
    ASSERT_TRUE(waitUntil([&] { return window.findChild<QProgressDialog *>() != nullptr; }));
    EXPECT_EQ(window.findChild<QProgressDialog *>()->findChild<QPushButton *>(), nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::mouseClick(button, Qt::LeftButton);
    pressShortcut();
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(shortcuts, 0);

    gate.open = true;
    ASSERT_TRUE(waitUntil([&] { return done; }));
    QTest::keyClicks(edit, QStringLiteral("c"));
    QTest::mouseClick(button, Qt::LeftButton);
    edit->setFocus();
    pressShortcut();
    EXPECT_EQ(edit->text(), QStringLiteral("c"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shortcuts, 2);
}

// The window or the continuation's object going away while a work runs: nothing crashes, and the
// continuation runs only while its object is there.
TEST(BusyIndicatorWork, WhatGoesAwayWhileTheWorkRunsIsNeverTouched)
{
    const struct {
        const char *what;
        bool dropContext; // the object the continuation belongs to
        bool dropWindow;  // with the busy window
        bool dropWork;    // the work itself, ended and waited for
        int continued;
    } cases[] = {
        {"context destroyed", true, false, false, 0},
        {"window destroyed", false, true, false, 1},
        {"work destroyed", false, false, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto window = std::make_unique<QWidget>();
        window->show();
        auto context = std::make_unique<QObject>();
        auto work = std::make_unique<BusyIndicatorWork>(window.get());
        Gate gate;
        bool cancelled = false;
        int done = 0;
        work->start(
            QStringLiteral("正在转换 a.docx"), gate.work(),
            [&] {
                cancelled = true;
                gate.open = true;
            },
            context.get(), [&](std::exception_ptr) { ++done; });
        QTest::qWait(50);
        if (c.dropContext)
            context.reset();
        if (c.dropWindow)
            window.reset();
        if (c.dropWork) {
            work.reset();
            EXPECT_TRUE(cancelled);
        }
        gate.open = true;
        if (work) {
            ASSERT_TRUE(waitUntil([&] { return !work->isRunning(); }));
        }
        QTest::qWait(50);
        EXPECT_EQ(done, c.continued);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
