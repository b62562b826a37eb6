#include "app/ui/InstanceMessenger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QUrl>

namespace velmora {

namespace {

// One message: the file names as UTF-8, one a line, closed by an empty line.
QByteArray encode(const QStringList &files)
{
    QByteArray bytes;
    for (const QString &f : files) {
        if (f.contains(QLatin1Char('\n')))
            continue; // no such name reaches the other side in pieces
        bytes += f.toUtf8() + '\n';
    }
    return bytes + '\n';
}

} // namespace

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
    if (m_server)
        m_server->close();
}

bool InstanceMessenger::listen(std::function<void(const QStringList &)> received)
{
    m_received = std::move(received);
    if (m_path.isEmpty())
        return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left here is a dead copy's.
    QLocalServer::removeServer(m_path);
    if (!m_server->listen(m_path))
        return false;
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                QStringList files;
                QByteArray buffer = socket->peek(socket->bytesAvailable());
                // The message is whole once its closing empty line arrived.
                if (!buffer.endsWith("\n\n") && buffer != "\n")
                    return;
                socket->readAll();
                for (const QByteArray &line : buffer.split('\n')) {
                    if (!line.isEmpty())
                        files.append(QString::fromUtf8(line));
                }
                socket->write("ok\n");
                socket->flush();
                // Later, not inside the socket's own signal: opening may ask questions.
                QMetaObject::invokeMethod(this, [this, files] {
                    if (m_received)
                        m_received(files);
                }, Qt::QueuedConnection);
            });
        }
    });
    return true;
}

bool InstanceMessenger::send(const QStringList &files, int timeoutMs) const
{
    if (m_path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(files));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readLine().startsWith("ok");
}

} // namespace velmora
