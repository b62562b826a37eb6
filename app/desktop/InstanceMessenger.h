#pragma once
// Files handed from a second start to the running copy: the running copy listens on a Unix-domain
// socket in the user's private lock folder (mode 0700, and every peer must be this user), a second
// start sends the files it was given and ends.
//
// A message is a few absolute file names as UTF-8, one a line, closed by an empty line; the answer
// is "ok". The running copy keeps listening whatever a peer does: a message longer than
// kMaxMessage, a peer that sends nothing for a while, one of too many peers at once is dropped.

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace velmora {

class InstanceMessenger final : public QObject {
    Q_OBJECT
public:
    // Room for a few file names of the longest kind.
    static constexpr qsizetype kMaxMessage = 20 * 1024;
    static constexpr int kMaxFiles = 4;
    // Peers served at once; one more takes the place of the one that has waited longest.
    static constexpr int kMaxPeers = 8;
    static constexpr int kDefaultIdleMs = 3000;

    // folder: the private folder of the single-instance lock, with a trailing '/'.
    explicit InstanceMessenger(const QString &folder, QObject *parent = nullptr);
    ~InstanceMessenger() override;

    // The running copy: starts listening; received is called on the user-interface thread, outside
    // the socket's own handling. Call only while holding the single-instance lock (an old socket
    // is then stale).
    bool listen(std::function<void(const QStringList &files)> received);

    // A second start: hands the files (made absolute against the current folder; the first
    // kMaxFiles that fit into a message) to the running copy. False when nobody listens or the
    // files could not be delivered within timeoutMs.
    bool send(const QStringList &files, int timeoutMs = 3000) const;

    QString socketPath() const { return m_path; }
    // A peer that has sent no complete message within this time is dropped.
    void setIdleTimeout(int ms) { m_idleMs = ms; }
    int peerCount() const { return int(m_peers.size()); }

private:
    struct Peer;
    void acceptPeers();
    void readPeer(Peer *peer);
    void dropPeer(Peer *peer);

    QString m_path;
    int m_listenFd = -1;
    int m_idleMs = kDefaultIdleMs;
    std::unique_ptr<QSocketNotifier> m_listenNotifier;
    // Accepting again after the process ran out of descriptors.
    std::unique_ptr<QTimer> m_retry;
    std::vector<std::unique_ptr<Peer>> m_peers;
    std::vector<std::unique_ptr<Peer>> m_dropped;
    std::function<void(const QStringList &)> m_received;
};

// The document files of the command line: every argument after the program's name that is not an
// option, made absolute against the current folder.
QStringList commandLineFiles(const QStringList &arguments);

} // namespace velmora
