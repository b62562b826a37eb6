#pragma once
// Text files as the program writes them: the editor's text in the document's encoding, every line
// break as CR LF (or as LF for a file that came with LF alone), replaced atomically so that a failed
// write leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <stdexcept>

namespace velmora {

// The encoding a document is written in. New documents are GB18030 (byte for byte GBK for every
// GBK character); a file that was read as UTF-8, UTF-16 or another character set goes back as it
// came.
enum class TextFileEncoding {
    Gb18030,
    Utf8,
    Utf8WithBom,
    Utf16LittleEndian, // with its byte-order mark
    Utf16BigEndian,    // with its byte-order mark
    Charset,           // a legacy character set named by FileEncoding::charset (Big5 above all)
};

struct FileEncoding {
    TextFileEncoding form = TextFileEncoding::Gb18030;
    QByteArray charset; // the converter's name when form is Charset, "Big5" for example

    FileEncoding() = default;
    FileEncoding(TextFileEncoding f) // NOLINT: every plain form is an encoding of its own
        : form(f)
    {
    }
    static FileEncoding named(const QByteArray &charset) { return FileEncoding(TextFileEncoding::Charset, charset); }
    // "GB18030", "UTF-8", "Big5" ...: for messages.
    QString displayName() const;
    bool operator==(const FileEncoding &) const = default;

private:
    FileEncoding(TextFileEncoding f, QByteArray c)
        : form(f)
        , charset(std::move(c))
    {
    }
};

// How a file writes its line breaks. CR LF is the program's own; a file whose every break is a bare
// LF (the usual Linux text) is written back with LF, so that opening and saving it changes nothing.
enum class LineBreak { CrLf, Lf };

// The bytes of a file holding text ('\n' as the line break) in the given encoding. A character the
// encoding has no code for comes out as the converter's substitute: check canEncode first.
QByteArray encodeTextFile(QStringView text, const FileEncoding &encoding, LineBreak lineBreak = LineBreak::CrLf);
// Whether every character of text survives the encoding (GB18030 and the Unicode forms hold all).
bool canEncode(QStringView text, const FileEncoding &encoding);

// A file that could not be written; what() names the file and the system's reason.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const QString &path, const QString &reason);
};

// Replaces the file at path by bytes, or leaves it untouched and throws FileWriteError. The new
// content is written beside it and renamed over it only once complete.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace velmora
