#include "audio/encoder/Mp3Encoder.h"

#include "core/FunctionUnit.h"
#include "core/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace velmora {

namespace {

constexpr qint64 kSaidChars = 400;

QByteArray nativePath(const QString &path) { return QFile::encodeName(QFileInfo(path).absoluteFilePath()); }

} // namespace

QString findLame() { return QStandardPaths::findExecutable(QStringLiteral("lame")); }

std::unique_ptr<Mp3Encoder> Mp3Encoder::start(const QString &lame, const QString &wavPath, const QString &mp3Path,
                                              QString *error)
{
    if (lame.isEmpty()) {
        *error = QStringLiteral("找不到MP3编码器 lame（请安装 lame 软件包）");
        return nullptr;
    }
    std::unique_ptr<Mp3Encoder> e(new Mp3Encoder);
    e->m_mp3Path = mp3Path;
    {
        QTemporaryFile log(TempDir() + QStringLiteral("lame-XXXXXX.log"));
        log.setAutoRemove(false);
        if (!log.open()) {
            *error = QStringLiteral("无法在 %1 建立临时文件").arg(TempDir());
            return nullptr;
        }
        e->m_errorLog = log.fileName();
    }

    // A socket rather than a pipe: send() with MSG_NOSIGNAL reports an encoder that has gone as an
    // error instead of ending the whole program with SIGPIPE.
    int sockets[2] = {-1, -1};
    const bool fromInput = wavPath.isEmpty();
    if (fromInput && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        *error = QStringLiteral("无法启动MP3编码器: %1").arg(systemErrorText(errno));
        return nullptr;
    }
    // Absolute paths, so that a file name starting with '-' is never taken for an option.
    const QByteArray program = QFile::encodeName(lame);
    const QByteArray in = fromInput ? QByteArray("-") : nativePath(wavPath);
    const QByteArray out = nativePath(mp3Path);
    const QByteArray log = QFile::encodeName(e->m_errorLog);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(in.constData()),
                    const_cast<char *>(out.constData()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fromInput)
        posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.constData(), O_WRONLY | O_TRUNC, 0600);
    const int spawned = posix_spawn(&e->m_pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (fromInput)
        ::close(sockets[1]);
    if (spawned != 0) {
        if (fromInput)
            ::close(sockets[0]);
        e->m_pid = -1;
        *error = QStringLiteral("无法启动MP3编码器 %1: %2").arg(lame, systemErrorText(spawned));
        QFile::remove(e->m_errorLog);
        return nullptr;
    }
    e->m_input = fromInput ? sockets[0] : -1;
    return e;
}

Mp3Encoder::~Mp3Encoder()
{
    if (m_pid > 0 && !m_waited)
        kill();
    closeInput();
    if (!m_errorLog.isEmpty())
        QFile::remove(m_errorLog);
}

void Mp3Encoder::closeInput()
{
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
}

bool Mp3Encoder::write(const char *data, qint64 length)
{
    if (m_input < 0)
        return false;
    while (length > 0) {
        const ssize_t sent = ::send(m_input, data, size_t(length), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            closeInput();
            return false;
        }
        data += sent;
        length -= sent;
    }
    return true;
}

void Mp3Encoder::terminate()
{
    m_killed = true;
    std::lock_guard lock(m_pidMutex);
    if (m_pid > 0 && !m_waited)
        ::kill(m_pid, SIGTERM);
}

void Mp3Encoder::reap()
{
    if (m_pid <= 0 || m_waited)
        return;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(m_pidMutex);
    m_status = status;
    m_waited = true;
}

void Mp3Encoder::kill()
{
    terminate();
    closeInput();
    reap();
}

QString Mp3Encoder::said() const
{
    QFile log(m_errorLog);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = log.size();
    log.seek(std::max<qint64>(0, size - 4 * kSaidChars));
    // lame redraws its progress line with carriage returns; only the last lines say what went wrong.
    QString text = QString::fromLocal8Bit(log.readAll()).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.trimmed().right(kSaidChars);
}

bool Mp3Encoder::finish(QString *error)
{
    closeInput();
    reap();
    if (m_killed) {
        *error = QStringLiteral("MP3编码已取消");
        return false;
    }
    const bool exited = WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
    const QFileInfo mp3(m_mp3Path);
    if (exited && mp3.isFile() && mp3.size() > 0)
        return true;
    QString reason;
    if (!WIFEXITED(m_status))
        reason = QStringLiteral("编码器异常结束");
    else if (WEXITSTATUS(m_status) != 0)
        reason = QStringLiteral("编码器返回错误代码 %1").arg(WEXITSTATUS(m_status));
    else
        reason = QStringLiteral("编码器没有写出文件");
    const QString words = said();
    *error = QStringLiteral("MP3文件 %1 没有生成: %2").arg(m_mp3Path, reason)
             + (words.isEmpty() ? QString() : QStringLiteral("\n") + words);
    return false;
}

bool Mp3Encoder::encodeFile(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error)
{
    std::unique_ptr<Mp3Encoder> e = start(lame, wavPath, mp3Path, error);
    return e && e->finish(error);
}

} // namespace velmora
