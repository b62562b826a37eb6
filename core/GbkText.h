#pragma once
// Byte measures of texts in the program's 8-bit encoding (GBK, extended to all of Unicode by
// GB18030). Every position the program shows, stores or cuts by counts these bytes, with a line
// break counted as the two bytes CR LF.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace velmora::GbkText {

// Bytes that one character takes: 1 for ASCII, 2 for '\n' (CR LF) and for GBK characters,
// 4 for the rest of Unicode (surrogate pairs count 4 for the pair, 0 for the low half).
int bytesOfUnit(QStringView text, qsizetype index);

// Bytes of a whole text.
qint64 bytesOf(QStringView text);

// Number of UTF-16 units at the start of text that fit into maxBytes bytes without splitting a
// character.
qsizetype unitsWithinBytes(QStringView text, qint64 maxBytes);

// The UTF-16 index at which byte offset `bytes` falls (a byte offset inside a character maps to
// that character's start).
qsizetype indexOfByte(QStringView text, qint64 bytes);

// Conversion to and from the file encoding (GB18030); line breaks become CR LF on encoding and
// CR LF / CR become '\n' on decoding.
QByteArray encode(QStringView text);
QString decode(const QByteArray &bytes);

// True when the text is empty or holds only blanks and control characters (space, CR, LF, tab...).
bool isBlank(QStringView text);

} // namespace velmora::GbkText
