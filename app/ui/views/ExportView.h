#pragma once
// The main window's controls of the sound-file export: its tool button and menu items, the hidden
// format list, and the editor whose text or selection is exported. Handed to the export part only.

class QAction;
class QComboBox;
class QToolButton;

namespace velmora {

struct ExportView {
    QToolButton *SB_outwav = nullptr;
    QAction *WAV1 = nullptr, *N14 = nullptr;
    QComboBox *ComboBox1 = nullptr; // hidden: the WAV format
};

} // namespace velmora
