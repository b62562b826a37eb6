/*
 * Creates the system tray icon at the first add(), then only shows and hides that same object, so
 * a later add() reuses its menu and click connection.
 */
#include "app/desktop/QtTrayIcon.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace velmora {

QtTrayIcon::QtTrayIcon(const QIcon &icon, QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_picture(icon)
    , m_menu(menu)
{
}

QtTrayIcon::~QtTrayIcon()
{
    if (m_icon)
        m_icon->hide();
}

void QtTrayIcon::add()
{
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(m_picture, this);
        m_icon->setToolTip(QStringLiteral("Velmora"));
        m_icon->setContextMenu(m_menu);
        // onLeftClick is looked up at each click, so it may be set after add(); activations other
        // than Trigger are ignored.
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && onLeftClick)
                onLeftClick();
        });
    }
    m_icon->show();
}

void QtTrayIcon::remove()
{
    if (m_icon)
        m_icon->hide();
}

bool QtTrayIcon::isAdded() const { return m_icon && m_icon->isVisible(); }

} // namespace velmora
