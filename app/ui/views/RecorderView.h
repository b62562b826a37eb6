#pragma once
// The main window's control of the recorder: the tool button that opens its window. Handed to the
// recorder's part only.

class QToolButton;

namespace velmora {

struct RecorderView {
    QToolButton *SB_outwav2 = nullptr;
};

} // namespace velmora
