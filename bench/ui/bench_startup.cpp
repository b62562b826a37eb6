// Start-up to the first painted main window, measured from outside: the real program is started
// as a new process (offscreen platform unless another was chosen, the sound server of
// PULSE_SERVER when set), with an empty history and 1,000 drafts in a private copy of its folder,
// and the time runs from starting the process until the program reports its first paint
// (VELMORA_EXIT_AT_FIRST_PAINT). Median of several starts against the bar.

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

// Milliseconds from starting the program to its report of the first paint; -1 when it failed.
double startOnce(const QString &program, const QString &home, const QString &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELMORA_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("VELMORA_EXIT_AT_FIRST_PAINT"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double ms = -1;
    QByteArray out;
    while (clock.elapsed() < 20000) {
        if (!process.waitForReadyRead(20000 - int(clock.elapsed())))
            break;
        out += process.readAllStandardOutput();
        if (out.contains("first paint\n")) {
            ms = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    if (ms < 0)
        std::printf("the program did not report a paint; its errors: %s\n",
                    process.readAllStandardError().left(400).constData());
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir; // private (0700) and removed afterwards
    if (!dir.isValid())
        return 1;
    const QString program = QStringLiteral(VELMORA_PROGRAM_PATH);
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
    if (startOnce(program, templateHome, runtimeFolder(-1)) < 0)
        return 1;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const QString home = dir.filePath(QStringLiteral("home%1").arg(run));
        if (!copyFolder(templateHome, home))
            return 1;
        const double ms = startOnce(program, home, runtimeFolder(run));
        if (ms < 0)
            return 1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("start-up of velmora to its first painted window, from starting the process (%s platform, %s), "
                "empty history, 1,000 drafts: median %.1f ms, min %.1f ms, max %.1f ms (n=%zu)\n",
                qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData(),
                qEnvironmentVariableIsSet("PULSE_SERVER") ? "the sound server of PULSE_SERVER"
                                                          : "the default sound server",
                median, times.front(), times.back(), times.size());
    std::printf("bar: under %.0f ms: %s\n", kBarMs, median < kBarMs ? "PASS" : "FAIL");
    return median < kBarMs ? 0 : 1;
}
