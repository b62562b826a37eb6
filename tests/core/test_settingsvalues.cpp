/*
 * Pins down the text forms in which colours and font styles are stored. A colour is a 32-bit
 * number with red in the lowest byte; a system colour instead has FF in the top byte and an index
 * in the lowest, and resolveColor turns it into a real one. Colour text is read without regard to
 * case, style names exactly as written. Writing prefers a name and falls back to eight hex digits
 * after a dollar sign.
 */
#include "core/SettingsValues.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(SettingsValues, NamedColoursBothWays)
{
    // Values read as blue, green, red from high to low, so clRed is 0x000000FF and clBlue
    // 0x00FF0000.
    const struct {
        const char *name;
        quint32 value;
    } named[] = {
        {"clBlack", 0x00000000}, {"clMaroon", 0x00000080}, {"clGreen", 0x00008000},
        {"clOlive", 0x00008080}, {"clNavy", 0x00800000},   {"clPurple", 0x00800080},
        {"clTeal", 0x00808000},  {"clGray", 0x00808080},   {"clSilver", 0x00C0C0C0},
        {"clMedGray", 0x00A4A0A0}, {"clRed", 0x000000FF},  {"clLime", 0x0000FF00},
        {"clYellow", 0x0000FFFF}, {"clBlue", 0x00FF0000},  {"clFuchsia", 0x00FF00FF},
        {"clAqua", 0x00FFFF00},  {"clWhite", 0x00FFFFFF},  {"clMoneyGreen", 0x00C0DCC0},
        {"clSkyBlue", 0x00F0CAA6}, {"clCream", 0x00F0FBFF},
    };
    for (const auto &c : named) {
        EXPECT_EQ(colorToText(c.value), QLatin1String(c.name));
        EXPECT_EQ(colorFromText(QString::fromLatin1(c.name)), c.value) << c.name;
        EXPECT_EQ(colorFromText(QString::fromLatin1(c.name).toUpper()), c.value) << c.name;
    }
}

TEST(SettingsValues, ColoursWithoutANameAreDollarHex)
{
    // Red 255 is FF in the low byte and green 165 is A5 in the next, which gives 0x0000A5FF.
    const quint32 orange = colorFromRgb(255, 165, 0);
    EXPECT_EQ(orange, 0x0000A5FFu);
    EXPECT_EQ(colorToText(orange), QStringLiteral("$0000A5FF"));
    EXPECT_EQ(colorToText(0x00ABCDEF), QStringLiteral("$00ABCDEF"));
    EXPECT_EQ(colorRed(orange), 255);
    EXPECT_EQ(colorGreen(orange), 165);
    EXPECT_EQ(colorBlue(orange), 0);

    // Numbers follow the integer rule of the settings file: 42495 is 165 * 256 + 255, the same
    // orange, and -1 wraps to all bits set. A name needs its prefix, so "teal" is refused.
    const struct {
        const char *text;
        std::optional<quint32> value;
    } reads[] = {
        {"$0000A5FF", 0x0000A5FF}, {"$0000a5ff", 0x0000A5FF}, {"42495", 0x0000A5FF},
        {"0x0000A5FF", 0x0000A5FF}, {" clTeal ", 0x00808000}, {"-1", 0xFFFFFFFF},
        {"", std::nullopt}, {"teal", std::nullopt}, {"clTeall", std::nullopt}, {"$GG", std::nullopt},
    };
    for (const auto &r : reads)
        EXPECT_EQ(colorFromText(QString::fromLatin1(r.text)), r.value) << r.text;
}

TEST(SettingsValues, SystemColourNamesResolveToTheClassicScheme)
{
    EXPECT_EQ(colorFromText(QStringLiteral("clBtnFace")), 0xFF00000Fu);
    EXPECT_EQ(colorFromText(QStringLiteral("clWindow")), 0xFF000005u);
    EXPECT_EQ(colorFromText(QStringLiteral("clWindowText")), 0xFF000008u);
    EXPECT_EQ(colorFromText(QStringLiteral("clMenuBar")), 0xFF00001Eu);
    EXPECT_EQ(colorToText(Colors::clBtnFace), QStringLiteral("clBtnFace"));
    // Hex 63 is index 99, which has no name. It is written as a number, and resolveColor below
    // gives black for it.
    EXPECT_EQ(colorToText(0xFF000063u), QStringLiteral("$FF000063")); // no such index

    EXPECT_TRUE(isSystemColor(Colors::clWindow));
    EXPECT_FALSE(isSystemColor(Colors::clWhite));
    EXPECT_EQ(resolveColor(Colors::clWindow), Colors::clWhite);
    EXPECT_EQ(resolveColor(Colors::clWindowText), Colors::clBlack);
    EXPECT_EQ(resolveColor(Colors::clBtnFace), colorFromRgb(240, 240, 240));
    EXPECT_EQ(resolveColor(0xFF000063u), Colors::clBlack);
    EXPECT_EQ(resolveColor(Colors::clTeal), Colors::clTeal);
    // The parts are taken after resolving: the low byte of clBtnFace itself is 0F, 15, but the
    // grey it stands for has 240.
    EXPECT_EQ(colorRed(Colors::clBtnFace), 240);
}

TEST(SettingsValues, FontStyleText)
{
    // Reading looks for the four names wherever they occur, without needing brackets or commas;
    // text with none of them gives an empty set, not an error.
    const struct {
        const char *text;
        FontStyles styles;
    } reads[] = {
        {"[]", {}},
        {"[fsBold,fsUnderline]", FontStyle::Bold | FontStyle::Underline},
        {"[fsItalic]", FontStyle::Italic},
        {"[fsBold,fsItalic,fsUnderline,fsStrikeOut]",
         FontStyle::Bold | FontStyle::Italic | FontStyle::Underline | FontStyle::StrikeOut},
        {"fsStrikeOut anywhere fsItalic", FontStyle::StrikeOut | FontStyle::Italic},
        {"[fsbold]", {}}, // names as written
        {"", {}},
    };
    for (const auto &r : reads)
        EXPECT_EQ(fontStyleFromText(QString::fromLatin1(r.text)), r.styles) << r.text;

    EXPECT_EQ(fontStyleToText({}), QStringLiteral("[]"));
    EXPECT_EQ(fontStyleToText(FontStyle::Underline | FontStyle::Bold), QStringLiteral("[fsBold,fsUnderline]"));
    // Names come out in a fixed order however the flags were combined, so equal styles give equal
    // text.
    EXPECT_EQ(fontStyleToText(FontStyle::StrikeOut | FontStyle::Italic | FontStyle::Bold | FontStyle::Underline),
              QStringLiteral("[fsBold,fsItalic,fsUnderline,fsStrikeOut]"));
}
