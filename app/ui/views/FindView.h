#pragma once
// The main window's find-and-replace strip: its title bar with the two pictures that open and
// close it, its body, and the editor it searches. Handed to the find part only.

class QFrame;
class QToolButton;

namespace velmora {

struct FindView {
    QFrame *Panel5 = nullptr, *Panel6 = nullptr, *Panel7 = nullptr; // the strip, its title, its body
    QToolButton *Image1 = nullptr, *Image2 = nullptr;
};

} // namespace velmora
