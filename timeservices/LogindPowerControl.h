#pragma once
// The power-off through systemd-logind: org.freedesktop.login1.Manager.PowerOff on the system bus,
// interactive, so that polkit may ask the user for the right. The call does not block: logind's
// answer (or its refusal, with the reason it gives) comes back on the user-interface thread.

#include "core/PowerControl.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace velmora {

class LogindPowerControl final : public PowerControl {
public:
    // The system bus, connected on the first power-off rather than at the program's start.
    LogindPowerControl();
    // Another bus (tests pass a private bus with a fake login manager).
    explicit LogindPowerControl(QDBusConnection bus);

    void powerOff(std::function<void(const PowerOffResult &)> done) override;

    static constexpr const char *kService = "org.freedesktop.login1";
    static constexpr const char *kPath = "/org/freedesktop/login1";
    static constexpr const char *kInterface = "org.freedesktop.login1.Manager";

private:
    QDBusConnection &bus();

    std::optional<QDBusConnection> m_bus;
    QObject m_calls; // owns the calls under way: an answer after this object is gone is dropped
};

} // namespace velmora
