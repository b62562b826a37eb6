#pragma once
// The main window's control of the audiobook export: its file-menu item. Handed to the book part
// only.

class QAction;

namespace velmora {

struct BookView {
    QAction *Book1 = nullptr; // 导出有声书…
};

} // namespace velmora
