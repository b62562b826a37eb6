/*
 * Checks how a text is cut up for reading. A window of at most 500 GBK bytes is taken from a
 * position given in UTF-16 units, and the window is then cut after the first symbol whose pause is
 * switched on. The pause table, built from a list of records, decides which characters end a chunk
 * and how long the silence after them lasts. Sizes are compared in bytes as well as in text,
 * because the two differ for nearly every character used here.
 */
#include "core/GbkText.h"
#include "reading/engine/ChunkCut.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Each record holds a name, the symbol text, the delay and whether the pause is on. The set covers
// the awkward cases: blanks around a symbol, a pause that is off, a delay of 0, and a record with
// two characters, one of which an earlier record already holds.
PauseTable commaAndStop()
{
    return PauseTable::fromRecords({{QStringLiteral("逗号"), QStringLiteral("，"), 300, true},
                                    {QStringLiteral("句号"), QStringLiteral(" 。 "), 800, true},
                                    {QStringLiteral("叹号"), QStringLiteral("！"), 500, false},
                                    {QStringLiteral("顿号"), QStringLiteral("、"), 0, true},
                                    {QStringLiteral("混合"), QStringLiteral("；，"), 100, true}});
}

} // namespace

TEST(PauseTable, OnlySymbolsWithPauseOnTakePartAndTheFirstRecordWins)
{
    const PauseTable table = commaAndStop();
    EXPECT_EQ(table.pauseOf(U'，'), 300) << "the first record holding the character wins";
    EXPECT_EQ(table.pauseOf(U'；'), 100);
    EXPECT_EQ(table.pauseOf(U'。'), 800) << "the symbol text is trimmed";
    EXPECT_EQ(table.pauseOf(U'、'), 0) << "a pause symbol with no delay still ends chunks";
    EXPECT_FALSE(table.pauseOf(U'！')) << "pause off";
    EXPECT_FALSE(table.pauseOf(U' '));
    // The list keeps each switched-on record's trimmed text whole and in record order, so "；，"
    // stays one entry although its comma takes its delay from the first record.
    EXPECT_EQ(table.symbols(), (QStringList{QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("、"),
                                            QStringLiteral("；，")}));
    EXPECT_TRUE(PauseTable::fromRecords({}).isEmpty());
}

TEST(ChunkCut, CutsAtTheFirstPauseSymbol)
{
    const PauseTable table = commaAndStop();
    struct Case {
        QString window;
        QString chunk;
        // GBK bytes, not characters: "你好，" is three double-byte characters and gives 6, while "😀，"
        // gives 4 + 2 = 6.
        qint64 bytes;
        int pause;
        // Tells a cut at a symbol with delay 0 from a window that ran out, since both report a
        // pause of 0.
        bool atSymbol;
    } cases[] = {
        {QStringLiteral("你好，世界。"), QStringLiteral("你好，"), 6, 300, true},
        {QStringLiteral("世界。"), QStringLiteral("世界。"), 6, 800, true},
        {QStringLiteral("再见！明天见"), QStringLiteral("再见！明天见"), 12, 0, false}, // pause off
        {QStringLiteral("甲、乙"), QStringLiteral("甲、"), 4, 0, true},
        {QStringLiteral("，后"), QStringLiteral("，"), 2, 300, true},
        {QStringLiteral("ab\ncd。"), QStringLiteral("ab\ncd。"), 8, 800, true}, // a line break is CR LF
        {QStringLiteral("😀，x"), QStringLiteral("😀，"), 6, 300, true},
    };
    for (const Case &c : cases) {
        const Chunk chunk = cutChunk(c.window, table);
        EXPECT_EQ(chunk.text, c.chunk) << qPrintable(c.window);
        EXPECT_EQ(chunk.bytes, c.bytes) << qPrintable(c.window);
        EXPECT_EQ(chunk.pauseAfterChunk, c.pause) << qPrintable(c.window);
        EXPECT_EQ(chunk.endsAtSymbol, c.atSymbol) << qPrintable(c.window);
    }
    const Chunk whole = cutChunk(u"你好，世界。", PauseTable());
    EXPECT_EQ(whole.text, QStringLiteral("你好，世界。")) << "no pause symbols: the whole window";
    EXPECT_EQ(whole.pauseAfterChunk, 0);
}

// A symbol with a digit on both sides is passed over and the search goes on: "共1,234元。好" is cut at
// the full stop with 800, not at the comma with 300.
TEST(ChunkCut, ASeparatorInsideANumberIsNoClauseEnd)
{
    const PauseTable table = PauseTable::fromRecords({{QStringLiteral("英文逗号"), QStringLiteral(","), 300, true},
                                                      {QStringLiteral("冒号"), QStringLiteral("："), 400, true},
                                                      {QStringLiteral("句号"), QStringLiteral("。"), 800, true}});
    struct Case {
        QString window;
        QString chunk;
        int pause;
    } cases[] = {
        {QStringLiteral("共1,234元。好"), QStringLiteral("共1,234元。"), 800},
        {QStringLiteral("共１,２元。"), QStringLiteral("共１,２元。"), 800}, // full-width digits
        {QStringLiteral("10：30开始。"), QStringLiteral("10：30开始。"), 800},
        {QStringLiteral("共12,好"), QStringLiteral("共12,"), 300},     // at the number's edge it still cuts
        {QStringLiteral("时间：10点"), QStringLiteral("时间："), 400},
        {QStringLiteral("1,"), QStringLiteral("1,"), 300},             // nothing after it in the window
    };
    for (const Case &c : cases) {
        const Chunk chunk = cutChunk(c.window, table);
        EXPECT_EQ(chunk.text, c.chunk) << qPrintable(c.window);
        EXPECT_EQ(chunk.pauseAfterChunk, c.pause) << qPrintable(c.window);
    }
}

// A character that would pass byte 500 is left for the next window. One "a" and 249 double-byte
// characters make 499 bytes in 250 units; the next would make 501, so the following window starts
// at unit 250 and holds the remaining 51.
TEST(ChunkCut, WindowHoldsAtMost500BytesAndNeverSplitsACharacter)
{
    struct Case {
        const char *what;
        QString text;
        qsizetype from;
        qsizetype units;
        qint64 bytes;
    } cases[] = {
        {"ASCII beyond a window", QString(600, u'a'), 0, 500, 500},
        {"a character across the 500th byte", QStringLiteral("a") + QString(300, u'中'), 0, 250, 499},
        {"the next window starts at that character", QStringLiteral("a") + QString(300, u'中'), 250, 51, 102},
        {"a four-byte character across the end", QString(498, u'a') + QString::fromUtf8("😀"), 0, 498, 498},
        {"line breaks count two bytes", QString(300, u'\n'), 0, 250, 500},
        {"shorter than a window", QStringLiteral("你好"), 0, 2, 4},
        {"at the end", QStringLiteral("你好"), 2, 0, 0},
        {"beyond the end", QStringLiteral("你好"), 7, 0, 0},
    };
    for (const Case &c : cases) {
        const QStringView window = readWindowOf(c.text, c.from);
        EXPECT_EQ(window.size(), c.units) << c.what;
        EXPECT_EQ(GbkText::bytesOf(window), c.bytes) << c.what;
    }
}
