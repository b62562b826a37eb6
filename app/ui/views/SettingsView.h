#pragma once
// The main window's two ways to the settings dialog: the tool button and the menu item "系统设置".
// Handed to the settings dialog's part only.

class QAction;
class QToolButton;

namespace velmora {

struct SettingsView {
    QToolButton *sb_delay = nullptr;
    QAction *N40 = nullptr;
};

} // namespace velmora
