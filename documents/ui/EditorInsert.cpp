#include "documents/ui/EditorInsert.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace velmora {

void inserttime(QPlainTextEdit *editor, const QString &text)
{
    // The same result as the text function inserttime (TextInsert.h), but the document is edited
    // in place: giving it the whole text anew would cost a full relayout on a large document and
    // lose the undo history.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(cursor.selectionStart());
    cursor.insertText(text);
    editor->setTextCursor(cursor);
    editor->document()->setModified(true);
}

} // namespace velmora
