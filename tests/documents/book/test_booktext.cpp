// The text side of an audiobook: which lines are chapter headings (and which only look a little
// like one), the order of a folder's files, and the names the chapter files get.
#include "documents/book/BookText.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

using namespace velmora;

namespace {

QString u(const char16_t *s) { return QString::fromUtf16(s); }

} // namespace

TEST(BookText, NumeralsInEveryFormAHeadingUses)
{
    // Two ways of writing are mixed here. With units the parts add up, so 三万二千 is 3 × 10000 + 2 ×
    // 1000 = 32000, and a bare 十 counts as one ten. Without units the digits are read by place, so
    // 二〇二四 is 2024.
    const struct { const char16_t *text; qint64 value; } cases[] = {
        {u"1", 1}, {u"12", 12}, {u"１２", 12}, {u"一", 1}, {u"十", 10}, {u"十二", 12}, {u"二十", 20},
        {u"一百零五", 105}, {u"两千零一十", 2010}, {u"三万二千", 32000}, {u"二〇二四", 2024}, {u"壹佰贰拾", 120},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseNumeral(u(c.text)), c.value) << QString::fromUtf16(c.text).toStdString();
    // 二三十 fits neither way: two digits in a row stand before a unit. A valid start is not enough
    // either, as 十a shows.
    for (const char16_t *bad : {u"", u"十a", u"二三十"})
        EXPECT_FALSE(parseNumeral(u(bad))) << QString::fromUtf16(bad).toStdString();
}

TEST(BookText, HeadingsAreFoundAndSentencesAreNot)
{
    // The title is the line trimmed, with each inner run of spaces, the wide U+3000 included,
    // reduced to one. Full-width digits stay as typed. No separator is needed after the number, as
    // 第一百零五章风雪山神庙 shows.
    const struct { const char16_t *line; const char16_t *title; } headings[] = {
        {u"第一章", u"第一章"},
        {u"第一章 风起云涌", u"第一章 风起云涌"},
        {u"  第十二章：大结局  ", u"第十二章：大结局"},
        {u"第12回 林冲棒打洪教头", u"第12回 林冲棒打洪教头"},
        {u"第１２回", u"第１２回"},
        {u"第一百零五章风雪山神庙", u"第一百零五章风雪山神庙"},
        {u"第三卷   江湖", u"第三卷 江湖"},
        {u"卷三", u"卷三"},
        {u"卷一 初入江湖", u"卷一 初入江湖"},
        {u"序章", u"序章"},
        {u"楔子", u"楔子"},
        {u"尾声", u"尾声"},
        {u"后记", u"后记"},
        {u"序章 一个开始", u"序章 一个开始"},
        {u"番外一 小师妹", u"番外一 小师妹"},
        {u"\u3000\u3000第二节\u3000夜色", u"第二节 夜色"},
    };
    for (const auto &h : headings)
        EXPECT_EQ(chapterHeading(u(h.line)), u(h.title)) << QString::fromUtf16(h.line).toStdString();

    // Near misses that begin like headings. Since a heading may lack a separator, 第一章的内容很长 and
    // 第三节课上老师讲了故事 can't be turned down for that alone. The long 第一章 line has both a number and a
    // space and must still fail.
    const char16_t *sentences[] = {
        u"第一次见到他的时候，我还很小。",
        u"第二天早上，他又出门了",
        u"第一章的内容很长",
        u"第三节课上老师讲了故事",
        u"第一部分",
        u"第",
        u"第几章",
        u"他读完了第一章。",
        u"后记里说得很清楚",
        u"前言不搭后语",
        u"尾声渐渐消失了，人们都散了。",
        u"卷起袖子干活",
        u"第一章 他说：这是一个非常非常长的标题，已经像一句话了，不会是标题。",
        u"",
    };
    for (const char16_t *s : sentences)
        EXPECT_FALSE(chapterHeading(u(s))) << QString::fromUtf16(s).toStdString();
}

TEST(BookText, ATextIsCutAtItsHeadings)
{
    // Two body lines, 第一次出门 and 第二天回家, also start with 第 and a numeral but must not cut the text.
    // The four parts are the front matter, two numbered chapters and 尾声.
    const QString text = u(u"我的小说\n作者：某人\n\n第一章 风起\n第一次出门。\n第二天回家。\n第二章\n他说好。\n尾声\n完了。");
    const QList<TextChapter> chapters = splitChapters(text);
    ASSERT_EQ(chapters.size(), 4);
    EXPECT_EQ(chapters[0].title, QString());
    EXPECT_EQ(chapters[0].text, u(u"我的小说\n作者：某人\n\n"));
    EXPECT_EQ(chapters[1].title, u(u"第一章 风起"));
    // A chapter's text keeps its own heading line and its last line break.
    EXPECT_EQ(chapters[1].text, u(u"第一章 风起\n第一次出门。\n第二天回家。\n"));
    EXPECT_EQ(chapters[2].text, u(u"第二章\n他说好。\n"));
    EXPECT_EQ(chapters[3].text, u(u"尾声\n完了。"));
    QString joined;
    for (const TextChapter &c : chapters)
        joined += c.text;
    // The cut loses nothing: a character dropped or doubled at a border would show up here.
    EXPECT_EQ(joined, text);

    // A blank front is no chapter; a text without headings is one.
    EXPECT_EQ(splitChapters(u(u"\n  \n第一章\n甲。")).size(), 1);
    const QList<TextChapter> one = splitChapters(u(u"只是一段话。\n第一次出门。"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].title, QString());
}

TEST(BookText, FilesSortAsAPersonSortsThem)
{
    QStringList names{u(u"第10章.txt"), u(u"第2章.txt"), u(u"第1章.txt"), u(u"第十章.txt"), u(u"第二章.txt"),
                      QStringLiteral("b.txt"), QStringLiteral("A.txt"), QStringLiteral("chapter 9.txt"),
                      QStringLiteral("chapter 10.txt")};
    std::sort(names.begin(), names.end(), naturalLess);
    // Letters sort without regard to case, and numbers by value whether in digits or Chinese
    // numerals, so 第二章 falls between 第2章 and 第10章. Names of equal value still need a fixed order,
    // digits first here, because std::sort does not keep equal items in their input order.
    const QStringList expected{QStringLiteral("A.txt"), QStringLiteral("b.txt"), QStringLiteral("chapter 9.txt"),
                               QStringLiteral("chapter 10.txt"), u(u"第1章.txt"), u(u"第2章.txt"),
                               u(u"第二章.txt"), u(u"第10章.txt"), u(u"第十章.txt")};
    EXPECT_EQ(names, expected);
}

TEST(BookText, ChapterFileNamesAreSafeAndFit)
{
    EXPECT_EQ(chapterFileName(1, 3, u(u"第一章 标题"), QStringLiteral(".mp3")), u(u"001 第一章 标题.mp3"));
    // Characters that a file name can't hold turn into spaces, runs of spaces shrink to one, and
    // those at the end go.
    EXPECT_EQ(chapterFileName(12, 3, u(u"问题/答案: \"是\"? <否>|*\t"), QStringLiteral(".mp3")),
              u(u"012 问题 答案 是 否.mp3"));
    // A title of only dots and spaces leaves nothing, so the space after the number goes too.
    EXPECT_EQ(chapterFileName(7, 3, QStringLiteral(" ... "), QStringLiteral(".wav")), QStringLiteral("007.wav"));
    // The width of 3 is a minimum: a longer number is written in full.
    EXPECT_EQ(chapterFileName(1234, 3, QStringLiteral("x"), QStringLiteral(".mp3")), QStringLiteral("1234 x.mp3"));

    // Too long for the file system: cut at a character, never inside one (three UTF-8 bytes a
    // Chinese character, four an emoji, a letter with its combining accent kept together).
    const QString longTitle = u(u"很").repeated(100);
    const QString cut = chapterFileName(1, 3, longTitle, QStringLiteral(".mp3"));
    EXPECT_LE(cut.toUtf8().size(), kMaxFileNameBytes);
    // The lower bound guards against cutting too much: less than one three-byte character of room
    // may stay unused.
    EXPECT_GT(cut.toUtf8().size(), kMaxFileNameBytes - 3);
    EXPECT_TRUE(cut.endsWith(u(u"很.mp3")));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(70); // 280 bytes
    const QString cutEmoji = chapterFileName(1, 3, emoji, QStringLiteral(".mp3"));
    EXPECT_LE(cutEmoji.toUtf8().size(), kMaxFileNameBytes);
    EXPECT_FALSE(cutEmoji.contains(QChar(QChar::ReplacementCharacter)));
    // Half a surrogate pair can't be encoded in UTF-8, so it would come back as a replacement
    // character and the round trip would differ.
    EXPECT_EQ(QString::fromUtf8(cutEmoji.toUtf8()), cutEmoji) << "no half surrogate pair";
    const QString accented = QStringLiteral("e\u0301").repeated(90); // 3 bytes each
    // Each letter with its accent is two UTF-16 units and three bytes. Room for 10 or 11 bytes
    // holds three of them, 12 or 13 holds four. At 10, 11 and 13 a bare e would still fit after
    // them, which the odd length would reveal.
    for (int room = 10; room < 14; ++room) {
        const QString c = cutToBytes(accented, room);
        EXPECT_LE(c.toUtf8().size(), room);
        EXPECT_EQ(c.size() % 2, 0) << "an accent parted from its letter at " << room;
    }
}

TEST(BookText, CollidingNamesAreNumbered)
{
    // 83 × 3 bytes and four for the extension.
    const QString longName = u(u"长").repeated(83) + QStringLiteral(".mp3"); // 253 bytes
    const QStringList names{QStringLiteral("001 a.mp3"), QStringLiteral("001 A.mp3"), QStringLiteral("001 a.mp3"),
                            QStringLiteral("002 b.mp3"), longName, longName};
    const QStringList unique = uniqueFileNames(names);
    EXPECT_EQ(unique[0], QStringLiteral("001 a.mp3"));
    EXPECT_EQ(unique[1], QStringLiteral("001 A (2).mp3"));
    // Names are compared without case, so 001 A already clashes with 001 a though it keeps its own
    // spelling. The third can't take (2), as it would then clash with 001 A (2).
    EXPECT_EQ(unique[2], QStringLiteral("001 a (3).mp3"));
    EXPECT_EQ(unique[3], QStringLiteral("002 b.mp3"));
    EXPECT_EQ(unique[4], longName);
    EXPECT_TRUE(unique[5].endsWith(QStringLiteral(" (2).mp3")));
    // The suffix adds four bytes to 253, so the stem has to be shortened to make room for it.
    EXPECT_LE(unique[5].toUtf8().size(), kMaxFileNameBytes);
}
