#include "audio/encoder/Mp3Encoder.h"

#include "core/FunctionUnit.h"
#include "core/HeldFiles.h"
#include "core/SpawnAttributes.h"
#include "core/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace velmora {

namespace {

constexpr qint64 kSaidChars = 400;
constexpr int kPollMs = 100;          // how often a blocked write looks for a cancel or a hang
constexpr int kReapSleepUs = 5000;    // how often the end of the encoder is looked for
constexpr int kTermGraceMs = 2000;    // from SIGTERM to SIGKILL

QByteArray nativePath(const QString &path) { return QFile::encodeName(QFileInfo(path).absoluteFilePath()); }

} // namespace

QString findLame() { return QStandardPaths::findExecutable(QStringLiteral("lame")); }

QStringList Mp3Encoder::removeStaleLogs() { return removeUnheldWorkFiles(TempDir(), QStringLiteral("lame-"), QStringLiteral(".log")); }

std::unique_ptr<Mp3Encoder> Mp3Encoder::start(const QString &lame, const QString &wavPath, const QString &mp3Path,
                                              QString *error, const Mp3EncoderOptions &options)
{
    if (lame.isEmpty()) {
        *error = QStringLiteral("找不到MP3编码器 lame（请安装 lame 软件包）");
        return nullptr;
    }
    std::unique_ptr<Mp3Encoder> e(new Mp3Encoder);
    e->m_mp3Path = mp3Path;
    e->m_shownPath = options.shownPath.isEmpty() ? mp3Path : options.shownPath;
    e->m_stallMs = std::max(1, options.stallMs);
    // Held while we and the encoder run: what a killed one leaves, the next export removes.
    e->m_logFd = createWorkFile(TempDir(), QStringLiteral("lame-"), QStringLiteral(".log"), &e->m_errorLog);
    if (e->m_logFd < 0) {
        *error = QStringLiteral("无法在 %1 建立临时文件: %2").arg(TempDir(), systemErrorText(errno));
        return nullptr;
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
    QList<QByteArray> args{QFile::encodeName(lame)};
    for (const QString &a : options.arguments)
        args << a.toLocal8Bit();
    args << (fromInput ? QByteArray("-") : nativePath(wavPath)) << nativePath(mp3Path);
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fromInput)
        posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, e->m_logFd, STDERR_FILENO);
    const SpawnAttributes attributes;
    const int spawned = posix_spawn(&e->m_pid, argv[0], &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (fromInput)
        ::close(sockets[1]);
    if (spawned != 0) {
        if (fromInput)
            ::close(sockets[0]);
        e->m_pid = -1;
        *error = QStringLiteral("无法启动MP3编码器 %1: %2").arg(lame, systemErrorText(spawned));
        return nullptr;
    }
    if (fromInput) {
        // Our end never blocks: write() waits in poll(), where it can see a hung encoder.
        fcntl(sockets[0], F_SETFL, fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
        e->m_input = sockets[0];
    }
    return e;
}

Mp3Encoder::~Mp3Encoder()
{
    if (m_pid > 0 && !m_waited)
        kill();
    closeInput();
    if (!m_errorLog.isEmpty())
        QFile::remove(m_errorLog);
    if (m_logFd >= 0)
        ::close(m_logFd);
}

void Mp3Encoder::closeInput()
{
    if (m_input >= 0) {
        ::close(m_input);
        m_input = -1;
    }
}

void Mp3Encoder::signal(int sig)
{
    std::lock_guard lock(m_pidMutex);
    if (m_pid > 0 && !m_waited)
        ::kill(m_pid, sig);
}

void Mp3Encoder::hung()
{
    m_hung = true;
    signal(SIGKILL);
    closeInput();
}

bool Mp3Encoder::write(const char *data, qint64 length)
{
    if (m_input < 0)
        return false;
    auto lastProgress = std::chrono::steady_clock::now();
    while (length > 0) {
        if (m_killed.load()) {
            closeInput();
            return false;
        }
        const ssize_t sent = ::send(m_input, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            length -= sent;
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            closeInput();
            return false;
        }
        // The encoder is behind: wait for room, a little at a time, so that a cancel or a hang is
        // seen within a fraction of a second.
        pollfd p{m_input, POLLOUT, 0};
        ::poll(&p, 1, kPollMs);
        if (std::chrono::steady_clock::now() - lastProgress > std::chrono::milliseconds(m_stallMs)) {
            hung();
            return false;
        }
    }
    return true;
}

void Mp3Encoder::terminate()
{
    m_killed = true;
    signal(SIGTERM);
}

bool Mp3Encoder::reapNow()
{
    if (m_pid <= 0 || m_waited)
        return true;
    int status = 0;
    pid_t got;
    do {
        got = waitpid(m_pid, &status, WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0)
        return false;
    std::lock_guard lock(m_pidMutex);
    m_status = status;
    m_waited = true;
    return true;
}

void Mp3Encoder::reap()
{
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    qint64 lastSize = -1;
    std::optional<Clock::time_point> askedToEnd;
    bool killed = false;
    while (!reapNow()) {
        ::usleep(kReapSleepUs);
        const auto now = Clock::now();
        if (killed)
            continue; // SIGKILL cannot be refused; only the kernel's reaping is left
        if (m_killed.load()) {
            // Asked to end: a moment to let go of its files, then it is made to.
            if (!askedToEnd)
                askedToEnd = now;
            if (now - *askedToEnd > std::chrono::milliseconds(kTermGraceMs)) {
                signal(SIGKILL);
                killed = true;
            }
            continue;
        }
        // Working means writing: the output grows every few frames.
        const qint64 size = QFileInfo(m_mp3Path).size();
        if (size != lastSize) {
            lastSize = size;
            lastProgress = now;
        } else if (now - lastProgress > std::chrono::milliseconds(m_stallMs)) {
            m_hung = true;
            signal(SIGKILL);
            killed = true;
        }
    }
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
    if (m_hung) {
        *error = QStringLiteral("MP3编码器停止了响应（%1 秒没有进展），已被结束；MP3文件 %2 没有生成")
                     .arg(m_stallMs / 1000.0, 0, 'f', m_stallMs % 1000 ? 1 : 0)
                     .arg(m_shownPath);
        return false;
    }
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
    *error = QStringLiteral("MP3文件 %1 没有生成: %2").arg(m_shownPath, reason)
             + (words.isEmpty() ? QString() : QStringLiteral("\n") + words);
    return false;
}

bool Mp3Encoder::encodeFile(const QString &lame, const QString &wavPath, const QString &mp3Path, QString *error)
{
    std::unique_ptr<Mp3Encoder> e = start(lame, wavPath, mp3Path, error);
    return e && e->finish(error);
}

} // namespace velmora

namespace velmora {

namespace {
constexpr qint64 kHeldBytes = 2 * (Mp3PieceEncoder::kDelaySamples + Mp3PieceEncoder::kFrameSamples);
constexpr qsizetype kWavHeaderBytes = 44;
// A sample this close to zero is silence (-60 dB): the trim may take it.
constexpr int kQuietLevel = 32;

qint64 trailingQuietSamples(const QByteArray &samples)
{
    qint64 n = 0;
    for (qsizetype i = samples.size() - 2; i >= 0; i -= 2) {
        const qint16 v = qint16(quint16(quint8(samples[i])) | quint16(quint8(samples[i + 1])) << 8);
        if (std::abs(int(v)) > kQuietLevel)
            break;
        ++n;
    }
    return n;
}
} // namespace

qint64 Mp3PieceEncoder::framesFor(qint64 samples)
{
    return std::max<qint64>(3, (samples + kFrameSamples / 2) / kFrameSamples);
}

qint64 Mp3PieceEncoder::trimFor(qint64 samples)
{
    const qint64 keep = std::clamp<qint64>((framesFor(samples) - 1) * kFrameSamples - kDelaySamples + kFrameSamples / 2,
                                           0, samples);
    return samples - keep;
}

std::unique_ptr<Mp3PieceEncoder> Mp3PieceEncoder::start(const QString &lame, const QString &mp3Path, QString *error,
                                                        int stallMs)
{
    Mp3EncoderOptions options;
    options.arguments = {QStringLiteral("-t")}; // no tag frame
    options.stallMs = stallMs;
    std::unique_ptr<Mp3Encoder> encoder = Mp3Encoder::start(lame, QString(), mp3Path, error, options);
    if (!encoder)
        return nullptr;
    std::unique_ptr<Mp3PieceEncoder> piece(new Mp3PieceEncoder);
    piece->m_encoder = std::move(encoder);
    return piece;
}

bool Mp3PieceEncoder::write(const char *data, qint64 length)
{
    if (m_header.size() < kWavHeaderBytes) {
        const qint64 take = std::min<qint64>(length, kWavHeaderBytes - m_header.size());
        m_header.append(data, take);
        data += take;
        length -= take;
        if (m_header.size() == kWavHeaderBytes && !m_encoder->write(m_header.constData(), m_header.size()))
            return false;
    }
    if (length <= 0)
        return true;
    m_samples += length / 2;
    m_held.append(data, length);
    // Everything but the tail the trim may take goes on at once.
    const qint64 passOn = (m_held.size() - kHeldBytes) & ~qint64(1);
    if (passOn <= 0)
        return true;
    const bool ok = m_encoder->write(m_held.constData(), passOn);
    m_held.remove(0, passOn);
    return ok;
}

bool Mp3PieceEncoder::finish(QString *error, bool last)
{
    if (last) {
        const QByteArray silence(2 * kLastSilenceSamples, '\0');
        const bool ok = m_encoder->write(m_held.constData(), m_held.size()) && m_encoder->write(silence.constData(), silence.size());
        m_held.clear();
        // The encoder's own count for all it was given.
        m_frames = (m_samples + kLastSilenceSamples + kDelaySamples) / kFrameSamples + 1;
        if (!ok) {
            m_encoder->finish(error);
            return false;
        }
        return m_encoder->finish(error);
    }
    // The trim must take only silence: a piece that ends in less (the engine's pause after a
    // sentence is shorter at fast rates) gets silence added until it does, rather than lose the
    // end of its speech. The joined WAV gets the same silence (padding()), so that both files,
    // and the subtitles, keep one time line.
    const qint64 quiet = trailingQuietSamples(m_held);
    m_padding = 0;
    while (trimFor(m_samples + m_padding) > quiet + m_padding)
        ++m_padding;
    m_held.append(QByteArray(2 * m_padding, '\0'));
    m_samples += m_padding;
    // The encoder makes floor((n + delay) / frame) + 1 frames of n samples: give it an n in the
    // middle of the range that makes them last as long as the sound did.
    m_frames = framesFor(m_samples);
    const qint64 trimmed = trimFor(m_samples);
    const qint64 heldKept = std::max<qint64>(0, m_held.size() - 2 * trimmed);
    if (heldKept > 0 && !m_encoder->write(m_held.constData(), heldKept)) {
        m_encoder->finish(error);
        return false;
    }
    m_held.clear();
    return m_encoder->finish(error);
}

} // namespace velmora
