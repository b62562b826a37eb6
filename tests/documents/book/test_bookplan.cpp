// A book's plan from real files: a document cut at its headings, a folder's documents in a
// person's order, the cover beside them, and what is left out with a note.
#include "documents/book/BookExport.h"
#include "documents/book/BookPlan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace velmora;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

// The ASSERT ends only this helper, so a failed open is reported but the calling test runs on. The
// file is flushed and closed when f goes out of scope, so a plan made after the call sees all the
// bytes.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(BookPlan, ADocumentIsCutAtItsHeadingsAndEmptyChaptersAreLeftOut)
{
    QTemporaryDir dir;
    // GB18030, as many Chinese novels come.
    QStringEncoder gbk("GB18030");
    // The second heading has only a blank line under it, so two of the three headings are expected
    // to become chapters.
    const QString text = u(u"第一章 风起\n那天早上，天很冷。\n\n第二章 空\n\n第三章 云涌\n他说：“走吧。”\n");
    write(dir.filePath(QStringLiteral("小说.txt")), gbk(text));
    write(dir.filePath(QStringLiteral("cover.jpg")), QByteArray("not an image at all"));
    // Eight bytes of PNG signature and four of filler. The cover has to be chosen by content:
    // cover.jpg has a fitting name but holds plain text, so this file must win.
    write(dir.filePath(QStringLiteral("folder.png")), QByteArray("\x89PNG\r\n\x1A\n....", 12));
    QString error;
    const std::optional<BookPlan> plan = planBook(dir.filePath(QStringLiteral("小说.txt")), &error);
    ASSERT_TRUE(plan) << error.toStdString();
    EXPECT_EQ(plan->name, u(u"小说"));
    ASSERT_EQ(plan->chapters.size(), 2);
    EXPECT_EQ(plan->chapters[0].title, u(u"第一章 风起"));
    EXPECT_EQ(plan->chapters[1].title, u(u"第三章 云涌"));
    EXPECT_TRUE(plan->chapters[1].text.contains(u(u"走吧")));
    EXPECT_EQ(plan->cover, dir.filePath(QStringLiteral("folder.png")));
    EXPECT_EQ(plan->coverMime, QStringLiteral("image/png"));
    // One note is for the empty second chapter, the other for the rejected cover.jpg.
    ASSERT_EQ(plan->notes.size(), 2) << plan->notes.join(u'\n').toStdString();
    EXPECT_TRUE(plan->notes.join(u'\n').contains(u(u"第二章 空 没有内容")));
    EXPECT_TRUE(plan->notes.join(u'\n').contains(QStringLiteral("cover.jpg")));

    EXPECT_EQ(BookExport::chapterFileNames(*plan, true),
              (QStringList{u(u"001 第一章 风起.mp3"), u(u"002 第三章 云涌.mp3")}));
    // An unticked chapter takes no number: the second one moves up from 002 to 001, and its name
    // comes from the edited title, not from the heading in its text.
    BookPlan unticked = *plan;
    unticked.chapters[0].enabled = false;
    unticked.chapters[1].title = u(u"终章");
    EXPECT_EQ(BookExport::chapterFileNames(unticked, false), QStringList{u(u"001 终章.wav")});
}

TEST(BookPlan, AFolderIsReadInNaturalOrderOneChapterAFile)
{
    QTemporaryDir dir;
    // Written out of order on purpose. A plain string comparison would also put 第10章 before 第2章,
    // since the character 1 sorts before 2.
    write(dir.filePath(u(u"第10章 结局.txt")), u(u"十。").toUtf8());
    write(dir.filePath(u(u"第2章 中间.txt")), u(u"二。").toUtf8());
    write(dir.filePath(u(u"第1章 开始.txt")), u(u"一。").toUtf8());
    write(dir.filePath(QStringLiteral("empty.txt")), QByteArray("  \n"));
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    write(dir.filePath(QStringLiteral("binary.txt")), QByteArray("\0\1\2\3", 4));
    write(dir.filePath(QStringLiteral("notes.md")), QByteArray("not a document the program opens"));
    QString error;
    const std::optional<BookPlan> plan = planBook(dir.path(), &error);
    ASSERT_TRUE(plan) << error.toStdString();
    EXPECT_EQ(plan->name, QDir(dir.path()).dirName());
    QStringList titles;
    for (const BookChapter &c : plan->chapters)
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{u(u"第1章 开始"), u(u"第2章 中间"), u(u"第10章 结局")}));
    EXPECT_EQ(plan->chapters[2].text, u(u"十。"));
    // Three files give no chapter, yet only two notes are expected.
    EXPECT_EQ(plan->notes.size(), 2) << plan->notes.join(u'\n').toStdString();
    EXPECT_TRUE(plan->cover.isEmpty());

    QTemporaryDir nothing;
    write(nothing.filePath(QStringLiteral("a.txt")), QByteArray("\n\n"));
    // With nothing to read there is no plan at all, rather than one without chapters, and the
    // reason comes back in error.
    EXPECT_FALSE(planBook(nothing.path(), &error));
    EXPECT_TRUE(error.contains(u(u"没有可以朗读的文本"))) << error.toStdString();
}

TEST(BookPlan, DurationsAreEstimatedFromTheRate)
{
    // 4200 in 1000 seconds is 4.2 a second at rate 0.
    EXPECT_NEAR(estimatedSeconds(4200, 0), 1000.0, 1.0);
    EXPECT_LT(estimatedSeconds(4200, 10), estimatedSeconds(4200, 0));
    EXPECT_GT(estimatedSeconds(4200, -10), estimatedSeconds(4200, 0));
    EXPECT_EQ(durationText(65), QStringLiteral("1:05"));
    // 3723 is 3600 + 2 × 60 + 3. Once hours are shown the minutes are padded to two digits, while
    // 65 seconds gives a bare 1:05.
    EXPECT_EQ(durationText(3723), QStringLiteral("1:02:03"));
}
