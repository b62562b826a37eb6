#pragma once
// The program's icon in the notification area. Without a notification area the calls do no harm
// and the window and its menus work as before.

#include <functional>

namespace velmora {

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void add() = 0;
    virtual void remove() = 0;
    virtual bool isAdded() const = 0;

    // Called on a left click on the icon. The right button opens the tray menu by itself.
    std::function<void()> onLeftClick;
};

} // namespace velmora
