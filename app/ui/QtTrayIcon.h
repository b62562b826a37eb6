#pragma once
// TrayIcon over QSystemTrayIcon, with the tip "Velmora" and the tray menu.

#include "app/ui/TrayIcon.h"

#include <QObject>

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace velmora {

class QtTrayIcon final : public QObject, public TrayIcon {
    Q_OBJECT
public:
    // menu: shown on a right click; the caller keeps it alive as long as the icon.
    QtTrayIcon(const QIcon &icon, QMenu *menu, QObject *parent = nullptr);
    ~QtTrayIcon() override;

    void add() override;
    void remove() override;
    bool isAdded() const override;

private:
    QSystemTrayIcon *m_icon;
};

} // namespace velmora
