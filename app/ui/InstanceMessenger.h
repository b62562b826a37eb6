#pragma once
// Files handed from a second start to the running copy: the running copy listens on a local socket
// in the user's private lock folder (mode 0700, so nobody else can connect), a second start sends
// the files it was given and ends.

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;

namespace velmora {

class InstanceMessenger final : public QObject {
    Q_OBJECT
public:
    // folder: the private folder of the single-instance lock, with a trailing '/'.
    explicit InstanceMessenger(const QString &folder, QObject *parent = nullptr);
    ~InstanceMessenger() override;

    // The running copy: starts listening; received calls filesReceived on the user-interface
    // thread. Call only while holding the single-instance lock (an old socket is then stale).
    bool listen(std::function<void(const QStringList &files)> received);

    // A second start: hands the files (made absolute) to the running copy. False when nobody
    // listens or the files could not be delivered within timeoutMs.
    bool send(const QStringList &files, int timeoutMs = 3000) const;

    QString socketPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void(const QStringList &)> m_received;
};

// The document files of the command line: every argument after the program's name that is not an
// option, made absolute against the current folder.
QStringList commandLineFiles(const QStringList &arguments);

} // namespace velmora
