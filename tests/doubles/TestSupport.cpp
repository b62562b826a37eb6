/*
 * Gives a test program folders and environment variables of its own, and caps its memory. A
 * PrivateTemporaryFolder set up in main covers the whole run, and each ProgramFolder narrows
 * VELMORA_HOME and XDG_RUNTIME_DIR to one test. privateProgramEnvironment copies whatever these
 * two hold when it is called, so a ProgramFolder has to be alive by then for a child to share it.
 * The result of noSoundServer reaches the exit code through one flag for the whole process.
 */
#include "tests/doubles/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmora::test {

namespace {
std::atomic<bool> g_soundSkipped = false;
} // namespace

bool noSoundServer()
{
    if (qEnvironmentVariableIsSet("PULSE_SERVER"))
        return false;
    g_soundSkipped = true;
    return true;
}

int testExitCode(int allTestsResult)
{
    // With a skip recorded, a result of 0 becomes 77, while a failing 1 passes through unchanged,
    // so a skip never hides a failure.
    return allTestsResult == 0 && g_soundSkipped ? kSkippedExitCode : allTestsResult;
}

// The old values are read here, before the body overwrites them. The separate flags are needed
// because qgetenv returns an empty array both for an unset variable and for an empty one.
ProgramFolder::ProgramFolder()
    : m_oldHome(qgetenv("VELMORA_HOME"))
    , m_oldRuntime(qgetenv("XDG_RUNTIME_DIR"))
    , m_hadHome(qEnvironmentVariableIsSet("VELMORA_HOME"))
    , m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
{
    QDir(m_dir.path()).mkpath(QStringLiteral("runtime"));
    // XDG_RUNTIME_DIR is meant to be a folder only its owner can use; mkpath alone would leave the
    // mode to the umask.
    QFile::setPermissions(m_dir.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    qputenv("VELMORA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/home")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path() + QStringLiteral("/runtime")));
}

ProgramFolder::~ProgramFolder()
{
    // This runs before m_dir is destroyed, so the variables stop naming the folder before it is
    // deleted.
    if (m_hadHome)
        qputenv("VELMORA_HOME", m_oldHome);
    else
        qunsetenv("VELMORA_HOME");
    if (m_hadRuntime)
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

QString ProgramFolder::path() const { return m_dir.path() + QStringLiteral("/home/"); }

PrivateTemporaryFolder::PrivateTemporaryFolder()
{
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    QByteArray pattern = base + "/velmora-test-XXXXXX";
    // mkdtemp writes the chosen name over the six X in place, so pattern holds the real path
    // afterwards. On failure the program ends rather than fall back to the shared folder.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "no private temporary folder under %s: %s\n", base.constData(), std::strerror(errno));
        std::exit(1);
    }
    m_path = pattern;
    ::mkdir((m_path + "/runtime").constData(), 0700);
    qputenv("TMPDIR", m_path);
    qputenv("XDG_RUNTIME_DIR", m_path + "/runtime");
}

PrivateTemporaryFolder::~PrivateTemporaryFolder()
{
    QDir(QFile::decodeName(m_path)).removeRecursively();
}

QProcessEnvironment privateProgramEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_HOME"), qEnvironmentVariable("VELMORA_HOME"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + home + QStringLiteral("/no-sound-server"));
    return env;
}

bool waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The last look at pred() counts a condition that came true just as the time ran out. One
        // that holds at the start returns true without any event delivered.
        if (t.elapsed() > timeoutMs)
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

QString sourceDir() { return qEnvironmentVariable("VELMORA_SOURCE_DIR", QStringLiteral(VELMORA_SOURCE_DIR_DEFAULT)); }
QString buildDir() { return qEnvironmentVariable("VELMORA_BUILD_DIR", QStringLiteral(VELMORA_BUILD_DIR_DEFAULT)); }

} // namespace velmora::test

namespace velmora::test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

AddressSpaceCap::AddressSpaceCap(qint64 headroom)
{
    if (kAddressSanitizer)
        return;
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 used = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // The line gives kilobytes: "VmSize: 2048 kB" leaves 2048 after the label is cut,
            // times 1024 is 2097152 bytes.
            if (line.startsWith("VmSize:"))
                used = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    rlimit old {};
    // Without a known size or limit no cap is set, and m_set stays false, so the destructor
    // changes nothing.
    if (used <= 0 || ::getrlimit(RLIMIT_AS, &old) != 0)
        return;
    rlimit cap = old;
    cap.rlim_cur = rlim_t(used + headroom);
    // Only the soft limit moves, so it can be raised again later without privileges. It may not
    // exceed the hard limit, or setrlimit would refuse it.
    if (old.rlim_max != RLIM_INFINITY && cap.rlim_cur > old.rlim_max)
        cap.rlim_cur = old.rlim_max;
    m_oldSoft = old.rlim_cur;
    m_oldHard = old.rlim_max;
    m_set = ::setrlimit(RLIMIT_AS, &cap) == 0;
}

AddressSpaceCap::~AddressSpaceCap()
{
    if (!m_set)
        return;
    const rlimit old{rlim_t(m_oldSoft), rlim_t(m_oldHard)};
    ::setrlimit(RLIMIT_AS, &old);
}

void AddressSpaceCap::capChild(qint64 bytes)
{
    if (kAddressSanitizer)
        return;
    rlimit cap {};
    if (::getrlimit(RLIMIT_AS, &cap) != 0)
        return;
    cap.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_AS, &cap);
}

} // namespace velmora::test
