#pragma once
// SIGTERM, as the session manager or the system sends it at the end of the session, delivered on
// the user-interface thread so that the program can end as after its exit command. One at a time;
// the previous handler comes back when it is destroyed.

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

namespace velmora {

class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(std::function<void()> received, QObject *parent = nullptr);
    ~TerminationSignal() override;

    bool isInstalled() const { return m_installed; }

private:
    static void handler(int);

    std::function<void()> m_received;
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous {};
    bool m_installed = false;
};

} // namespace velmora
