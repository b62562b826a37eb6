#pragma once
// Text files as the program writes them: the editor's text in the document's encoding, every line
// break as CR LF, replaced atomically so that a failed write leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <stdexcept>

namespace velmora {

// The encoding a document is written in. New documents are GB18030 (byte for byte GBK for every
// GBK character); a file that was read as UTF-8 or UTF-16 goes back as it came.
enum class TextFileEncoding {
    Gb18030,
    Utf8,
    Utf8WithBom,
    Utf16LittleEndian, // with its byte-order mark
    Utf16BigEndian,    // with its byte-order mark
};

// The bytes of a file holding text ('\n' as the line break) in the given encoding.
QByteArray encodeTextFile(QStringView text, TextFileEncoding encoding);

// A file that could not be written; what() names the file and the system's reason.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const QString &path, const QString &reason);
};

// Replaces the file at path by bytes, or leaves it untouched and throws FileWriteError. The new
// content is written beside it and renamed over it only once complete.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace velmora
