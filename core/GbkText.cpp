#include "core/GbkText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <bitset>
#include <mutex>

namespace velmora::GbkText {

namespace {

// One bit per BMP code point: set when GB18030 encodes it in two bytes (the GBK repertoire).
const std::bitset<65536> &twoByteTable()
{
    static std::bitset<65536> table;
    static std::once_flag once;
    std::call_once(once, [] {
        // One conversion of the whole plane instead of one per character: the table is first
        // needed while the main window is being built. GB18030 tells its sequences apart by
        // their second byte (0x30..0x39 only in four-byte ones), so the output splits back into
        // one sequence per character.
        QString plane;
        plane.reserve(0x10000 - 0x80 - 0x800);
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            if (c < 0xD800 || c >= 0xE000)
                plane.append(QChar(static_cast<char16_t>(c)));
        }
        QStringEncoder enc("GB18030");
        const QByteArray bytes = enc.encode(plane);
        qsizetype at = 0;
        for (const QChar ch : std::as_const(plane)) {
            if (at >= bytes.size())
                break;
            const auto lead = static_cast<unsigned char>(bytes.at(at));
            qsizetype length = 1;
            if (lead >= 0x81 && lead <= 0xFE && at + 1 < bytes.size()) {
                const auto second = static_cast<unsigned char>(bytes.at(at + 1));
                length = second >= 0x30 && second <= 0x39 ? 4 : 2;
            }
            if (length == 2)
                table.set(ch.unicode());
            at += length;
        }
    });
    return table;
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
    return twoByteTable().test(c) ? 2 : 4;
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

QByteArray encode(QStringView text)
{
    QString crlf = text.toString();
    crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    QStringEncoder enc("GB18030");
    return enc.encode(crlf);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder dec("GB18030");
    QString s = dec.decode(bytes);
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
