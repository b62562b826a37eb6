#pragma once
// The session's end on this desktop: the session manager's request (Qt's commitDataRequest) and
// SIGTERM, which the session manager or the system sends at the end of the session.

#include "core/SessionEnd.h"

#include <QObject>

#include <memory>

namespace velmora {

class TerminationSignal;

class DesktopSessionEnd final : public QObject, public SessionEnd {
    Q_OBJECT
public:
    DesktopSessionEnd();
    ~DesktopSessionEnd() override;

private:
    std::unique_ptr<TerminationSignal> m_termination;
};

} // namespace velmora
