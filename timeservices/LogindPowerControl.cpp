/*
 * Asks logind over D-Bus to power the computer off and hands the outcome to the caller's callback.
 * Both a missing connection and logind's reply are reported from the event loop after powerOff has
 * returned, so the caller needs a running loop. Pending work hangs on m_calls and ends with it.
 */
#include "timeservices/LogindPowerControl.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

namespace velmora {

LogindPowerControl::LogindPowerControl() = default;

LogindPowerControl::LogindPowerControl(QDBusConnection bus)
    : m_bus(std::move(bus))
{
}

QDBusConnection &LogindPowerControl::bus()
{
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    return *m_bus;
}

void LogindPowerControl::powerOff(std::function<void(const PowerOffResult &)> done)
{
    const auto finish = [done = std::move(done)](const PowerOffResult &result) {
        if (done)
            done(result);
    };
    if (!bus().isConnected()) {
        const QString reason = bus().lastError().message();
        const PowerOffResult refused{false, reason.isEmpty() ? QStringLiteral("无法连接系统总线") : reason};
        // A zero timer keeps the callback from running inside powerOff, so callers see the same
        // order as with a real reply.
        QTimer::singleShot(0, &m_calls, [finish, refused] { finish(refused); });
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("PowerOff"));
    call << true; // interactive
    // Interactive authorisation may wait for the user: no timeout of the bus's own ends it early.
    call.setInteractiveAuthorizationAllowed(true);
    // The limit is 600000 ms, ten minutes; running out of it arrives as an error reply and so as a
    // refusal.
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, 10 * 60 * 1000), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [finish](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<> reply = *w;
                         // The watcher is still emitting its signal here, so it must not be
                         // deleted directly.
                         w->deleteLater();
                         if (reply.isError())
                             finish({false, reply.error().message().isEmpty() ? reply.error().name()
                                                                               : reply.error().message()});
                         else
                             finish({true, {}});
                     });
}

} // namespace velmora
