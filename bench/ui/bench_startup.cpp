// Start-up to a usable main window with an empty history and 1,000 drafts: the real data module,
// settings, voice and sound layer (the sound server of PULSE_SERVER when set), on the offscreen
// platform unless another was chosen. Prints the median of a few starts against the 1 s bar.

#include "core/DataModule.h"
#include "documents/drafts/DraftStore.h"
#include "app/ui/AppController.h"
#include "app/ui/Tf_vocarn.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home);
    QDir().mkpath(dir.path() + QStringLiteral("/runtime"));
    QFile::setPermissions(dir.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("VELMORA_HOME", QFile::encodeName(home));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path() + QStringLiteral("/runtime")));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString delivered = QStringLiteral(VELMORA_BUILD_DIR "/draft.dat");
    const QString database = home + QStringLiteral("/draft.dat");
    if (!QFile::copy(delivered, database)) {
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

    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        AppController controller;
        if (!controller.start()) {
            std::printf("bench_startup: the program did not start\n");
            return 1;
        }
        QApplication::processEvents(); // the first paint of the window
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("start-up to a usable window, empty history, 1,000 drafts: median %.1f ms, min %.1f ms, max %.1f ms "
                "(n=%zu, %s)\n",
                median, times.front(), times.back(), times.size(),
                qEnvironmentVariableIsSet("PULSE_SERVER") ? "with the sound server" : "default sound server");
    std::printf("bar: under 1000 ms: %s\n", median < 1000.0 ? "PASS" : "FAIL");
    return median < 1000.0 ? 0 : 1;
}
