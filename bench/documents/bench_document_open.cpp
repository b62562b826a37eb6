// Opening a 20 MB GBK text from the open dialog to a painted, scrollable editor, against
// QPlainTextEdit::setPlainText of the same decoded text in the same run. The bar: at most 1.5
// times setPlainText. Also prints where the time goes (read and decode on the worker, the editor).

#include "BenchText.h"

#include "app/ui/EditorAdapter.h"
#include "core/DataModule.h"
#include "documents/files/BackgroundWork.h"
#include "documents/files/HistoryStore.h"
#include "documents/files/TextDecoding.h"
#include "documents/files/WordConverter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

void paint(QPlainTextEdit &editor)
{
    editor.repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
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

    const QString text = makeText(20LL * 1024 * 1024);
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringEncoder("GB18030").encode(crlf));
    }

    QPlainTextEdit editor;
    editor.resize(900, 600);
    editor.show();
    EditorAdapter adapter(&editor);
    EditEditor documentEditor(&editor);
    OneFileDialog dialog;
    dialog.path = path;
    DocumentFiles files(DocumentServices{documentEditor, dialog, {}});
    WordConverter converter;
    BackgroundWork work;
    DocumentCommands commands(OpenServices{files, documentEditor, dialog, history, converter, work, {}, {}, {}});

    double bestOpen = 1e9, bestSet = 1e9, bestRead = 1e9;
    for (int round = 0; round < 3; ++round) {
        editor.clear();
        editor.document()->setModified(false);
        paint(editor);
        QElapsedTimer t;
        t.start();
        commands.SB_openClick();
        // The open ends in its continuation, once the worker has decoded the file.
        while (commands.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        paint(editor);
        bestOpen = std::min(bestOpen, msSince(t));
        if (editor.toPlainText().size() != text.size())
            std::printf("unexpected text after opening\n");

        t.restart();
        (void)readTextFile(path);
        bestRead = std::min(bestRead, msSince(t));

        editor.clear();
        paint(editor);
        t.restart();
        editor.setPlainText(text);
        paint(editor);
        bestSet = std::min(bestSet, msSince(t));
    }
    std::printf("20 MB GBK text, best of 3: open %.0f ms, setPlainText %.0f ms, ratio %.2f (bar 1.50); "
                "read+detect+decode alone %.0f ms\n",
                bestOpen, bestSet, bestOpen / bestSet, bestRead);
    return bestOpen / bestSet <= 1.5 ? 0 : 1;
}
