#include "app/desktop/DesktopSessionEnd.h"

#include "app/desktop/TerminationSignal.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace velmora {

DesktopSessionEnd::DesktopSessionEnd()
    : m_termination(std::make_unique<TerminationSignal>([this] { tell(); }))
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // While the session manager waits: the program's end must be done when this returns.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { tell(); },
                Qt::DirectConnection);
    }
}

// The previous SIGTERM handler comes back.
DesktopSessionEnd::~DesktopSessionEnd() = default;

} // namespace velmora
