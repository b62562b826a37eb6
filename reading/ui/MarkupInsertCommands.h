#pragma once
// The editor's commands that insert speech markup at the caret: the delay symbol, the six role
// tags and a rate tag picked in the rate window.

#include <QString>

class QPlainTextEdit;

namespace velmora {

class TFinsertrate;

// Puts s in at the start of the editor's selection (a selection is not replaced), then leaves the
// caret at the start of the text with nothing selected and the document modified.
void insertpos(QPlainTextEdit *editor, const QString &s);

class MarkupInsertCommands {
public:
    // Both must outlive the commands.
    MarkupInsertCommands(QPlainTextEdit *editor, TFinsertrate &rateWindow);

    void Y1Click();
    // Role 1..6.
    void NreaderClick(int role);
    void Nreader1Click() { NreaderClick(1); }
    void Nreader2Click() { NreaderClick(2); }
    void Nreader3Click() { NreaderClick(3); }
    void Nreader4Click() { NreaderClick(4); }
    void Nreader5Click() { NreaderClick(5); }
    void Nreader6Click() { NreaderClick(6); }
    // Shows the rate window modally; inserts only when it is closed with OK.
    void N46Click();

private:
    QPlainTextEdit *m_editor;
    TFinsertrate &m_rateWindow;
};

} // namespace velmora
