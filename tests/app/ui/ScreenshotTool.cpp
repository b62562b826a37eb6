// Draws the program's windows into PNG files: the main window (the find strip closed and open),
// each settings page, the voice guide, the recorder and a message box. Run by
// scripts/make-screenshots.sh under a private X server; the sound and speech layers are doubles,
// everything on the screen is the program's own.

#include "tests/app/ui/WindowTour.h"
#include "tests/doubles/DeliveredDatabase.h"
#include "tests/doubles/TestSupport.h"
#include "core/ToolkitTranslation.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    velmora::installToolkitTranslation();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    velmora::test::ProgramFolder folder;
    if (velmora::test::copyDeliveredDatabase(folder).isEmpty()) {
        std::fprintf(stderr, "no draft.dat in the build folder\n");
        return 1;
    }
    auto program = velmora::test::startProgramForTour();
    if (!program)
        return 1;
    int faults = 0;
    velmora::test::tourWindows(*program, [&](const QString &name, QWidget *window) {
        // With the window manager's frame when there is one (the title bar shows the title).
        QPixmap shot;
        if (QScreen *screen = window->screen()) {
            const QRect frame = window->frameGeometry();
            shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        }
        if (shot.isNull())
            shot = window->grab();
        const QString file = out + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!shot.save(file))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        const QStringList cut = velmora::test::cutCaptions(window);
        for (const QString &fault : cut)
            std::printf("%s: cut off: %s\n", qPrintable(name), qPrintable(fault));
        faults += int(cut.size());
        std::printf("%s\n", qPrintable(file));
    });
    return faults == 0 ? 0 : 3;
}
