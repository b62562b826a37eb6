#pragma once
// Conversions the reading commands apply before a text goes to the Cantonese voice: simplified to
// traditional characters, and 8-bit text to a wide string.

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmora {

// The mapping flag that asks for traditional characters (the value callers have always passed).
inline constexpr quint32 LCMAP_TRADITIONAL_CHINESE = 0x04000000; // 67108864

// With LCMAP_TRADITIONAL_CHINESE among flags, every simplified Han character that has a
// traditional form becomes that form (OpenCC, "s2t.json"); Latin letters, digits, punctuation and
// characters without a traditional form stay as they are. The result always has the same length as
// the text, character for character, because callers keep positions into the original: where
// OpenCC's phrase step would change the length of a run of Han characters, that run is converted one
// character at a time instead, and a character whose form would change the length stays as it is.
// Without the flag, or when OpenCC's data cannot be loaded, the text is returned unchanged.
// Safe to call from several threads at once.
QString GB_CHT_CHS(const QString &text, quint32 flags);

// The length-keeping walk behind GB_CHT_CHS, with the converter of one piece of text passed in:
// each run of Han characters goes to convert whole; a run whose result differs in length goes again
// one character at a time, and a character whose result differs in length is kept.
QString convertHanKeepingLength(const QString &text, const std::function<QString(const QString &)> &convert);

// The text decoded from code page codePage up to its first zero byte. 936 (and 54936) decode as
// GB18030, 65001 as UTF-8; line breaks are kept as they are. Other code pages give an empty string.
QString MultiByteToUniCode(const QByteArray &text, int codePage);

} // namespace velmora
