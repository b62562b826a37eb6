// Every window of the program as a user opens it: no caption cut off (each shown at least as large
// as its text needs), the find strip opening within the window's height, message boxes as wide as
// their title.

#include "app/desktop/QtMessageBoxes.h"
#include "app/window/Tf_vocarn.h"
#include "tests/app/ui/WindowTour.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/TestSupport.h"

#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::copyDeliveredDatabase(folder).isEmpty())
            GTEST_SKIP() << "the build made no draft.dat";
        program = test::startProgramForTour();
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override { program.reset(); }

    test::ProgramFolder folder;
    std::unique_ptr<AppController> program;
};

} // namespace

TEST_F(Windows, NoCaptionIsCutOffAndTheFindStripOpensWithinTheWindow)
{
    QStringList visited;
    QStringList faults;
    QSize mainSize, withFind;
    int neededWithFind = 0;
    test::tourWindows(*program, [&](const QString &name, QWidget *window) {
        visited.append(name);
        for (const QString &fault : test::cutCaptions(window))
            faults.append(name + QStringLiteral(": ") + fault);
        if (name == QStringLiteral("main")) {
            mainSize = window->size();
        } else if (name == QStringLiteral("main-find")) {
            withFind = window->size();
            neededWithFind = window->layout()->totalMinimumSize().height();
        }
    });
    EXPECT_EQ(visited, (QStringList{QStringLiteral("main"), QStringLiteral("main-find"), QStringLiteral("settings-1"),
                                    QStringLiteral("settings-2"), QStringLiteral("settings-3"), QStringLiteral("settings-4"),
                                    QStringLiteral("settings-5"), QStringLiteral("voice-guide"), QStringLiteral("recorder"),
                                    QStringLiteral("book"), QStringLiteral("message-box")}));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The side panel makes room in itself: the music list gives up height, the window keeps its
    // designed height (1126 x 737) even where the platform would let it grow.
    EXPECT_EQ(withFind, mainSize);
    EXPECT_LE(neededWithFind, 737);
}

TEST_F(Windows, AMessageBoxIsAsWideAsItsTitleNeeds)
{
    const QString title = QStringLiteral("Velmora 文本朗读：无法保存设置文件");
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->sizeHint().width();
        box->accept();
    });
    QtMessageBoxes().error(title, QStringLiteral("短"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, messageBoxMinimumWidth(title, bold));
    EXPECT_GT(messageBoxMinimumWidth(title, bold), QFontMetrics(bold).horizontalAdvance(title));
}
