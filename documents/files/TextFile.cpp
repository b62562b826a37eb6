/*
 * Turns the editor's text into the bytes of a file and puts them on disk. Line breaks are expanded
 * first and the characters encoded afterwards, with the encoding's form choosing the converter.
 * The check for lossless encoding runs the same encoder and reads its bytes back. Encoding and
 * writing are separate steps, and both report failure by throwing FileWriteError.
 */
#include "documents/files/TextFile.h"

#include "core/AtomicFile.h"
#include "core/GbkText.h"
#include "core/SystemErrorText.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>

namespace velmora {

QString FileEncoding::displayName() const
{
    switch (form) {
    case TextFileEncoding::Gb18030:
        return QStringLiteral("GB18030");
    case TextFileEncoding::Utf8:
    case TextFileEncoding::Utf8WithBom:
        return QStringLiteral("UTF-8");
    case TextFileEncoding::Utf16LittleEndian:
        return QStringLiteral("UTF-16LE");
    case TextFileEncoding::Utf16BigEndian:
        return QStringLiteral("UTF-16BE");
    case TextFileEncoding::Charset:
        break;
    }
    // Only Charset gets here, as the other forms have returned their fixed names.
    return QString::fromLatin1(charset);
}

namespace {

// Expects '\n' as the only break: "a\r\nb" would come out as "a\r\r\nb".
QString withCrLf(QStringView text)
{
    QString crlf = text.toString();
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return crlf;
}

QString withLineBreaks(QStringView text, LineBreak lineBreak)
{
    return lineBreak == LineBreak::Lf ? text.toString() : withCrLf(text);
}

} // namespace

bool canEncode(QStringView text, const FileEncoding &encoding)
{
    if (encoding.form != TextFileEncoding::Charset)
        return true;
    // The converters substitute silently, so only the way back tells what was kept.
    const QByteArray bytes = encodeTextFile(text, encoding);
    QStringDecoder decoder(encoding.charset.constData());
    const QString back = decoder.decode(bytes);
    // Compared with the CR LF form because encodeTextFile writes that by default: "a\nb" comes
    // back as "a\r\nb", never equal to the text itself.
    return decoder.isValid() && !decoder.hasError() && back == withCrLf(text);
}

QByteArray encodeTextFile(QStringView text, const FileEncoding &encoding, LineBreak lineBreak)
{
    if (encoding.form == TextFileEncoding::Gb18030) {
        if (lineBreak == LineBreak::CrLf)
            return GbkText::encode(text);
        // GbkText writes CR LF; the bare breaks go through GB18030 as they are (ASCII stays ASCII).
        QStringEncoder gb18030("GB18030");
        return gb18030.encode(text);
    }

    // Done before encoding, so that in UTF-16 the added CR takes two bytes like every other unit.
    const QString crlf = withLineBreaks(text, lineBreak);
    if (encoding.form == TextFileEncoding::Charset) {
        QStringEncoder encoder(encoding.charset.constData());
        // No file is known at this point, hence the empty path.
        if (!encoder.isValid())
            throw FileWriteError(QString(), QStringLiteral("不认识的字符集 ") + encoding.displayName());
        return encoder.encode(crlf);
    }
    QStringConverter::Encoding target = QStringConverter::Utf8;
    QStringConverter::Flags flags = QStringConverter::Flag::Default;
    // The first two forms have already returned; plain UTF-8 keeps the defaults set above. The
    // others need WriteBom, since the encoder adds no byte-order mark by default.
    switch (encoding.form) {
    case TextFileEncoding::Gb18030:
    case TextFileEncoding::Charset:
    case TextFileEncoding::Utf8:
        break;
    case TextFileEncoding::Utf8WithBom:
        flags |= QStringConverter::Flag::WriteBom;
        break;
    case TextFileEncoding::Utf16LittleEndian:
        target = QStringConverter::Utf16LE;
        flags |= QStringConverter::Flag::WriteBom;
        break;
    case TextFileEncoding::Utf16BigEndian:
        target = QStringConverter::Utf16BE;
        flags |= QStringConverter::Flag::WriteBom;
        break;
    }
    QStringEncoder encoder(target, flags);
    return encoder.encode(crlf);
}

// what() holds UTF-8, so turn it back with QString::fromUtf8.
FileWriteError::FileWriteError(const QString &path, const QString &reason)
    : std::runtime_error(cannotWriteText(path, reason).toUtf8().toStdString())
{
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QString reason;
    if (!AtomicFile::writeAll(path, bytes, &reason))
        throw FileWriteError(path, reason);
}

} // namespace velmora
