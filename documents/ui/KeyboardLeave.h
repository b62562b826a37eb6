#pragma once
// Ctrl+Tab and Ctrl+Shift+Tab take the keyboard on to the next (previous) control from a control
// that keeps plain Tab for itself: an editor, where Tab types a tab character. Without it a
// keyboard user could never leave the editor.

class QWidget;

namespace velmora {

// For as long as control lives.
void letCtrlTabLeave(QWidget *control);

} // namespace velmora
