#include "app/ui/QtTrayIcon.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace velmora {

QtTrayIcon::QtTrayIcon(const QIcon &icon, QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_icon(new QSystemTrayIcon(icon, this))
{
    m_icon->setToolTip(QStringLiteral("Velmora"));
    m_icon->setContextMenu(menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && onLeftClick)
            onLeftClick();
    });
}

QtTrayIcon::~QtTrayIcon() { m_icon->hide(); }

void QtTrayIcon::add() { m_icon->show(); }

void QtTrayIcon::remove() { m_icon->hide(); }

bool QtTrayIcon::isAdded() const { return m_icon->isVisible(); }

} // namespace velmora
