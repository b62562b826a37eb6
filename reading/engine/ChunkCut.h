#pragma once
// Cutting the text into chunks: a window of at most 500 bytes, cut at its first pause symbol.

#include "reading/engine/PauseTable.h"

#include <QString>
#include <QStringView>

namespace velmora {

inline constexpr qint64 kReadWindowBytes = 500;

// The characters of text from index `from` on that fit into maxBytes bytes; a character that would
// not fit whole is left for the next window.
QStringView readWindowOf(QStringView text, qsizetype from, qint64 maxBytes = kReadWindowBytes);

struct Chunk {
    QString text;
    qint64 bytes = 0;        // length of text in bytes
    int pauseAfterChunk = 0; // ms; 0 when no pause symbol ended the chunk
    bool endsAtSymbol = false;
};

// The window's prefix up to and including its first pause symbol, or the whole window. A window
// that is not empty always gives a chunk of at least one character.
Chunk cutChunk(QStringView window, const PauseTable &pauses);

} // namespace velmora
