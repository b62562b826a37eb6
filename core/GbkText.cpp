#include "core/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <atomic>

namespace velmora::GbkText {

namespace {

// Bytes of each BMP code point in GB18030 (2 for the GBK repertoire, 4 for the rest), learnt one
// character at a time as texts bring them: a table of the whole plane made up front costs more
// than a start-up can spare, and most texts use a few thousand characters. 0: not yet known.
std::array<std::atomic<unsigned char>, 65536> learnt;

int encodedWidth(char16_t c)
{
    if (QChar::isSurrogate(c))
        return 4; // half a pair, or a lone half as if it were one
    // The unified ideographs up to U+9FA5 are all in GBK: the common case, and the voice list's
    // labels at start, measured without opening the converter.
    if (c >= 0x4E00 && c <= 0x9FA5)
        return 2;
    unsigned char width = learnt[c].load(std::memory_order_relaxed);
    if (width == 0) {
        // Each character is whole, so the encoder keeps no state from one to the next.
        thread_local QStringEncoder enc("GB18030");
        const QChar ch(c);
        const QByteArray bytes = enc.encode(QStringView(&ch, 1));
        width = bytes.size() == 2 ? 2 : 4;
        learnt[c].store(width, std::memory_order_relaxed);
    }
    return width;
}

} // namespace

int bytesOfUnit(QStringView text, qsizetype index)
{
    const char16_t c = text.at(index).unicode();
    if (c == u'\n')
        return 2;
    if (c < 0x80)
        return 1;
    if (QChar::isLowSurrogate(c) && index > 0 && QChar::isHighSurrogate(text.at(index - 1).unicode()))
        return 0;
    if (QChar::isHighSurrogate(c))
        return 4;
    return encodedWidth(c);
}

qint64 bytesOf(QStringView text)
{
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        n += bytesOfUnit(text, i);
    return n;
}

qsizetype unitsWithinBytes(QStringView text, qint64 maxBytes)
{
    qint64 used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype step = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            step = 2;
        const int w = bytesOfUnit(text, i);
        if (used + w > maxBytes)
            break;
        used += w;
        i += step;
    }
    return i;
}

qsizetype indexOfByte(QStringView text, qint64 bytes)
{
    // The characters that end at or before the byte are exactly those that fit into it.
    return unitsWithinBytes(text, bytes);
}

namespace {

// GB18030 keeps the bytes 0x00-0x7F for ASCII: a text of those alone needs no converter (the
// settings file's names are all such, and opening a converter costs the start).
bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool isAscii(const QByteArray &bytes)
{
    for (char b : bytes) {
        if (static_cast<unsigned char>(b) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QByteArray encode(QStringView text)
{
    QString crlf = text.toString();
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    if (isAscii(crlf))
        return crlf.toLatin1();
    QStringEncoder enc("GB18030");
    return enc.encode(crlf);
}

QString decode(const QByteArray &bytes)
{
    QString s;
    if (isAscii(bytes)) {
        s = QString::fromLatin1(bytes);
    } else {
        QStringDecoder dec("GB18030");
        s = dec.decode(bytes);
    }
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

} // namespace velmora::GbkText
