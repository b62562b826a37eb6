#pragma once
// The main window as the subsystems' parts see it: the status bar, the command states, the end of
// the program and the widget their dialogs open over. The window's controls reach a part only
// through the view of its subsystem; the editor through its adapter.

#include <QString>

class QWidget;

namespace velmora {

class MainWindow {
public:
    // Dialogs open over it; timers and connections made for the window's controls live as long as it.
    virtual QWidget *widget() = 0;

    virtual QString statusText(int panel) const = 0;
    virtual void setStatusText(int panel, const QString &text) = 0;
    // A passing note in the status bar, gone after ms milliseconds.
    virtual void showNote(const QString &text, int ms) = 0;
    // The caret display of status panel 0, brought up to date first.
    virtual QString caretDisplay() = 0;

    // The commands that may not run while something reads or exports, and their return.
    virtual void disableCommands() = 0;
    virtual void enableCommands() = 0;

    // The keyboard goes to the editor.
    virtual void focusEditor() = 0;

    // The exit's last steps without its questions (a shutdown task, the end of the session).
    virtual void endProgram() = 0;
    virtual bool exiting() const = 0;

protected:
    ~MainWindow() = default;
};

} // namespace velmora
