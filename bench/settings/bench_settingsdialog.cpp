// Opening the settings dialog with 1,000 pause symbols and the 48 announcement rows: the first
// opening (the window is made then) and later ones, on the real data module. Bar: under 150 ms.

#include "core/DataModule.h"
#include "core/IniFile.h"
#include "dialogs/AnnouncementTable.h"
#include "dialogs/PauseTableModel.h"
#include "dialogs/ui/TFdelaytime.h"
#include "timeservices/TellTimeStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

// Feeds the dialog's announcement table from the data module's store. Each rows() call reads the
// records anew, so a change made through setPlay() shows up at the next read.
class TellTimes final : public AnnouncementSource {
public:
    explicit TellTimes(TDM &dm)
        : m_store(dm)
    {
    }
    QList<AnnouncementRow> rows() override
    {
        QList<AnnouncementRow> rows;
        for (const TellTimeRecord &r : m_store.tellTimes())
            rows.append({r.id, r.stime, r.text, r.vocarn, r.isPlay});
        return rows;
    }
    bool setPlay(int id, bool isPlay) override { return m_store.setTellTimePlay(id, isPlay); }

private:
    TellTimeStore m_store;
};

// Takes a copy because it sorts. The vector must not be empty; the seven rounds give index 3, the
// true middle, while an even count would give the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the data module, so the folder is removed only after the module that uses
    // the file in it is gone.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("draft.dat"));
    if (!QFile::copy(QStringLiteral(VELMORA_BUILD_DIR "/draft.dat"), db)) {
        std::printf("bench_settingsdialog: no delivered draft.dat\n");
        return 1;
    }
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TDM dm(DataModuleOptions{db});
    if (!dm.open())
        return 1;
    PauseStore pauses(dm);
    // Tops up whatever the delivered file already holds: with 40 symbols there, 960 are added. The
    // list is read again before each addition, but none of this is timed.
    while (pauses.delayTimes().size() < 1000)
        pauses.appendDelayTime({-1, QStringLiteral("符号"), QStringLiteral("，"), 300, true});
    TellTimes tellTimes(dm);
    const IniFile settings(dir.filePath(QStringLiteral("setinfo.ini")));
    const QStringList voices{QStringLiteral("男声 国语 - Chinese (Mandarin, latin as Pinyin)"),
                             QStringLiteral("男声 粤语 - Chinese (Cantonese)"), QStringLiteral("English (America)")};

    std::vector<double> first, again;
    for (int round = 0; round < 7; ++round) {
        // New models and a new dialog in each round give seven real first openings rather than
        // one. The models are built before the clock starts and, declared ahead of the dialog,
        // outlive it.
        PauseTableModel pauseModel(pauses);
        AnnouncementTableModel announcementModel(tellTimes);
        QElapsedTimer clock;
        clock.start();
        // The clock covers construction, opening and the pending events, since the window is made
        // here.
        TFdelaytime dialog(pauseModel, announcementModel, voices, settings, {});
        dialog.open();
        QApplication::processEvents(); // the first paint
        first.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Makes sure the times belong to full tables; a different row count ends the run instead
        // of giving a figure for another load.
        if (pauseModel.rowCount() != 1000 || announcementModel.rowCount() != 48) {
            std::printf("bench_settingsdialog: %d symbols, %d announcements\n", pauseModel.rowCount(),
                        announcementModel.rowCount());
            return 1;
        }
        dialog.hide();
        // Handles the events from hiding before the clock restarts, so closing is not charged to
        // the second opening.
        QApplication::processEvents();
        clock.restart();
        dialog.open();
        QApplication::processEvents();
        again.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double m1 = median(first), m2 = median(again);
    std::printf("settings dialog, 1,000 pause symbols, 48 announcements: first opening median %.1f ms, "
                "later openings median %.1f ms (n=%zu); ratio to the 150 ms bar %.2f\n",
                m1, m2, first.size(), std::max(m1, m2) / 150.0);
    // The slower of the two medians must meet the bar: 120 ms and 60 ms give a ratio of 0.80 and
    // pass.
    const bool pass = std::max(m1, m2) < 150.0;
    std::printf("bar: under 150 ms: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
