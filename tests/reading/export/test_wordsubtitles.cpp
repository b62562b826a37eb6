// Word times of spoken lines: each word with its line, the prefix left out, pieces of one word
// one word, and the enhanced LRC and the marks made from them.
#include "reading/export/Subtitles.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
QString u(const char16_t *s) { return QString::fromUtf16(s); }
}

TEST(WordSubtitles, WordsGoWithTheirLinesAndBecomeAnEnhancedLrc)
{
    const QString prefix = QStringLiteral("<LANG LANGID=\"804\">");
    const qsizetype p = prefix.size();
    const QStringList lines = {u(u"你好，世界。"), u(u"\n"), u(u"Hello world!")};
    // At 1000 samples a second: the blank line starts where the next one does.
    const QList<qint64> starts = {0, 3000, 3000};
    const QList<SubtitleWord> words = {
        {0, 0, 5},              // in the prefix alone: no word of the line
        {0, p + 0, p + 1},      // 你
        {400, p + 1, p + 2},    // 好: the same word as 你 (你好), one word
        {1000, p + 3, p + 4},   // 世
        {1500, p + 4, p + 5},   // 界
        {3000, p + 0, p + 5},   // Hello
        {3600, p + 6, p + 11},  // world
    };
    const QList<TimedWord> timed = timedWords(lines, p, starts, words, 5000, 1000);
    ASSERT_EQ(timed.size(), 4);
    EXPECT_EQ(timed[0], (TimedWord{0, 1000, 0, u(u"你好"), u(u"，")}));
    EXPECT_EQ(timed[1], (TimedWord{1000, 3000, 0, u(u"世界"), u(u"。")}));
    EXPECT_EQ(timed[2], (TimedWord{3000, 3600, 2, QStringLiteral("Hello"), QStringLiteral(" ")}));
    EXPECT_EQ(timed[3], (TimedWord{3600, 5000, 2, QStringLiteral("world"), QStringLiteral("!")}));

    const QList<SubtitleLine> cues = subtitleLines(lines, starts, 5000, 1000);
    EXPECT_EQ(wordLrcText(cues, timed), u(u"[00:00.00]<00:00.00>你好，<00:01.00>世界。\n"
                                          u"[00:03.00]<00:03.00>Hello <00:03.60>world!\n"));
    EXPECT_EQ(wordMarksText(timed), u(u"0\t1000\t你好\n1000\t3000\t世界\n3000\t3600\tHello\n3600\t5000\tworld\n"));
    // Without words an entry stays as the sentence LRC has it.
    EXPECT_EQ(wordLrcText(cues, {}), lrcText(cues));
}
