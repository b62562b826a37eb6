// The login manager's power-off against a fake login manager on a private bus of the test's own
// (a dbus-daemon in a temporary folder): what is asked for, and how an acceptance, a refusal and a
// missing manager come back. Nothing here can reach the system bus.
#include "timeservices/LogindPowerControl.h"
#include "tests/doubles/TestSupport.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;
using namespace velmora::test;

namespace {

// Plays the manager's part on the private bus. The class info sets the interface name under which
// the slot is exported, and QDBusContext lets the slot answer with an error.
class FakeLoginManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QList<bool> interactive;
    QString refusal;     // an error name; empty: accept
    QString refusalText;

public Q_SLOTS:
    void PowerOff(bool allowInteraction)
    {
        interactive.append(allowInteraction);
        // Without an error reply, Qt sends an empty success reply when the slot returns, which is
        // the acceptance.
        if (!refusal.isEmpty())
            sendErrorReply(refusal, refusalText);
    }
};

// Owns one dbus-daemon and the connections made to it. A failed start leaves the address empty,
// which running() reports.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid())
            return;
        // With --nofork the daemon stays the direct child of m_process, so the destructor can end
        // it. It prints its address on standard output, where the constructor reads it.
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                 QStringLiteral("--address=unix:path=") + m_dir.filePath(QStringLiteral("bus"))});
        // The printed line also shows that the daemon is listening; a started process alone would
        // be too early to connect to.
        if (!m_process.waitForStarted(5000) || !waitUntil([&] { return m_process.canReadLine(); }, 5000))
            return;
        m_address = QString::fromUtf8(m_process.readLine().trimmed());
    }
    ~PrivateBus()
    {
        // Qt keeps connections by name for the whole process. Dropping them here lets the next
        // test use "client" again and get a connection to its own bus, not the old one.
        for (const QString &name : m_names)
            QDBusConnection::disconnectFromBus(name);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool running() const { return !m_address.isEmpty(); }
    QDBusConnection connect(const QString &name)
    {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Declared before the process, so the folder holding the socket is removed after the process
    // object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
    QStringList m_names;
};

class LogindPowerControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.running())
            GTEST_SKIP() << "dbus-daemon is not available";
        service = bus.connect(QStringLiteral("login-manager"));
        ASSERT_TRUE(service.isConnected());
        // The object is exported before the service name is taken, so whoever finds the name also
        // finds the object.
        ASSERT_TRUE(service.registerObject(QLatin1String(LogindPowerControl::kPath), &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QLatin1String(LogindPowerControl::kService)));
    }

    // Asks for a power-off over the given connection and waits up to ten seconds for the answer;
    // an empty result means that none came. The control object stays alive during the wait.
    std::optional<PowerOffResult> powerOff(QDBusConnection client)
    {
        LogindPowerControl power(std::move(client));
        std::optional<PowerOffResult> result;
        power.powerOff([&](const PowerOffResult &r) { result = r; });
        // Noted before the wait: true would mean that the callback ran inside the call itself.
        answeredAtOnce = result.has_value();
        waitUntil([&] { return result.has_value(); }, 10000);
        return result;
    }

    PrivateBus bus;
    // An unconnected placeholder until SetUp, since QDBusConnection has no default constructor.
    QDBusConnection service{QString()};
    FakeLoginManager manager;
    bool answeredAtOnce = false;
};

} // namespace

TEST_F(LogindPowerControlTest, AsksTheLoginManagerInteractivelyWithoutWaiting)
{
    const auto result = powerOff(bus.connect(QStringLiteral("client")));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(answeredAtOnce);
    EXPECT_TRUE(result->accepted);
    // One call with true: the manager may ask the user for authorisation.
    EXPECT_EQ(manager.interactive, QList<bool>{true});
}

TEST_F(LogindPowerControlTest, ARefusalComesBackWithItsReason)
{
    manager.refusal = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    manager.refusalText = QStringLiteral("Operation inhibited by \"backup\"");
    const auto result = powerOff(bus.connect(QStringLiteral("client")));
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->accepted);
    // The reason is the error's message text, not its D-Bus name.
    EXPECT_EQ(result->reason, manager.refusalText);
    EXPECT_EQ(manager.interactive.size(), 1);
}

TEST_F(LogindPowerControlTest, NoLoginManagerOrNoBusIsARefusalToo)
{
    // The bus stays up and only the name goes, so the call fails for want of an owner and never
    // reaches the fake.
    service.unregisterService(QLatin1String(LogindPowerControl::kService));
    const auto missing = powerOff(bus.connect(QStringLiteral("client")));
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->accepted);
    EXPECT_FALSE(missing->reason.isEmpty());
    EXPECT_TRUE(manager.interactive.isEmpty());

    const auto unconnected = powerOff(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none")));
    // This connection was not made through PrivateBus, so its destructor would not drop the name.
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    ASSERT_TRUE(unconnected.has_value());
    EXPECT_FALSE(unconnected->accepted);
    EXPECT_FALSE(unconnected->reason.isEmpty());
}

#include "test_logindpowercontrol.moc"
