// The audiobook command in the assembled program: 导出有声书… opens the book dialog on the open
// document, with the voice and rate of the window; reading is not held back meanwhile.
#include "app/AppController.h"
#include "app/window/Tf_vocarn.h"
#include "documents/book/ui/BookDialog.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/WindowControls.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/FakeAudioLibrary.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/FakeMessageBoxes.h"
#include "tests/doubles/FakeSpeechVoice.h"
#include "tests/doubles/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::waitUntil;

TEST(BookPart, TheMenuItemOpensTheDialogOnTheOpenDocument)
{
    test::ProgramFolder folder;
    // Skipping has to come first: the controller is started on the files copied into this folder,
    // and a build without the database cannot pass for reasons that have nothing to do with the
    // dialog.
    if (test::copyDeliveredDatabase(folder).isEmpty())
        GTEST_SKIP() << "the build made no draft.dat";
    test::FakeMessageBoxes boxes;
    test::FakePlatform fakes{boxes};
    test::FakeFileDialogs dialogs;
    AppPlatform platform = fakes.services();
    platform.boxes = &boxes;
    platform.fileDialogs = &dialogs;
    platform.makeAudio = [] { return std::make_unique<test::FakeAudioLibrary>(); };
    platform.makeVoice = [](AudioLibrary &) -> std::unique_ptr<SpeechVoice> { return std::make_unique<test::FakeSpeechVoice>(); };
    auto app = std::make_unique<AppController>(platform);
    ASSERT_TRUE(app->start());
    test::WindowControls ui(app->window());

    const QString book = folder.file(QStringLiteral("小说.txt"));
    {
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("第一章 开始\n从前有座山。\n第二章 结束\n山里有座庙。\n").toUtf8());
    }
    // The fake file dialog hands back this path, so it must be set before N11 asks for a file to
    // open.
    dialogs.nextPaths = {book};
    ui.N11->trigger();
    // Waits on the last line of the text, so the whole document is loaded before the dialog is
    // opened on it.
    ASSERT_TRUE(waitUntil([&] { return ui.Memo1->toPlainText().contains(QStringLiteral("山里有座庙")); }, 10000));
    // Must come before the dialog opens: the rate of 5 expected below comes from this slider.
    ui.TrackBar2->setValue(5);

    auto *item = app->window().findChild<QAction *>(QStringLiteral("Book1"));
    ASSERT_TRUE(item);
    item->trigger();
    auto *dialog = app->window().findChild<BookDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    auto *chapters = dialog->findChild<QTreeWidget *>(QStringLiteral("BookChapters"));
    // One item for each chapter heading in the file written above, two in all.
    ASSERT_EQ(chapters->topLevelItemCount(), 2);
    EXPECT_EQ(chapters->topLevelItem(1)->text(0), QStringLiteral("第二章 结束"));
    const BookSettings s = dialog->chosenSettings();
    EXPECT_EQ(s.rate, 5);
    EXPECT_FALSE(s.voiceName.isEmpty());
    EXPECT_TRUE(s.prefix.startsWith(QStringLiteral("<LANG LANGID=")));
    // The proposed folder lies beside the document and takes its base name: 小说.txt gives "小说 有声书".
    EXPECT_EQ(dialog->outputPath(), folder.file(QStringLiteral("小说 有声书")));
    // Ends the controller while the fakes its platform points to are still alive.
    app.reset();
}
