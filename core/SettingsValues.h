#pragma once
// Text forms of the values that "setinfo.ini" stores beyond plain numbers and strings: colours
// and font styles. Colours stay 32-bit numbers (0x00BBGGRR, low byte red) so that logic code
// needs no GUI library; windows turn them into QColor with the r/g/b helpers.

#include <QFlags>
#include <QString>
#include <QStringView>

#include <optional>

namespace velmora {

namespace Colors {
inline constexpr quint32 clBlack = 0x00000000;
inline constexpr quint32 clMaroon = 0x00000080;
inline constexpr quint32 clGreen = 0x00008000;
inline constexpr quint32 clOlive = 0x00008080;
inline constexpr quint32 clNavy = 0x00800000;
inline constexpr quint32 clPurple = 0x00800080;
inline constexpr quint32 clTeal = 0x00808000;
inline constexpr quint32 clGray = 0x00808080;
inline constexpr quint32 clSilver = 0x00C0C0C0;
inline constexpr quint32 clRed = 0x000000FF;
inline constexpr quint32 clLime = 0x0000FF00;
inline constexpr quint32 clYellow = 0x0000FFFF;
inline constexpr quint32 clBlue = 0x00FF0000;
inline constexpr quint32 clFuchsia = 0x00FF00FF;
inline constexpr quint32 clAqua = 0x00FFFF00;
inline constexpr quint32 clWhite = 0x00FFFFFF;
inline constexpr quint32 clMoneyGreen = 0x00C0DCC0;
inline constexpr quint32 clSkyBlue = 0x00F0CAA6;
inline constexpr quint32 clCream = 0x00F0FBFF;
inline constexpr quint32 clMedGray = 0x00A4A0A0;

// System display colours: 0xFF000000 plus the system colour index.
inline constexpr quint32 SystemBase = 0xFF000000;
inline constexpr quint32 clWindow = SystemBase + 5;
inline constexpr quint32 clWindowText = SystemBase + 8;
inline constexpr quint32 clBtnFace = SystemBase + 15;
} // namespace Colors

// A colour name (any letter case), a decimal number or "$"/"0x" hexadecimal; nullopt otherwise.
std::optional<quint32> colorFromText(QStringView text);
// The colour's name when it has one, otherwise "$" and eight upper-case hexadecimal digits.
QString colorToText(quint32 color);

// True for the hand-edited system colour names (the high bit set, as the toolkit reads them).
constexpr bool isSystemColor(quint32 color) { return (color & 0x80000000u) != 0; }
constexpr int systemColorIndex(quint32 color) { return int(color & 0xFFu); }

// The colour to draw: system colours become the colours of the classic light desktop scheme
// (window white, window text black, button face light grey, highlight blue, ...), the same on
// every desktop so that a hand-edited file looks as it did where it was written. An unknown index
// draws black. Other values keep their red, green and blue bytes.
quint32 resolveColor(quint32 color);

constexpr quint32 colorFromRgb(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}
inline int colorRed(quint32 color) { return int(resolveColor(color) & 0xFF); }
inline int colorGreen(quint32 color) { return int((resolveColor(color) >> 8) & 0xFF); }
inline int colorBlue(quint32 color) { return int((resolveColor(color) >> 16) & 0xFF); }

enum class FontStyle : int {
    Bold = 1,
    Italic = 2,
    Underline = 4,
    StrikeOut = 8,
};
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

// "[fsBold,fsUnderline]"; "[]" when no style is set.
QString fontStyleToText(FontStyles styles);
// A style is set when its name occurs anywhere in the text (letter case as written).
FontStyles fontStyleFromText(QStringView text);

} // namespace velmora
