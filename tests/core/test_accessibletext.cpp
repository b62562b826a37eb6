/*
 * Runs withoutMnemonic over a table of UTF-8 captions and compares the spoken text.
 */
#include "core/AccessibleText.h"

#include <gtest/gtest.h>

using velmora::withoutMnemonic;

TEST(AccessibleText, TheMnemonicMarkerGoesAndALiteralAmpersandStays)
{
    // In "&&&x" the first two ampersands give one and the third, a lone marker, goes.
    const std::pair<const char *, const char *> cases[] = {
        {"&I.插       入", "I.插       入"},
        {"显示Velmora (&S)", "显示Velmora (S)"},
        {"A && B", "A & B"},
        {"&&&x", "&x"},
        {"trailing &", "trailing "},
        {"", ""},
        {"保存", "保存"},
    };
    for (const auto &[caption, spoken] : cases)
        EXPECT_EQ(withoutMnemonic(QString::fromUtf8(caption)), QString::fromUtf8(spoken)) << caption;
}
