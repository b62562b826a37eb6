// Opening a 10-page .docx (made by the office here) through the Open command with the real busy
// indicator, while a 5 ms timer on the user-interface thread notes the longest gap between its
// ticks. Bar: the user-interface thread never blocks for more than 50 ms.

#include "BenchText.h"

#include "core/DataModule.h"
#include "documents/files/HistoryStore.h"
#include "documents/files/WordConverter.h"
#include "documents/ui/BusyIndicatorWork.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        std::printf("no office installed: skipped\n");
        return 0;
    }
    QTemporaryDir dir;
    // The program folder too: the open dialog's last folder is kept in its settings file.
    qputenv("VELMORA_HOME", QFile::encodeName(dir.path()));
    const QString db = dir.filePath(QStringLiteral("draft.dat"));
    QFile::copy(QStringLiteral(VELMORA_BUILD_DIR "/draft.dat"), db);
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TDM dm(DataModuleOptions{db, QString(), nullptr});
    if (!dm.open())
        return 1;
    HistoryStore history(dm);

    // About ten pages: 7,000 characters in paragraphs.
    const QString source = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write(makeText(14'000).toUtf8());
    }
    QProcess maker;
    maker.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("p"))).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--infilter=Text (encoded):UTF8"),
                         QStringLiteral("--convert-to"), QStringLiteral("docx"), QStringLiteral("--outdir"), dir.path(),
                         source});
    maker.waitForFinished(120'000);
    const QString docx = dir.filePath(QStringLiteral("report.docx"));

    QWidget window;
    window.resize(900, 600);
    QPlainTextEdit editor(&window);
    editor.resize(900, 600);
    window.show();
    EditEditor documentEditor(&editor);
    OneFileDialog dialog;
    dialog.path = docx;
    DocumentFiles files(DocumentServices{documentEditor, dialog, {}});
    WordConverter converter;
    BusyIndicatorWork work(&window);
    DocumentCommands commands(OpenServices{files, documentEditor, dialog, history, converter, work, {}, {}, {}});

    QElapsedTimer sinceTick;
    double longest = 0;
    double openedMs = 0;
    bool started = false;
    QTimer ticker;
    ticker.setInterval(5);
    QElapsedTimer total;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, msSince(sinceTick));
        sinceTick.restart();
        // The open ends in its continuation, once the conversion is over.
        if (started && !commands.isBusy()) {
            openedMs = msSince(total);
            ticker.stop();
            app.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        total.start();
        ticker.start();
        commands.SB_openClick();
        started = true;
    });
    app.exec();
    std::printf("10-page docx: opened in %.0f ms, %lld characters; longest gap on the user-interface thread "
                "%.0f ms (bar 50)\n",
                openedMs, static_cast<long long>(editor.toPlainText().size()), longest);
    return longest <= 50 ? 0 : 1;
}
