#pragma once
// The main window's reading menu with its keys, the tool buttons whose state its items follow, the
// editor in which Escape stops a reading, and the status text that tells the reading's progress.
// Handed to the reading keys' part only.

class QAction;
class QToolButton;

namespace velmora {

class AnnouncementLabel;

struct ReadingMenuView {
    QAction *R_play = nullptr, *R_top = nullptr, *R_bookmark = nullptr, *R_line = nullptr,
            *R_selection = nullptr, *R_cycleRange = nullptr, *R_cycleAll = nullptr, *R_mark = nullptr,
            *R_stop = nullptr;
    QToolButton *SB_play = nullptr, *SB_repeat = nullptr, *SB_stop = nullptr;
    AnnouncementLabel *StatusReading = nullptr;
};

} // namespace velmora
