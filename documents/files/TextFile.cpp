#include "documents/files/TextFile.h"

#include "core/AtomicFile.h"
#include "core/GbkText.h"

#include <QDir>
#include <QStringEncoder>

namespace velmora {

QByteArray encodeTextFile(QStringView text, TextFileEncoding encoding)
{
    if (encoding == TextFileEncoding::Gb18030)
        return GbkText::encode(text);

    QString crlf = text.toString();
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    QStringConverter::Encoding target = QStringConverter::Utf8;
    QStringConverter::Flags flags = QStringConverter::Flag::Default;
    switch (encoding) {
    case TextFileEncoding::Gb18030:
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

FileWriteError::FileWriteError(const QString &path, const QString &reason)
    : std::runtime_error(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason)
                             .toUtf8()
                             .toStdString())
{
}

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QString reason;
    if (!AtomicFile::writeAll(path, bytes, &reason))
        throw FileWriteError(path, reason);
}

} // namespace velmora
