#pragma once
// Reading text files: which encoding a file's bytes are in, and its text with '\n' for every line
// break (CR, LF or CR LF), ready for the editor. A file with a byte-order mark is read in that form;
// a valid UTF-8 file as UTF-8; anything else is recognised by the character-set detector, with
// GB18030 (the program's own encoding) wherever the detector is unsure.

#include "documents/files/TextFile.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace velmora {

struct DecodedText {
    QString text;
    FileEncoding encoding;
};

// A file that could not be read; what() is the system's description of the failure, with the name.
class FileReadError : public std::runtime_error {
public:
    explicit FileReadError(const QString &message);
};

// Bytes that are no text in any encoding the program reads (NUL bytes, control codes).
class NotATextFileError : public FileReadError {
public:
    explicit NotATextFileError(const QString &path);
};

// NUL bytes anywhere, or many control codes in the first 64 KB. Text in GBK, Big5 or UTF-8 never
// holds a NUL; UTF-16 does, so check a byte-order mark first.
bool looksBinary(const QByteArray &bytes);

// The encoding of a file's bytes (see above). Pure ASCII counts as GB18030: the bytes are the same,
// and what is typed into it later is stored the way the program stores a new document.
FileEncoding detectEncoding(const QByteArray &bytes);

// The text of bytes in encoding, byte-order mark left out, every line break made '\n'.
QString decodeText(const QByteArray &bytes, const FileEncoding &encoding);

// Detects and decodes; throws NotATextFileError for binary content.
DecodedText decodeTextFile(const QByteArray &bytes, const QString &path);

// Reads the whole file and decodes it; throws FileReadError or NotATextFileError.
DecodedText readTextFile(const QString &path);

// Turns CR LF and lone CR into '\n' in place, in one pass.
void normaliseLineBreaks(QString &text);

} // namespace velmora
