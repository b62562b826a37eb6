// Start-up to the first painted main window, measured from outside: the real program is started
// as a new process (offscreen platform unless another was chosen, the sound server of
// PULSE_SERVER when set), with an empty history and 1,000 drafts in a private copy of its folder,
// and the time runs from starting the process until the program reports its first paint
// (VELMORA_EXIT_AT_FIRST_PAINT). In turn with each start of the program, a bare Qt window with one
// plain text editor starts the same way, so that both medians come from one run on one display;
// a second after its first paint each reports the shared libraries it has loaded and its resident
// memory. Medians against the bars: under 150 ms, and at most 1.6 times the bare window's time and
// memory.

#include "core/DataModule.h"
#include "documents/drafts/DraftStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int kRuns = 9;
constexpr double kBarMs = 150;
constexpr double kBarRatio = 1.6;

struct Start {
    double ms = -1;     // to the first paint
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
Start startOnce(const QString &program, const QString &home, const QString &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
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
        if (line.startsWith("libraries "))
            start.libraries = line.mid(10).toInt();
        else if (line.startsWith("rss "))
            start.rssKb = line.mid(4).toLongLong();
    }
    if (start.ms < 0)
        std::printf("%s did not report a paint; its errors: %s\n", qPrintable(program),
                    process.readAllStandardError().left(400).constData());
    return start;
}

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
    const auto runtimeFolder = [&](int run) {
        const QString path = dir.filePath(QStringLiteral("runtime%1").arg(run));
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };

    // A first start in the template writes the settings of a first run and warms the file caches;
    // each timed start then gets a fresh copy of that folder.
    const QString bare = QStringLiteral(VELMORA_BARE_WINDOW_PATH);
    if (startOnce(program, templateHome, runtimeFolder(-1)).ms < 0 || startOnce(bare, templateHome, runtimeFolder(-2)).ms < 0)
        return 1;
    std::vector<double> times, bareTimes;
    std::vector<int> libraries, bareLibraries;
    std::vector<qint64> memory, bareMemory;
    for (int run = 0; run < kRuns; ++run) {
        const QString home = dir.filePath(QStringLiteral("home%1").arg(run));
        if (!copyFolder(templateHome, home))
            return 1;
        const Start s = startOnce(program, home, runtimeFolder(run));
        const Start b = startOnce(bare, home, runtimeFolder(100 + run));
        if (s.ms < 0 || b.ms < 0)
            return 1;
        times.push_back(s.ms);
        bareTimes.push_back(b.ms);
        libraries.push_back(s.libraries);
        bareLibraries.push_back(b.libraries);
        memory.push_back(s.rssKb);
        bareMemory.push_back(b.rssKb);
    }
    const double bareMedian = median(bareTimes);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("start-up of velmora to its first painted window, from starting the process (%s platform, %s), "
                "empty history, 1,000 drafts: median %.1f ms, min %.1f ms, max %.1f ms (n=%zu)\n",
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData(),
                qEnvironmentVariableIsSet("PULSE_SERVER") ? "the sound server of PULSE_SERVER"
                                                          : "the default sound server",
                median, times.front(), times.back(), times.size());
    const qint64 rss = ::median(memory), bareRss = ::median(bareMemory);
    std::printf("bare Qt window with one plain text editor, in turn in the same run: median %.1f ms\n", bareMedian);
    std::printf("libraries loaded (median): velmora %d, bare window %d\n", ::median(libraries), ::median(bareLibraries));
    std::printf("idle resident memory (median, a second after the first paint): velmora %.1f MB, bare window %.1f MB\n",
                rss / 1024.0, bareRss / 1024.0);
    const double timeRatio = median / bareMedian, memoryRatio = double(rss) / double(bareRss);
    std::printf("bar: under %.0f ms: %s\n", kBarMs, median < kBarMs ? "PASS" : "FAIL");
    std::printf("bar: start-up at most %.1f x the bare window's: %.2f x %s\n", kBarRatio, timeRatio,
                timeRatio <= kBarRatio ? "PASS" : "FAIL");
    std::printf("bar: idle memory at most %.1f x the bare window's: %.2f x %s\n", kBarRatio, memoryRatio,
                memoryRatio <= kBarRatio ? "PASS" : "FAIL");
    return median < kBarMs && timeRatio <= kBarRatio && memoryRatio <= kBarRatio ? 0 : 1;
}
