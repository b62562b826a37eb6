#pragma once
// The main window's controls of the draft library: the grid under the editor, its menu and the
// check box that shows it. Handed to the drafts' part only.

class QAction;
class QCheckBox;

namespace velmora {

class DraftGrid;

struct DraftsView {
    DraftGrid *SGrid1 = nullptr;
    QAction *N42 = nullptr, *N43 = nullptr;
    QCheckBox *chk_showgrid = nullptr;
};

} // namespace velmora
