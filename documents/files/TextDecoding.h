#pragma once
// Reading text files: which encoding a file's bytes are in, and its text with '\n' for every line
// break (CR, LF or CR LF), ready for the editor. A file with a byte-order mark is read in that form;
// UTF-8 as UTF-8, also with a few damaged bytes; anything else in the encoding that reads it without
// loss, the character-set detector's guess first, with GB18030 (the program's own encoding)
// wherever the detector is unsure. Bytes that the chosen encoding cannot read are counted, and the
// file's bytes kept, so that the document can give them back unchanged.

#include "documents/files/TextFile.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace velmora {

struct DecodedText {
    QString text;
    FileEncoding encoding;
    // Bytes the encoding could not read; the text holds U+FFFD in their place.
    qsizetype unreadableBytes = 0;
    // The file's bytes as read, kept only when some of them could not be read.
    QByteArray original;
    // Lf when the file breaks its lines with LF alone; CrLf for CR LF, lone CRs, a mix, or no break.
    LineBreak lineBreak = LineBreak::CrLf;
};

// How the bytes in encoding break their lines (see DecodedText::lineBreak).
LineBreak lineBreakOf(const QByteArray &bytes, const FileEncoding &encoding);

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

// A FIFO, a device, a socket: something that is no regular file, even behind a link.
class NotARegularFileError : public FileReadError {
public:
    explicit NotARegularFileError(const QString &path);
};

// Whether path names a regular file, directly or through links.
bool isRegularFile(const QString &path);

// The bytes in encoding that it cannot read.
qsizetype unreadableBytes(const QByteArray &bytes, const FileEncoding &encoding);

// Reads the whole file and decodes it; throws FileReadError, NotATextFileError or
// NotARegularFileError (a FIFO is not waited on, a device not read).
DecodedText readTextFile(const QString &path);

// Turns CR LF and lone CR into '\n' in place, in one pass.
void normaliseLineBreaks(QString &text);

} // namespace velmora
