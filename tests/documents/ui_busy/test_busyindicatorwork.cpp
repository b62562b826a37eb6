// The busy window of file work: a work that can be cancelled shows "取消" at once and ends when it
// is pressed; other work shows no button.

#include "documents/ui/BusyIndicatorWork.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

using namespace velmora;

TEST(BusyIndicatorWork, CancelIsOfferedAtOnceAndEndsTheWork)
{
    QWidget window;
    window.show();
    BusyIndicatorWork work(&window);

    std::atomic<bool> cancelled{false};
    bool buttonShown = false;
    QString buttonName;
    // While run waits: the window is up with its button, which the "user" presses.
    QTimer::singleShot(50, &window, [&] {
        auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("BusyIndicator"));
        ASSERT_NE(dialog, nullptr);
        QPushButton *button = dialog->findChild<QPushButton *>();
        ASSERT_NE(button, nullptr);
        buttonShown = dialog->isVisible() && button->isVisible();
        buttonName = button->accessibleName();
        button->click();
    });
    work.run(
        QStringLiteral("正在转换 a.docx"),
        [&] {
            for (int i = 0; i < 1000 && !cancelled; ++i)
                QThread::msleep(10);
        },
        [&] { cancelled = true; });
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(buttonShown);
    EXPECT_EQ(buttonName, QStringLiteral("取消"));
    EXPECT_FALSE(window.findChild<QProgressDialog *>()->isVisible());

    // Work that cannot be cancelled offers no button.
    bool hasButton = true;
    work.run(QStringLiteral("正在打开 a.txt"), [&] {
        QMetaObject::invokeMethod(&window, [&] {
            hasButton = window.findChild<QProgressDialog *>()->findChild<QPushButton *>() != nullptr;
        });
        QThread::msleep(100);
    });
    EXPECT_FALSE(hasButton);
}
