// Entry point: one copy per user, then the application's objects in their order.

#include "app/AppController.h"
#include "app/DesktopPlatform.h"
#include "app/ui/FirstPaintQueue.h"
#include "app/desktop/FontConfigWarmUp.h"
#include "app/desktop/InstanceMessenger.h"
#include "app/desktop/PluginPreload.h"
#include "app/desktop/QtMessageBoxes.h"
#include "app/desktop/SingleInstanceLock.h"
#include "app/window/Tf_vocarn.h"
#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"
#include "core/ToolkitTranslation.h"

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    const velmora::FontConfigWarmUp fonts;
    const std::jthread plugins(velmora::preloadPlugins);
    QApplication app(argc, argv);
    // The menu bar asks the session bus whether a global menu is there; the connection to the bus is
    // made meanwhile, on a thread of its own.
    const std::jthread sessionBus([] { QDBusConnection::sessionBus(); });
    // Before the first box: even the second-copy message has its button in Chinese.
    velmora::installToolkitTranslation();

    const QStringList files = velmora::commandLineFiles(QCoreApplication::arguments());
    velmora::SingleInstanceLock lock;
    velmora::InstanceMessenger messenger(velmora::SingleInstanceLock::runtimeFolder());
    if (!lock.tryAcquire()) {
        // A file for the running copy: it opens it and comes to the front.
        if (!files.isEmpty() && lock.error().isEmpty() && messenger.send(files))
            return 0;
        // Without a lock of its own a copy cannot tell whether another runs: better not to start.
        const QString text = lock.error().isEmpty() ? QStringLiteral("程序已经在运行中!") : lock.error();
        // Also on the error stream, for whoever started the copy from a terminal or a script.
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
        velmora::QtMessageBoxes().error(QStringLiteral("Velmora! !"), text);
        return 1;
    }

    // Only now that no other copy runs: new files that a killed copy left half written.
    velmora::AtomicFile::removeStale(velmora::AppDir());

    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The window may be hidden in the tray while a box closes: only the exit commands end the
    // program.
    QApplication::setQuitOnLastWindowClosed(false);

    int result = 0;
    {
        // The one place where the real platform services are chosen.
        const velmora::DesktopPlatform platform;
        velmora::AppController controller(platform.services());
        if (!controller.start())
            return controller.endedDuringStart() ? 0 : 1;
        messenger.listen([&controller](const QStringList &received) { controller.openFiles(received); });
        // Behind the start-up work that waits for the window's first paint.
        velmora::FirstPaintQueue &afterPaint = controller.window().firstPaint();
        if (!files.isEmpty())
            afterPaint.add([&controller, files] { controller.openFiles(files); });
        // For checks of an installed copy: start, show the window, end.
        if (qEnvironmentVariableIsSet("VELMORA_QUIT_WHEN_SHOWN"))
            afterPaint.add([] { QCoreApplication::exit(0); });
        result = QApplication::exec();
    }
    lock.release();
    return result;
}
