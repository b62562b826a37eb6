// The small pieces behind the desktop services: filter positions of the file dialogs, the memory
// figures of the about box, and the message boxes' stock titles.

#include "app/desktop/ProcessMemory.h"
#include "app/desktop/QtDialogs.h"
#include "app/desktop/QtMessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;

// Checks each piece on its own, without the main program. The filter lookup and the status parser
// get fixed texts, and the memory figures are also read from the running test process. The message
// boxes are real and block their caller, so a repeating timer, started beforehand, notes each box
// and presses a chosen button; the notes are checked after the last one has closed.
TEST(FileDialogFilters, PositionIsOneBasedAndFallsBackToTheFirst)
{
    const QString filter = QStringLiteral("文本文件(*.txt);;Word文件(*.doc)");
    EXPECT_EQ(filterPosition(filter, QStringLiteral("文本文件(*.txt)")), 1);
    EXPECT_EQ(filterPosition(filter, QStringLiteral("Word文件(*.doc)")), 2);
    EXPECT_EQ(filterPosition(filter, QStringLiteral("other")), 1);
    EXPECT_EQ(filterPosition(QString(), QString()), 1);
}

TEST(ProcessMemory, ReadsResidentAndVirtualFigures)
{
    // VmPeak comes before VmSize here and must not be taken for the virtual size.
    const QByteArray status = "Name:\tvelmora\nVmPeak:\t  900000 kB\nVmSize:\t  812345 kB\nVmRSS:\t   54321 kB\n";
    const ProcessMemory m = parseProcessStatus(status);
    EXPECT_EQ(m.residentKb, 54321);
    EXPECT_EQ(m.virtualKb, 812345);

    // One figure is not a number and the other has no line: each gives -1, not 0.
    const ProcessMemory none = parseProcessStatus("Name:\tx\nVmRSS:\tlots kB\n");
    EXPECT_EQ(none.residentKb, -1);
    EXPECT_EQ(none.virtualKb, -1);

    const ProcessMemory self = currentProcessMemory();
    EXPECT_GT(self.residentKb, 0);
    EXPECT_GE(self.virtualKb, self.residentKb);
}

TEST(QtMessageBoxes, StockTitlesIconsAndAnswers)
{
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    QList<Seen> seen;
    // The timer's lambda reads this by reference, so changing it between calls changes the next
    // answer.
    QMessageBox::StandardButton press = QMessageBox::Ok;
    // Answers each box as it opens, the way a user would.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Noted before the click, which closes the box.
            seen.append({box->windowTitle(), box->text(), box->icon()});
            box->button(press)->click();
        }
    });
    answer.start();

    QtMessageBoxes boxes;
    boxes.warning(QStringLiteral("w"));
    boxes.information(QStringLiteral("i"));
    boxes.error(QStringLiteral("Velmora! !"), QStringLiteral("程序已经在运行中!"));
    press = QMessageBox::Yes;
    EXPECT_TRUE(boxes.askYesNo(QStringLiteral("q")));
    press = QMessageBox::No;
    EXPECT_FALSE(boxes.askYesNo(QStringLiteral("q")));

    // Three notices and two questions. The check is fatal because the lines below index into the
    // list.
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[0].title, QStringLiteral("警告"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[1].title, QStringLiteral("提示"));
    EXPECT_EQ(seen[1].icon, QMessageBox::Information);
    EXPECT_EQ(seen[2].title, QStringLiteral("Velmora! !"));
    EXPECT_EQ(seen[2].text, QStringLiteral("程序已经在运行中!"));
    EXPECT_EQ(seen[2].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[3].title, QStringLiteral("确认"));
    EXPECT_EQ(seen[3].icon, QMessageBox::Question);
}
