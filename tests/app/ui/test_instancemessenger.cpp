// The socket between a second start and the running copy, with real sockets in a private folder:
// what arrives, and that no peer, however it behaves, stops the running copy from listening.

#include "app/desktop/InstanceMessenger.h"
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::waitUntil;

namespace {

class Messenger : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(server.listen([this](const QStringList &files) { received.append(files); }));
    }

    // A second start's send, on a thread of its own while this one serves the socket.
    bool sendFromElsewhere(const QStringList &files)
    {
        std::future<bool> sent = std::async(std::launch::async, [this, files] { return client.send(files); });
        EXPECT_TRUE(waitUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return sent.get();
    }

    // A raw connection, as any process of the user could make one.
    int connectRaw()
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(server.socketPath());
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
        return fd;
    }

    QTemporaryDir folder;
    InstanceMessenger server{folder.path() + QLatin1Char('/')};
    InstanceMessenger client{folder.path() + QLatin1Char('/')};
    QList<QStringList> received;
};

} // namespace

TEST_F(Messenger, FilesArriveAbsoluteAndOnlyAFewOfThem)
{
    // A relative name is taken against the sender's folder, not the running copy's.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    QStringList many{QStringLiteral("通知.txt")};
    for (int i = 0; i < 10; ++i)
        many.append(QStringLiteral("/tmp/file%1.txt").arg(i));
    const bool sent = sendFromElsewhere(many);
    QDir::setCurrent(before);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    const QStringList files = received.first();
    ASSERT_EQ(files.size(), InstanceMessenger::kMaxFiles);
    EXPECT_EQ(files.first(), QDir(folder.path()).absoluteFilePath(QStringLiteral("通知.txt")));
    EXPECT_EQ(files.at(1), QStringLiteral("/tmp/file0.txt"));
}

TEST_F(Messenger, PeersThatMisbehaveAreDroppedAndTheNextSendStillArrives)
{
    server.setIdleTimeout(300);
    const struct {
        const char *what;
        QByteArray bytes; // what the peer sends before it waits
        bool answered;
    } peers[] = {
        // Whole, with its closing line: only the size can refuse it, not the idle timeout.
        {"a message larger than any few file names",
         "/tmp/" + QByteArray(InstanceMessenger::kMaxMessage + 10, 'x') + "\n\n", false},
        {"a message that never ends", QByteArray("/tmp/a.txt\n"), false},
        {"nothing at all", QByteArray(), false},
        {"relative names only", QByteArray("a.txt\n../b.txt\n\n"), true},
    };
    for (const auto &p : peers) {
        SCOPED_TRACE(p.what);
        const int fd = connectRaw();
        if (!p.bytes.isEmpty()) {
            ASSERT_EQ(::send(fd, p.bytes.constData(), size_t(p.bytes.size()), MSG_NOSIGNAL), p.bytes.size());
        }
        // The running copy closes the connection, after its answer or without one.
        QByteArray answer;
        ASSERT_TRUE(waitUntil([&] {
            char chunk[64];
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
            if (n > 0)
                answer.append(chunk, qsizetype(n));
            return n == 0 || (n < 0 && errno != EAGAIN);
        }));
        EXPECT_EQ(answer == "ok\n", p.answered);
        ::close(fd);
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return server.peerCount() == 0; }));
    ASSERT_TRUE(sendFromElsewhere({QStringLiteral("/tmp/after.txt")}));
    EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
}

TEST_F(Messenger, ManyIdleConnectionsNeitherStopTheListeningNorKeepASendOut)
{
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(connectRaw());
        QCoreApplication::processEvents(); // the running copy accepts as they come
    }
    ASSERT_TRUE(sendFromElsewhere({QStringLiteral("/tmp/wanted.txt")}));
    EXPECT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_LE(server.peerCount(), InstanceMessenger::kMaxPeers);
    for (const int fd : idle)
        ::close(fd);
    // The socket is still there for the next start.
    EXPECT_TRUE(QFileInfo::exists(server.socketPath()));
    ASSERT_TRUE(sendFromElsewhere({QStringLiteral("/tmp/again.txt")}));
    EXPECT_TRUE(waitUntil([&] { return received.size() == 2; }));
}

TEST_F(Messenger, NobodyListeningIsAFailureNotAWait)
{
    QTemporaryDir empty;
    InstanceMessenger lonely(empty.path() + QLatin1Char('/'));
    EXPECT_FALSE(lonely.send({QStringLiteral("/tmp/x.txt")}, 500));
}
