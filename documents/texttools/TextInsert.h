#pragma once
// Inserting a piece of text at the selection of an editor, as the date window's "insert" does:
// the selection is first shrunk to its start, so selected text is kept and ends up after the
// insertion.

#include <QString>

namespace velmora {

struct TextInsertion {
    QString text;    // the whole new text
    qsizetype caret; // right after the inserted text
};

// Positions count characters (UTF-16 units, as an editor's cursor does). A start outside the text
// is clamped to it; one inside a surrogate pair moves to the pair's start. selectionLength is taken
// for the caller's convenience only: the selected text is never removed.
TextInsertion inserttime(const QString &text, qsizetype selectionStart, qsizetype selectionLength,
                         const QString &insertion);

} // namespace velmora
