#include "app/desktop/InstanceMessenger.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr char kAnswer[] = "ok\n";

bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address->sun_path))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

// One message: absolute file names as UTF-8, one a line, closed by an empty line; as many of the
// files as fit.
QByteArray encode(const QStringList &files)
{
    QByteArray bytes;
    int count = 0;
    for (const QString &f : files) {
        if (f.contains(QLatin1Char('\n')) || f.isEmpty())
            continue; // no such name reaches the other side in pieces
        const QByteArray line = QFileInfo(f).absoluteFilePath().toUtf8() + '\n';
        if (count == InstanceMessenger::kMaxFiles || bytes.size() + line.size() + 1 > InstanceMessenger::kMaxMessage)
            break;
        bytes += line;
        ++count;
    }
    return bytes + '\n';
}

// Waits for the descriptor to be ready for events; false when the deadline passed first.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

struct InstanceMessenger::Peer {
    int fd = -1;
    QByteArray buffer;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> idle;

    ~Peer()
    {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
    }
};

QStringList commandLineFiles(const QStringList &arguments)
{
    QStringList files;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (!optionsEnded && a == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a.startsWith(QLatin1Char('-')))
            continue; // toolkit options (-platform, -style) are the toolkit's
        if (a.startsWith(QStringLiteral("file://")))
            files.append(QUrl(a).toLocalFile());
        else
            files.append(QFileInfo(a).absoluteFilePath());
    }
    return files;
}

InstanceMessenger::InstanceMessenger(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_path(folder.isEmpty() ? QString() : folder + QStringLiteral("velmora.socket"))
{
}

InstanceMessenger::~InstanceMessenger()
{
    m_peers.clear();
    if (m_listenFd >= 0) {
        m_listenNotifier.reset();
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

bool InstanceMessenger::listen(std::function<void(const QStringList &)> received)
{
    m_received = std::move(received);
    sockaddr_un address{};
    if (m_listenFd >= 0 || !socketAddress(m_path, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The lock is ours, so a socket left here is a dead copy's.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
        || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_listenNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenNotifier.get(), &QSocketNotifier::activated, this, [this] { acceptPeers(); });
    m_retry = std::make_unique<QTimer>();
    m_retry->setSingleShot(true);
    m_retry->setInterval(200);
    connect(m_retry.get(), &QTimer::timeout, this, [this] { m_listenNotifier->setEnabled(true); });
    return true;
}

void InstanceMessenger::acceptPeers()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory: the waiting peer would wake the notifier at once
                // again, so accepting pauses for a moment instead.
                m_listenNotifier->setEnabled(false);
                m_retry->start();
            }
            return;
        }
        // Only this user's own processes may hand files over.
        ucred credentials{};
        socklen_t length = sizeof(credentials);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        if (int(m_peers.size()) >= kMaxPeers)
            dropPeer(m_peers.front().get());
        auto peer = std::make_unique<Peer>();
        Peer *p = peer.get();
        p->fd = fd;
        p->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(p->notifier.get(), &QSocketNotifier::activated, this, [this, p] { readPeer(p); });
        p->idle = std::make_unique<QTimer>();
        p->idle->setSingleShot(true);
        connect(p->idle.get(), &QTimer::timeout, this, [this, p] { dropPeer(p); });
        p->idle->start(m_idleMs);
        m_peers.push_back(std::move(peer));
    }
}

void InstanceMessenger::readPeer(Peer *peer)
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(peer->fd, chunk, sizeof(chunk), 0);
        if (n > 0) {
            peer->buffer.append(chunk, qsizetype(n));
            if (peer->buffer.size() > kMaxMessage) {
                dropPeer(peer);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Gone, or failed, before the message was whole.
        if (!peer->buffer.endsWith("\n\n") && peer->buffer != "\n") {
            dropPeer(peer);
            return;
        }
        break;
    }
    // The message is whole once its closing empty line arrived.
    const QByteArray &buffer = peer->buffer;
    const qsizetype end = buffer.startsWith('\n') ? 0 : buffer.indexOf("\n\n");
    if (end < 0)
        return;
    QStringList files;
    for (const QByteArray &line : buffer.first(end).split('\n')) {
        // Only absolute names: a relative one would be taken against this copy's folder.
        if (line.startsWith('/') && files.size() < kMaxFiles)
            files.append(QString::fromUtf8(line));
    }
    // The answer fits into the socket's buffer of a fresh connection; a peer that has gone gets
    // none (and no signal kills this copy for writing to it).
    (void)::send(peer->fd, kAnswer, sizeof(kAnswer) - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    dropPeer(peer);
    if (files.isEmpty())
        return;
    // Later, not inside the socket's own handling: opening may ask questions.
    QMetaObject::invokeMethod(this, [this, files] {
        if (m_received)
            m_received(files);
    }, Qt::QueuedConnection);
}

void InstanceMessenger::dropPeer(Peer *peer)
{
    const auto it = std::find_if(m_peers.begin(), m_peers.end(), [peer](const auto &p) { return p.get() == peer; });
    if (it == m_peers.end())
        return;
    // Closed at once, so that the peer learns it; deleted later, not inside its own notifier's or
    // timer's signal.
    std::unique_ptr<Peer> gone = std::move(*it);
    m_peers.erase(it);
    gone->notifier->setEnabled(false);
    gone->idle->stop();
    ::close(gone->fd);
    gone->fd = -1;
    m_dropped.push_back(std::move(gone));
    if (m_dropped.size() == 1)
        QMetaObject::invokeMethod(this, [this] { m_dropped.clear(); }, Qt::QueuedConnection);
}

bool InstanceMessenger::send(const QStringList &files, int timeoutMs) const
{
    sockaddr_un address{};
    if (!socketAddress(m_path, &address))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    // A full backlog refuses for the moment; the running copy soon makes room.
    while (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || deadline.hasExpired())
            return false;
        ::usleep(20'000);
    }
    const QByteArray message = encode(files);
    qsizetype written = 0;
    while (written < message.size()) {
        if (!waitFor(socket.get(), POLLOUT, deadline))
            return false;
        const ssize_t n = ::send(socket.get(), message.constData() + written, size_t(message.size() - written),
                                 MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
        written += std::max<ssize_t>(n, 0);
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!waitFor(socket.get(), POLLIN, deadline))
            return false;
        char chunk[16];
        const ssize_t n = ::recv(socket.get(), chunk, sizeof(chunk), 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        if (n > 0)
            answer.append(chunk, qsizetype(n));
    }
    return answer.startsWith("ok");
}

} // namespace velmora
