/*
 * Converts colours and font styles between settings text and numbers, and turns system colours
 * into ones that can be drawn. Reading and writing search the same constant tables, so a colour
 * written by colorToText comes back from colorFromText as the same number, by name or as
 * hexadecimal. Nothing here keeps state or fails with an exception: unknown colour text gives
 * nullopt, and unknown style names are ignored.
 */
#include "core/SettingsValues.h"

#include "core/IniFile.h"

#include <array>

namespace velmora {

namespace {

struct NamedColor {
    const char *name;
    quint32 value;
};

constexpr std::array<NamedColor, 20> kNamedColors{{
    {"clBlack", Colors::clBlack},
    {"clMaroon", Colors::clMaroon},
    {"clGreen", Colors::clGreen},
    {"clOlive", Colors::clOlive},
    {"clNavy", Colors::clNavy},
    {"clPurple", Colors::clPurple},
    {"clTeal", Colors::clTeal},
    {"clGray", Colors::clGray},
    {"clSilver", Colors::clSilver},
    {"clRed", Colors::clRed},
    {"clLime", Colors::clLime},
    {"clYellow", Colors::clYellow},
    {"clBlue", Colors::clBlue},
    {"clFuchsia", Colors::clFuchsia},
    {"clAqua", Colors::clAqua},
    {"clWhite", Colors::clWhite},
    {"clMoneyGreen", Colors::clMoneyGreen},
    {"clSkyBlue", Colors::clSkyBlue},
    {"clCream", Colors::clCream},
    {"clMedGray", Colors::clMedGray},
}};

// An entry's position in the table is its index, so inserting or removing one in the middle
// changes the number behind every later name. clBtnFace, for example, must stay at 15 to agree
// with Colors::clBtnFace.
struct SystemColor {
    const char *name; // nullptr: the index has no colour
    quint32 rgb;      // 0x00BBGGRR of the classic light scheme
};

// Indexed by the system colour index.
constexpr std::array<SystemColor, 31> kSystemColors{{
    {"clScrollBar", colorFromRgb(200, 200, 200)},
    {"clBackground", colorFromRgb(0, 0, 0)},
    {"clActiveCaption", colorFromRgb(153, 180, 209)},
    {"clInactiveCaption", colorFromRgb(191, 205, 219)},
    {"clMenu", colorFromRgb(240, 240, 240)},
    {"clWindow", colorFromRgb(255, 255, 255)},
    {"clWindowFrame", colorFromRgb(100, 100, 100)},
    {"clMenuText", colorFromRgb(0, 0, 0)},
    {"clWindowText", colorFromRgb(0, 0, 0)},
    {"clCaptionText", colorFromRgb(0, 0, 0)},
    {"clActiveBorder", colorFromRgb(180, 180, 180)},
    {"clInactiveBorder", colorFromRgb(244, 247, 252)},
    {"clAppWorkSpace", colorFromRgb(171, 171, 171)},
    {"clHighlight", colorFromRgb(51, 153, 255)},
    {"clHighlightText", colorFromRgb(255, 255, 255)},
    {"clBtnFace", colorFromRgb(240, 240, 240)},
    {"clBtnShadow", colorFromRgb(160, 160, 160)},
    {"clGrayText", colorFromRgb(109, 109, 109)},
    {"clBtnText", colorFromRgb(0, 0, 0)},
    {"clInactiveCaptionText", colorFromRgb(67, 78, 84)},
    {"clBtnHighlight", colorFromRgb(255, 255, 255)},
    {"cl3DDkShadow", colorFromRgb(105, 105, 105)},
    {"cl3DLight", colorFromRgb(227, 227, 227)},
    {"clInfoText", colorFromRgb(0, 0, 0)},
    {"clInfoBk", colorFromRgb(255, 255, 225)},
    {nullptr, 0},
    {"clHotLight", colorFromRgb(0, 102, 204)},
    {"clGradientActiveCaption", colorFromRgb(185, 209, 234)},
    {"clGradientInactiveCaption", colorFromRgb(215, 228, 242)},
    {"clMenuHighlight", colorFromRgb(51, 153, 255)},
    {"clMenuBar", colorFromRgb(240, 240, 240)},
}};

// The table's order is the order in which fontStyleToText lists the names. Reading looks for a
// name anywhere in the text, so no name may be part of another.
struct StyleName {
    FontStyle style;
    const char *name;
};

constexpr std::array<StyleName, 4> kStyleNames{{
    {FontStyle::Bold, "fsBold"},
    {FontStyle::Italic, "fsItalic"},
    {FontStyle::Underline, "fsUnderline"},
    {FontStyle::StrikeOut, "fsStrikeOut"},
}};

} // namespace

std::optional<quint32> colorFromText(QStringView text)
{
    const QStringView t = text.trimmed();
    for (const auto &c : kNamedColors) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    }
    for (std::size_t i = 0; i < kSystemColors.size(); ++i) {
        // The entry at index 25 has no name, and the null test keeps it out of the comparison;
        // that colour can only be given as a number, $FF000019.
        if (kSystemColors[i].name && t.compare(QLatin1String(kSystemColors[i].name), Qt::CaseInsensitive) == 0)
            return Colors::SystemBase + quint32(i);
    }
    // Values with the high bit set arrive as negative ints, and the cast restores their bits:
    // $FF000005 is parsed as -16777211 and becomes 0xFF000005 again, the same value as clWindow.
    if (const auto number = IniFile::parseInteger(t))
        return static_cast<quint32>(*number);
    return std::nullopt;
}

QString colorToText(quint32 color)
{
    for (const auto &c : kNamedColors) {
        if (c.value == color)
            return QLatin1String(c.name);
    }
    // The upper three bytes must match exactly, which leaves an index of 0 to 255; the second test
    // then keeps it inside the table. 0xFF00000F gives index 15 and clBtnFace, while 0xFF000100
    // falls through to hexadecimal.
    if ((color & 0xFFFFFF00u) == Colors::SystemBase && color - Colors::SystemBase < kSystemColors.size()) {
        if (const char *name = kSystemColors[color - Colors::SystemBase].name)
            return QLatin1String(name);
    }
    return QLatin1Char('$') + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

quint32 resolveColor(quint32 color)
{
    // Only the high bit decides here, a wider test than in colorToText: 0x80000005 is written as a
    // number but drawn as the window colour.
    if (!isSystemColor(color))
        return color & 0x00FFFFFFu;
    const int index = systemColorIndex(color);
    // The low byte can reach 255, far past the last entry, so the bound is tested before the name.
    if (index < int(kSystemColors.size()) && kSystemColors[index].name)
        return kSystemColors[index].rgb;
    return Colors::clBlack;
}

QString fontStyleToText(FontStyles styles)
{
    QString text = QStringLiteral("[");
    for (const auto &s : kStyleNames) {
        if (!styles.testFlag(s.style))
            continue;
        // Text longer than the opening bracket already holds a name, so a comma goes in front of
        // the next one.
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += QLatin1String(s.name);
    }
    return text + QLatin1Char(']');
}

FontStyles fontStyleFromText(QStringView text)
{
    FontStyles styles;
    for (const auto &s : kStyleNames) {
        if (text.contains(QLatin1String(s.name)))
            styles |= s.style;
    }
    return styles;
}

} // namespace velmora
