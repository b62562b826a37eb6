// The audiobook dialog driven as a user does it, by keys where a user would: a folder picked, a
// chapter unticked and one renamed, the export started and its progress shown; every control named
// in Chinese for a screen reader; 取消 in the middle keeps what was finished.
#include "audio/encoder/Mp3Encoder.h"
#include "documents/book/ui/BookDialog.h"
#include "tests/doubles/FakeDesktopServices.h"
#include "tests/doubles/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace velmora;
using namespace velmora::test;

namespace {

// Takes UTF-16 literals, written u(u"..."), so the text does not depend on how the compiler stores
// narrow strings.
QString u(const char16_t *s) { return QString::fromUtf16(s); }

// A failed assertion in here leaves only this helper; the test goes on and fails later, where the
// file is missed.
void write(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// What the program would hand to the dialog: the built worker, the lame that was found and two
// jobs at a time.
BookSettings defaults()
{
    BookSettings s;
    s.voiceName = QStringLiteral("普通话");
    s.jobs = 2;
    s.worker = buildDir() + QStringLiteral("/velmora-say");
    s.lame = findLame();
    s.loudnessLufs.reset(); // the dialog's box turns it on
    return s;
}

// Finds a button by the name a screen reader speaks, so a lost or changed name fails the test too.
// Returns null if no button has it.
QPushButton *button(QWidget &dialog, const QString &name)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->accessibleName() == name)
            return b;
    return nullptr;
}

} // namespace

TEST(BookDialog, AFolderIsExportedWithTheUsersTicksAndTitles)
{
    ProgramFolder program; // the workers' pieces in a runtime folder of the test's own
    QTemporaryDir dir;
    const QString book = dir.filePath(u(u"故事集"));
    QDir().mkpath(book);
    // The files are written in reverse and named so that sorting by characters would go wrong:
    // 第10章 would come before 第1章 and 第2章. Rows 0 and 2 below prove that the numbers are compared
    // as numbers.
    write(book + u(u"/第10章 尾.txt"), u(u"故事讲完了。"));
    write(book + u(u"/第2章 中.txt"), u(u"他们走了很远的路。"));
    write(book + u(u"/第1章 头.txt"), u(u"从前有一座山。"));
    FakeFileDialogs dialogs;
    dialogs.nextPaths = {book};
    BookDialog dialog(dialogs, defaults());
    dialog.show();
    // Focus is given to a widget only in an active window, and the key steps below need the
    // chapter list and its editor to have it.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // Every control a user reaches has a Chinese name.
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        // Only direct children of the dialog are looked at, which leaves out the parts that
        // composite controls are built from.
        if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel *>(w) || w->parent() != &dialog)
            continue;
        const bool ours = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QTreeWidget *>(w);
        if (!ours)
            continue;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
        // One character from the range of the common Chinese ideographs is enough, so names that
        // mix in Latin letters also pass.
        EXPECT_TRUE(w->accessibleName().contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
            << w->accessibleName().toStdString();
    }

    QPushButton *folder = button(dialog, u(u"选择文件夹"));
    ASSERT_TRUE(folder);
    folder->click();
    auto *chapters = dialog.findChild<QTreeWidget *>(QStringLiteral("BookChapters"));
    ASSERT_TRUE(chapters);
    ASSERT_EQ(chapters->topLevelItemCount(), 3);
    EXPECT_EQ(chapters->topLevelItem(0)->text(0), u(u"第1章 头"));
    EXPECT_EQ(chapters->topLevelItem(2)->text(0), u(u"第10章 尾"));
    // The length counts the full stop: 从前有一座山。 has six characters and the mark, which makes 7. The
    // title line from the file name is not counted.
    EXPECT_EQ(chapters->topLevelItem(0)->text(1), QStringLiteral("7"));
    EXPECT_FALSE(chapters->topLevelItem(0)->text(2).isEmpty()) << "an estimated duration";

    // By keys: the second chapter unticked with the space bar, the third renamed with F2.
    chapters->setFocus();
    chapters->setCurrentItem(chapters->topLevelItem(1));
    QTest::keyClick(chapters, Qt::Key_Space);
    EXPECT_EQ(chapters->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // The column is given because F2 edits the current cell, and the title is in column 0.
    chapters->setCurrentItem(chapters->topLevelItem(2), 0);
    QTest::keyClick(chapters, Qt::Key_F2);
    QLineEdit *editor = nullptr;
    // The editor is made by the view inside its viewport while a cell is edited, so it can only be
    // looked for after the key press.
    for (QLineEdit *e : chapters->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_TRUE(editor) << "F2 edits the title";
    editor->selectAll();
    editor->insert(u(u"大结局")); // as an input method commits it
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on its next turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return chapters->topLevelItem(2)->text(0) == u(u"大结局"); }, 2000));
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("BookSummary"))->text().contains(u(u"选中 2 章")));

    const QString out = dir.filePath(u(u"故事集 有声书"));
    EXPECT_EQ(dialog.outputPath(), out);
    ASSERT_TRUE(dialog.startExport()) << dialog.findChild<QLabel *>(QStringLiteral("BookStatus"))->text().toStdString();
    EXPECT_FALSE(button(dialog, u(u"开始导出"))->isEnabled());
    EXPECT_TRUE(button(dialog, u(u"取消"))->isEnabled());
    BookResult result;
    bool done = false;
    // Connected after the start, so the test relies on the signal arriving from the event loop,
    // which waitUntil() runs, and not from within startExport().
    QObject::connect(&dialog, &BookDialog::exportFinished, [&](const BookResult &r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }, 120000));
    ASSERT_EQ(result.outcome, BookResult::Done) << result.error.toStdString();
    // Files are numbered by their place among the ticked chapters: the unticked second one leaves
    // no gap, and the third becomes 002 under its new title.
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.mp3")}, QDir::Files),
              (QStringList{u(u"001 第1章 头.mp3"), u(u"002 大结局.mp3")}));
    EXPECT_EQ(dialog.findChild<QProgressBar *>(QStringLiteral("BookProgress"))->value(), 100);
    EXPECT_EQ(dialog.findChild<QProgressBar *>(QStringLiteral("ChapterProgress"))->value(), 100);
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("BookStatus"))->text().contains(u(u"共 2 个文件")));

    // Again: nothing new, and the dialog says so.
    done = false;
    // The flag was cleared before the start because the connection made above serves this run as
    // well.
    ASSERT_TRUE(dialog.startExport());
    ASSERT_TRUE(waitUntil([&] { return done; }, 120000));
    EXPECT_EQ(result.skipped, 2);
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("BookStatus"))->text().contains(u(u"2 个已完成的章节跳过")));
}

TEST(BookDialog, CancelStopsTheBookAndTheDialogSaysWhatStays)
{
    ProgramFolder program;
    QTemporaryDir dir;
    QString text;
    // Six chapters of eight sentences each, spoken one at a time, give the cancel key time to
    // arrive while there is still work left.
    for (int k = 1; k <= 6; ++k)
        text += QStringLiteral("第%1章\n").arg(k) + u(u"天色渐渐暗了下来，远处的村子里亮起了灯，大家都累了。").repeated(8) + u'\n';
    write(dir.filePath(QStringLiteral("long.txt")), text);
    FakeFileDialogs dialogs;
    BookSettings s = defaults();
    s.jobs = 1;
    BookDialog dialog(dialogs, s);
    ASSERT_TRUE(dialog.loadBook(dir.filePath(QStringLiteral("long.txt"))));
    dialog.show();
    ASSERT_TRUE(dialog.startExport());
    bool done = false;
    BookResult result;
    QObject::connect(&dialog, &BookDialog::exportFinished, [&](const BookResult &r) {
        result = r;
        done = true;
    });
    // Cancelled by its key once the first chapter is told.
    ASSERT_TRUE(waitUntil([&] { return dialog.findChild<QLabel *>(QStringLiteral("BookStatus"))->text().contains(u(u"第 ")); }, 60000));
    // The key goes to the dialog and not to the button, so Alt+C itself has to lead to the cancel
    // button.
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
    EXPECT_EQ(result.outcome, BookResult::Cancelled);
    EXPECT_TRUE(dialog.findChild<QLabel *>(QStringLiteral("BookStatus"))->text().contains(u(u"导出已取消")));
    EXPECT_TRUE(button(dialog, u(u"开始导出"))->isEnabled());
    const QString out = dir.filePath(u(u"long 有声书"));
    // Hidden files are listed too, as the book's own records start with a dot. A half-made chapter
    // under any other ending fails here.
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.endsWith(QStringLiteral(".mp3")) || name.startsWith(QStringLiteral(".velmora-book"))) << name.toStdString();
}
