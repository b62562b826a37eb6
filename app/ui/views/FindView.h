#pragma once
// The main window's find-and-replace strip: its title bar with the two pictures that open and
// close it, its body, and the editor it searches. Handed to the find part only.

class QFrame;
class QPlainTextEdit;
class QToolButton;

namespace velmora {

struct FindView {
    QPlainTextEdit *Memo1 = nullptr;
    QFrame *Panel5 = nullptr, *Panel6 = nullptr, *Panel7 = nullptr; // the strip, its title, its body
    QToolButton *Image1 = nullptr, *Image2 = nullptr;
};

} // namespace velmora
