#include "reading/ui/MarkupInsertCommands.h"

#include "reading/engine/MarkupText.h"
#include "reading/ui/TFinsertrate.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace velmora {

void insertpos(QPlainTextEdit *editor, const QString &s)
{
    // The text ends up as if it had been given anew with the piece put in (the caret at the start,
    // the document modified), but only the piece is edited: a large text is not laid out again,
    // and the insertion is one step the user can undo.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(cursor.selectionStart());
    cursor.insertText(s);
    cursor.setPosition(0);
    editor->setTextCursor(cursor);
    editor->document()->setModified(true);
}

MarkupInsertCommands::MarkupInsertCommands(QPlainTextEdit *editor, TFinsertrate &rateWindow)
    : m_editor(editor)
    , m_rateWindow(rateWindow)
{
}

void MarkupInsertCommands::Y1Click() { insertpos(m_editor, delayTag()); }

void MarkupInsertCommands::NreaderClick(int role) { insertpos(m_editor, roleTag(role)); }

void MarkupInsertCommands::N46Click()
{
    if (m_rateWindow.run())
        insertpos(m_editor, rateTag(m_rateWindow.rate()));
}

} // namespace velmora
