#pragma once
// The main window's controls of the time services: the scheduled task's tool button, and the
// editor whose unsaved text is kept at an unattended end. Handed to the time services' part only.

class QToolButton;

namespace velmora {

struct TimeView {
    QToolButton *SB_schedule = nullptr;
};

} // namespace velmora
