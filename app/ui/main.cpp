// Entry point: one copy per user, then the application's objects in their order.

#include "app/ui/AppController.h"
#include "app/ui/QtMessageBoxes.h"
#include "app/ui/SingleInstanceLock.h"
#include "core/AtomicFile.h"
#include "core/FunctionUnit.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    velmora::SingleInstanceLock lock;
    if (!lock.tryAcquire()) {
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
        velmora::AppController controller;
        if (!controller.start())
            return 1;
        // For checks of an installed copy: start, show the window, end.
        if (qEnvironmentVariableIsSet("VELMORA_QUIT_WHEN_SHOWN"))
            QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
        result = QApplication::exec();
    }
    lock.release();
    return result;
}
