#pragma once
// The date window's insertion applied to a real editor.

#include <QString>

class QPlainTextEdit;

namespace velmora {

// Puts text at the start of the editor's selection (the selected text stays, after it), leaves
// the caret right after the inserted text with nothing selected, and marks the document modified.
// Only the inserted piece is edited, so the rest of the document and the undo history stay.
void inserttime(QPlainTextEdit *editor, const QString &text);

} // namespace velmora
