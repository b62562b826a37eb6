#pragma once
// TrayIcon over QSystemTrayIcon, with the tip "Velmora" and the tray menu. The system tray icon is
// made when the icon is first added: finding the notification area asks the session bus and the
// display, which the start-up need not wait for.

#include "app/desktop/TrayIcon.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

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
    QIcon m_picture;
    QPointer<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace velmora
