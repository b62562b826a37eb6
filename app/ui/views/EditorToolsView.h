#pragma once
// The main window's controls of the editor's own tools and of the markup insertions: the editor,
// its menu items (font, colour, alignment, clipboard, selection; delays, roles, rates) and the date
// window's tool button. Handed to the editor tools' and the markup insertions' parts.

#include <QList>

class QAction;
class QToolButton;

namespace velmora {

struct EditorToolsView {
    QAction *N23 = nullptr, *N25 = nullptr, *N27 = nullptr, *N28 = nullptr, *N29 = nullptr;
    QAction *CCtrlC2 = nullptr, *VCtrlV3 = nullptr, *XCtrlX1 = nullptr, *ZCtrlZ1 = nullptr, *A1 = nullptr;
    QAction *HCtrlH1 = nullptr, *VCtrlV1 = nullptr, *XCtrlX2 = nullptr, *DCtrlD1 = nullptr, *ZCtrlZ2 = nullptr,
            *N10 = nullptr;
    QToolButton *SB_time = nullptr;
    // The markup insertions.
    QAction *Y1 = nullptr, *N46 = nullptr;
    QList<QAction *> Nreader;
};

} // namespace velmora
