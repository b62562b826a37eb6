// Filling the main draft grid with 10,000 drafts from the database: the query and the grid. Bar:
// under 200 ms.

#include "core/DataModule.h"
#include "documents/drafts/DraftStore.h"
#include "documents/drafts/ui/DraftGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmora;

// Copies the built draft.dat into a temporary folder, opens the copy through TDM and inserts
// 10,000 rows before any timing starts. Three rounds then query the store and refill the same
// visible grid, and the fastest round sets the exit code: 0 under 200 ms, otherwise 1, which is
// also returned when the database does not open.
int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("draft.dat"));
    QFile::copy(QStringLiteral(VELMORA_BUILD_DIR "/draft.dat"), db);
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TDM dm(DataModuleOptions{db, QString(), nullptr});
    if (!dm.open())
        return 1;
    {
        QSqlQuery q(dm.database());
        // One transaction holds all the inserts; without it each row would be committed on its own
        // and the set-up would be far slower.
        q.exec(QStringLiteral("begin"));
        q.prepare(QStringLiteral("insert into draft (name, orderno, memory) values (?, ?, ?)"));
        for (int i = 0; i < 10000; ++i) {
            q.addBindValue(QStringLiteral("通知第%1号").arg(i));
            q.addBindValue(i % 50);
            q.addBindValue(QStringLiteral("各位同事：今天下午三点在会议室开会，请准时参加。").repeated(4));
            q.exec();
        }
        QSqlQuery(dm.database()).exec(QStringLiteral("commit"));
    }
    DraftStore store(dm);
    DraftGrid grid;
    grid.resize(900, 300);
    grid.show();
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        fillDraftGrid(&grid, store.draftsByOrder());
        // Runs the events the fill has queued, such as repaints, inside the timed span.
        QCoreApplication::processEvents();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("fill the draft grid with %d drafts: %.0f ms (bar 200)\n", grid.rowCount(), best);
    return best < 200 ? 0 : 1;
}
