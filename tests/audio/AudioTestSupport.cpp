/*
 * Generates test tones, measures recorded sound, runs a PulseAudio server of its own and collects
 * recorded blocks. Samples are 16-bit and interleaved throughout. The server lives in a temporary
 * folder with its own home, runtime folder and socket, so a test can kill, pause or restart it
 * apart from the user's sound server. The constructor writes the server's script, and start()
 * launches it and waits until the socket answers. The capture's callback fills a buffer under a
 * mutex, and the tests read copies or totals of it under the same mutex.
 */
#include "tests/audio/AudioTestSupport.h"

#include "tests/doubles/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <csignal>
#include <numbers>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmora::test {

// amplitude is a share of full scale from 0 to 1; at 0.5 the peak is 16383.5, rounded to 16384.
// Above 1 the value no longer fits 16 bits. Half a second of stereo at 44100 gives 22050 frames,
// so 44100 samples, with the same value in both channels.
std::vector<qint16> sineTone(quint32 rate, int channels, double seconds, double frequency, double amplitude)
{
    const size_t frames = size_t(std::llround(rate * seconds));
    std::vector<qint16> out(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        const auto v = qint16(std::lround(32767.0 * amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate)));
        for (int c = 0; c < channels; ++c)
            out[i * size_t(channels) + size_t(c)] = v;
    }
    return out;
}

QByteArray wavImage(const std::vector<qint16> &samples, quint32 rate, int channels)
{
    // Sizes are in bytes. For 100 stereo frames at 44100 there are 200 samples and 400 data bytes;
    // the RIFF size is 436, the byte rate 176400 and the frame size 4.
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray image(44, '\0');
    char *h = image.data();
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h + at); };
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own eight leading bytes: 44 of header less 8 is 36.
    put32(4, 36 + dataBytes);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, quint16(channels));
    put32(24, rate);
    put32(28, rate * quint32(channels) * 2);
    put16(32, quint16(channels * 2));
    put16(34, 16);
    memcpy(h + 36, "data", 4);
    put32(40, dataBytes);
    for (qint16 s : samples) {
        char le[2];
        qToLittleEndian(s, le);
        image.append(le, 2);
    }
    return image;
}

// Looks at the first channel and returns about 1 for a pure tone at the given frequency and about
// 0 when the energy lies elsewhere. Loudness cancels out, because the power is divided by the
// total energy.
double toneShare(const qint16 *samples, size_t frames, int channels, quint32 rate, double frequency)
{
    if (frames == 0)
        return 0;
    // Goertzel: the power at one frequency.
    const double w = 2 * std::numbers::pi * frequency / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0, total = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double x = samples[i * size_t(channels)];
        total += x * x;
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Silence has no energy to share out, and the division below would be by zero.
    if (total <= 0)
        return 0;
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A pure tone of amplitude A over N samples gives power (A N / 2)^2 and total A^2 N / 2.
    return power / (total * double(frames) / 2);
}

// count is in samples over all channels, not in frames. The samples 3 and 4 give the root of 12.5,
// about 3.54.
double rms(const qint16 *samples, size_t count)
{
    if (count == 0)
        return 0;
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(count));
}

// ---------------------------------------------------------------- PrivatePulseServer

namespace {
// A socket file can exist before anyone listens on it, so a real connection is tried and closed at
// once.
bool acceptsConnections(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A path that exactly fills sun_path is refused too, because the terminating zero needs a
    // place.
    if (size_t(path.size()) >= sizeof(addr.sun_path))
        return false;
    memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}
} // namespace

PrivatePulseServer::PrivatePulseServer(const QStringList &sinks, Start when)
{
    // On any early return m_script stays empty, and start() then launches nothing and reports not
    // ready.
    if (!m_dir.isValid())
        return;
    const QString dir = m_dir.path();
    QDir(dir).mkpath(QStringLiteral("home/.config"));
    QDir(dir).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(dir + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The socket comes last: once it takes connections, the sinks are there.
    QString script;
    for (const QString &sink : sinks)
        script += QStringLiteral("load-module module-null-sink sink_name=%1 rate=44100 channels=2\n").arg(sink);
    // The first sink becomes the default, and its monitor the default source, so recording from
    // the default picks up what is played to the default.
    if (!sinks.isEmpty())
        script += QStringLiteral("set-default-sink %1\nset-default-source %1.monitor\n").arg(sinks.first());
    script += QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n").arg(dir);
    QFile pa(dir + QStringLiteral("/default.pa"));
    if (!pa.open(QIODevice::WriteOnly) || pa.write(script.toUtf8()) < 0)
        return;
    pa.close();
    m_script = pa.fileName();
    if (when == Start::Now)
        start();
}

bool PrivatePulseServer::start()
{
    // Calling this while the server runs just reports its state. After kill() it launches again
    // with the same script, at the same address.
    if (m_script.isEmpty() || m_process.state() != QProcess::NotRunning)
        return m_ready;
    const QString dir = m_dir.path();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server must not read the user's settings or use the user's runtime folder, nor inherit
    // the address of another server.
    env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/home/.config"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(dir + QStringLiteral("/pulse.log"));
    m_process.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("--system=no"), QStringLiteral("--disable-shm=yes"), QStringLiteral("-F"),
                     m_script});
    if (!m_process.waitForStarted(5000))
        return false;
    // The server is up once its socket takes connections.
    m_ready = waitUntil([&] { return acceptsConnections(dir + QStringLiteral("/native")); }, 10000);
    return m_ready;
}

PrivatePulseServer::~PrivatePulseServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    if (m_paused)
        resume();
    m_process.kill();
    m_process.waitForFinished(5000);
}

QByteArray PrivatePulseServer::address() const { return QFile::encodeName(QStringLiteral("unix:") + m_dir.path() + QStringLiteral("/native")); }

void PrivatePulseServer::kill()
{
    if (m_paused)
        resume();
    m_process.kill();
    m_process.waitForFinished(5000);
    m_ready = false;
}

void PrivatePulseServer::pause()
{
    // A stopped server keeps its sockets open, so clients see it hang rather than go away. The
    // check for a positive id matters, since kill() with 0 would stop the test's own process
    // group.
    if (m_process.processId() > 0 && ::kill(pid_t(m_process.processId()), SIGSTOP) == 0)
        m_paused = true;
}

void PrivatePulseServer::resume()
{
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), SIGCONT);
    m_paused = false;
}

bool PrivatePulseServer::suspendSink(const QString &sink, bool suspend)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("-s"), QString::fromUtf8(address()), QStringLiteral("suspend-sink"),
                                          sink, suspend ? QStringLiteral("1") : QStringLiteral("0")});
    // True means that pactl ended by itself within five seconds and reported success.
    return pactl.waitForFinished(5000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

// ---------------------------------------------------------------- Capture

RecordCallback Capture::callback()
{
    // The callback holds a plain pointer to this object, so the Capture has to outlive the
    // recording. length is in bytes, hence half as many samples.
    return [this](AudioHandle, const void *data, quint32 length) {
        std::lock_guard lock(m_mutex);
        const auto *s = static_cast<const qint16 *>(data);
        m_samples.insert(m_samples.end(), s, s + length / 2);
        ++m_blocks;
        // The counter stops at 0, and from then on the callback returns false. With stopAfter(2)
        // the first block leaves 1 and goes on, and the second leaves 0 and ends the recording,
        // its samples kept. A negative value never reaches 0, so it sets no limit.
        if (m_stopAfter > 0)
            --m_stopAfter;
        return m_stopAfter != 0;
    };
}

void Capture::stopAfter(int blocks)
{
    std::lock_guard lock(m_mutex);
    m_stopAfter = blocks;
}

size_t Capture::bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size() * 2;
}

int Capture::blocks() const
{
    std::lock_guard lock(m_mutex);
    return m_blocks;
}

std::vector<qint16> Capture::tail(int ms) const
{
    std::lock_guard lock(m_mutex);
    // Assumes 44100 stereo: 100 ms are 8820 samples. If less has been recorded, all of it is
    // returned.
    const size_t n = std::min(m_samples.size(), size_t(44100) * 2 * size_t(ms) / 1000);
    return std::vector<qint16>(m_samples.end() - qsizetype(n), m_samples.end());
}

void Capture::clear()
{
    std::lock_guard lock(m_mutex);
    // The samples go, but the block count and a pending stop stay as they are.
    m_samples.clear();
}

} // namespace velmora::test
