#pragma once
// The two ways the program ends with nobody asked: a shutdown task powers the computer off, and
// the desktop session ends. Neither asks whether to save a modified text (nobody may be at the
// desk): the text is kept in a recovery file first. Only a shutdown task ever requests a
// power-off; the end of the session just ends the program.

#include "core/Clock.h"
#include "core/PowerControl.h"
#include "timeservices/RecoveryFile.h"

#include <QString>

#include <functional>

namespace velmora {

struct UnattendedServices {
    PowerControl &power;
    RecoveryFile &recovery;
    const Clock &clock;
    std::function<bool()> textModified;
    std::function<QString()> text;
    // The exit's steps without any question: stop the reading, remove the tray icon, write the
    // exit settings, end the event loop.
    std::function<void()> endProgram;
    // The power-off does not happen (refused, or the text could not be kept): whatever announced it
    // is withdrawn before the user is told why.
    std::function<void()> powerOffAbandoned = {};
};

class UnattendedExit {
public:
    explicit UnattendedExit(UnattendedServices services);

    // A shutdown task's time has come. The program ends once the system has accepted the
    // power-off; a refusal is reported with its reason and the program stays open.
    void shutDown();
    // The desktop session ends (log-off, restart, shutdown by anyone).
    void endSession();

    bool powerOffPending() const { return m_pending; }
    bool ended() const { return m_ended; }

private:
    // Keeps a modified text unless this run kept it already; false when it could not be kept.
    bool keepText(QString &error);

    UnattendedServices m_s;
    QString m_kept; // the recovery file of a power-off under way
    bool m_pending = false;
    bool m_ended = false;
};

} // namespace velmora
