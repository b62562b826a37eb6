// Start-up to the first painted main window, measured from outside: the real program is started
// as a new process (the sound server of PULSE_SERVER when set), with an empty history and 1,000
// drafts in a private copy of its folder, and the time runs from starting the process until the
// program reports its first paint (VELMORA_EXIT_AT_FIRST_PAINT). In turn with each start of the
// program, a bare Qt window with one plain text editor starts the same way, so that both medians
// come from one run on one display; which of the two starts first changes from run to run. A second
// after its first paint each reports the shared libraries it has loaded and its resident memory;
// the processor time each has used to its first paint (all threads) is printed beside.
//
// The runtime folder of each start is on a memory file system, as a desktop session's is.
// The bars are judged on an X display with accessibility on, as a user's desktop runs it: a private
// Xvfb server and a private session bus, on which the accessibility bus starts as on a desktop
// (the display of DISPLAY instead when QT_QPA_PLATFORM is xcb). The same measurement without a
// display (offscreen platform) follows for comparison. Medians against the bars: under 150 ms, and
// at most 1.6 times the bare window's time and memory.

#include "core/DataModule.h"
#include "documents/drafts/DraftStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

constexpr int kRuns = 15;
constexpr double kBarMs = 150;
constexpr double kBarRatio = 1.6;

struct Start {
    double ms = -1;     // to the first paint
    double cpuMs = -1;  // processor time to the first paint, all threads
    int libraries = -1; // shared libraries loaded a second later
    qint64 rssKb = -1;  // resident memory then
};

template <class T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files | QDir::Hidden)) {
        if (!QFile::copy(source.filePath(name), to + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// From starting the program to its report of the first paint, and what it reports when idle;
// ms -1 when it failed.
Start startOnce(const QString &program, QProcessEnvironment env, const QString &home, const QString &runtime)
{
    env.insert(QStringLiteral("VELMORA_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("VELMORA_EXIT_AT_FIRST_PAINT"), QStringLiteral("idle"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Start start;
    QByteArray out;
    while (clock.elapsed() < 20000) {
        if (!process.waitForReadyRead(20000 - int(clock.elapsed())))
            break;
        out += process.readAllStandardOutput();
        if (out.contains("first paint\n")) {
            start.ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    out += process.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("cpu "))
            start.cpuMs = line.mid(4).toDouble();
        else if (line.startsWith("libraries "))
            start.libraries = line.mid(10).toInt();
        else if (line.startsWith("rss "))
            start.rssKb = line.mid(4).toLongLong();
    }
    if (start.ms < 0)
        std::printf("%s did not report a paint; its errors: %s\n", qPrintable(program),
                    process.readAllStandardError().left(400).constData());
    return start;
}

void endProcess(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished();
}

// A private X server on a display number of its own (-displayfd), ended with the benchmark.
class PrivateDisplay {
public:
    explicit PrivateDisplay(const QString &folder)
    {
        const QString numberFile = folder + QStringLiteral("/display");
        m_server.start(QStringLiteral("/bin/sh"),
                       {QStringLiteral("-c"),
                        QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -auth /dev/null 3>\"$0\""),
                        numberFile});
        if (!m_server.waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && m_name.isEmpty(); ++i) {
            QThread::msleep(50);
            QFile file(numberFile);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray number = file.readAll().trimmed();
                if (!number.isEmpty())
                    m_name = QStringLiteral(":") + QString::fromLatin1(number);
            }
        }
    }
    ~PrivateDisplay() { endProcess(m_server); }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// A private session bus; the accessibility bus is started on it on demand, as on a desktop.
class PrivateSessionBus {
public:
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromLatin1(m_daemon.readLine().trimmed());
    }
    ~PrivateSessionBus() { endProcess(m_daemon); }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

struct Figures {
    bool ok = false;
    double ms = 0, bareMs = 0, minMs = 0, maxMs = 0;
    double cpuMs = 0, bareCpuMs = 0;
    int libraries = 0, bareLibraries = 0;
    qint64 rssKb = 0, bareRssKb = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir; // private (0700) and removed afterwards
    if (!dir.isValid())
        return 1;
    // Another build of the program may be given, to compare it under the same conditions.
    const QString program = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELMORA_PROGRAM_PATH);
    const QString templateHome = dir.filePath(QStringLiteral("template"));
    QDir().mkpath(templateHome);
    const QString database = templateHome + QStringLiteral("/draft.dat");
    if (!QFile::copy(QStringLiteral(VELMORA_DRAFT_DB_PATH), database)) {
        std::printf("bench_startup: the build made no draft.dat\n");
        return 1;
    }
    QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        TDM dm(DataModuleOptions{database});
        if (!dm.open())
            return 1;
        for (int i = 0; i < 1000; ++i) {
            DraftStore(dm).addDraft({0, QStringLiteral("草稿 %1").arg(i), i % 50,
                         QStringLiteral("欢迎光临，本店今日特价商品有：苹果、香蕉。第%1条。").arg(i)});
        }
    }
    const QString bare = QStringLiteral(VELMORA_BARE_WINDOW_PATH);
    // The runtime folders (XDG_RUNTIME_DIR, where the single-instance lock and socket live) on a
    // memory file system, as a desktop session's /run/user folder is; the homes on the disk.
    QTemporaryDir runtimeRoot(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                  ? QStringLiteral("/dev/shm/velmora-bench-XXXXXX")
                                  : dir.filePath(QStringLiteral("runtime-XXXXXX")));
    if (!runtimeRoot.isValid())
        return 1;
    int folders = 0;
    const auto freshFolder = [&](const QString &prefix) {
        const QString root = prefix == QLatin1String("runtime") ? runtimeRoot.path() : dir.path();
        const QString path = root + QLatin1Char('/') + prefix + QString::number(folders++);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    // A first start of each in the template writes the settings of a first run and warms the file
    // caches (and starts the accessibility bus); each timed start then gets a fresh copy of that
    // folder. The order of the two changes from run to run.
    const auto measure = [&](const QProcessEnvironment &env) {
        Figures f;
        if (startOnce(program, env, templateHome, freshFolder(QStringLiteral("runtime"))).ms < 0
            || startOnce(bare, env, templateHome, freshFolder(QStringLiteral("runtime"))).ms < 0)
            return f;
        std::vector<double> times, bareTimes, cpu, bareCpu;
        std::vector<int> libraries, bareLibraries;
        std::vector<qint64> memory, bareMemory;
        for (int run = 0; run < kRuns; ++run) {
            const QString home = freshFolder(QStringLiteral("home"));
            if (!copyFolder(templateHome, home))
                return f;
            Start s, b;
            if (run % 2 == 0) {
                s = startOnce(program, env, home, freshFolder(QStringLiteral("runtime")));
                b = startOnce(bare, env, home, freshFolder(QStringLiteral("runtime")));
            } else {
                b = startOnce(bare, env, home, freshFolder(QStringLiteral("runtime")));
                s = startOnce(program, env, home, freshFolder(QStringLiteral("runtime")));
            }
            if (s.ms < 0 || b.ms < 0)
                return f;
            times.push_back(s.ms);
            bareTimes.push_back(b.ms);
            cpu.push_back(s.cpuMs);
            bareCpu.push_back(b.cpuMs);
            libraries.push_back(s.libraries);
            bareLibraries.push_back(b.libraries);
            memory.push_back(s.rssKb);
            bareMemory.push_back(b.rssKb);
        }
        f.ok = true;
        f.ms = median(times);
        f.minMs = *std::min_element(times.begin(), times.end());
        f.maxMs = *std::max_element(times.begin(), times.end());
        f.bareMs = median(bareTimes);
        f.cpuMs = median(cpu);
        f.bareCpuMs = median(bareCpu);
        f.libraries = median(libraries);
        f.bareLibraries = median(bareLibraries);
        f.rssKb = median(memory);
        f.bareRssKb = median(bareMemory);
        return f;
    };
    const auto print = [](const char *where, const Figures &f) {
        std::printf("%s: velmora median %.1f ms (min %.1f, max %.1f, n=%d), bare Qt window with one plain text "
                    "editor in turn in the same run: median %.1f ms; %.2f x\n",
                    where, f.ms, f.minMs, f.maxMs, kRuns, f.bareMs, f.ms / f.bareMs);
        std::printf("%s: processor time to the first paint, all threads (median): velmora %.1f ms, bare window "
                    "%.1f ms; %.2f x\n",
                    where, f.cpuMs, f.bareCpuMs, f.cpuMs / f.bareCpuMs);
        std::printf("%s: libraries loaded (median): velmora %d, bare window %d\n", where, f.libraries, f.bareLibraries);
        std::printf("%s: idle resident memory (median, a second after the first paint): velmora %.1f MB, bare window "
                    "%.1f MB; %.2f x\n",
                    where, f.rssKb / 1024.0, f.bareRssKb / 1024.0, double(f.rssKb) / double(f.bareRssKb));
    };

    std::printf("start-up of velmora to its first painted window, from starting the process, empty history, 1,000 "
                "drafts, %s\n",
                qEnvironmentVariableIsSet("PULSE_SERVER") ? "the sound server of PULSE_SERVER" : "the default sound server");
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<PrivateDisplay> display;
    if (desktop.value(QStringLiteral("QT_QPA_PLATFORM")) != QLatin1String("xcb")
        || !desktop.contains(QStringLiteral("DISPLAY"))) {
        display = std::make_unique<PrivateDisplay>(dir.path());
        if (display->name().isEmpty()) {
            std::printf("bench_startup: no X server could be started (Xvfb)\n");
            return 1;
        }
        desktop.insert(QStringLiteral("DISPLAY"), display->name());
    }
    desktop.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    desktop.remove(QStringLiteral("WAYLAND_DISPLAY"));
    PrivateSessionBus bus;
    if (bus.address().isEmpty()) {
        std::printf("bench_startup: no session bus could be started (dbus-daemon)\n");
        return 1;
    }
    desktop.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    desktop.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const Figures onDisplay = measure(desktop);
    if (!onDisplay.ok)
        return 1;
    print("X display, accessibility on", onDisplay);

    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Figures withoutDisplay = measure(offscreen);
    if (!withoutDisplay.ok)
        return 1;
    print("offscreen, for comparison", withoutDisplay);

    const double timeRatio = onDisplay.ms / onDisplay.bareMs;
    const double memoryRatio = double(onDisplay.rssKb) / double(onDisplay.bareRssKb);
    std::printf("bar (X display): under %.0f ms: %s\n", kBarMs, onDisplay.ms < kBarMs ? "PASS" : "FAIL");
    std::printf("bar (X display): start-up at most %.1f x the bare window's: %.2f x %s\n", kBarRatio, timeRatio,
                timeRatio <= kBarRatio ? "PASS" : "FAIL");
    std::printf("bar (X display): idle memory at most %.1f x the bare window's: %.2f x %s\n", kBarRatio, memoryRatio,
                memoryRatio <= kBarRatio ? "PASS" : "FAIL");
    return onDisplay.ms < kBarMs && timeRatio <= kBarRatio && memoryRatio <= kBarRatio ? 0 : 1;
}
