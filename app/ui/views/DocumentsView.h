#pragma once
// The main window's controls of the documents: New, Open, Save and Save as, the history list with
// its menu, and the editor whose text they load and save. Handed to the documents' part only.

class QAction;
class QListWidget;
class QToolButton;

namespace velmora {

struct DocumentsView {
    QToolButton *SB_new = nullptr, *SB_open = nullptr, *SB_save = nullptr;
    QAction *N35 = nullptr, *N11 = nullptr, *N12 = nullptr, *N21 = nullptr;
    QListWidget *ListBox1 = nullptr; // the history
    QAction *O1 = nullptr, *D2 = nullptr;
};

} // namespace velmora
