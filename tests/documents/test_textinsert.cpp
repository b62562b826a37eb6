/*
 * Runs inserttime over a table of selections, checking both the new text and the caret.
 */
#include "documents/texttools/TextInsert.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(TextInsert, InsertsBeforeTheSelectionAndKeepsIt)
{
    struct Case {
        const char16_t *text;
        qsizetype start, length;
        const char16_t *expected;
        // Counted in UTF-16 units, just after the insertion: 2 + 6 = 8. Start 99 clamps to 3,
        // giving 9; start 2 inside 𠀋 moves back to 1, giving 7.
        qsizetype caret;
    } cases[] = {
        {u"今天是好天气", 2, 0, u"今天%Date%是好天气", 8},
        {u"今天是好天气", 2, 3, u"今天%Date%是好天气", 8}, // 是好天 stays, after the insertion
        {u"", 0, 0, u"%Date%", 6},
        {u"abc", 3, 0, u"abc%Date%", 9},
        {u"abc", 99, 0, u"abc%Date%", 9},
        {u"abc", -4, 2, u"%Date%abc", 6},
        {u"a𠀋b", 2, 0, u"a%Date%𠀋b", 7}, // never splits a surrogate pair
    };
    for (const Case &c : cases) {
        const TextInsertion r = inserttime(QString::fromUtf16(c.text), c.start, c.length, QStringLiteral("%Date%"));
        EXPECT_EQ(r.text, QString::fromUtf16(c.expected)) << c.start;
        EXPECT_EQ(r.caret, c.caret) << c.start;
    }
}
