#pragma once
// The history of opened files: table history of "draft.dat".

#include "core/DataModule.h"
#include "core/Settings.h"

#include <QStringList>

namespace velmora {

class HistoryStore {
public:
    // The dataset's statement; window code may run it on the data module's connection.
    static constexpr const char *HistoryQuery = "select * from history where filename<>'' order by opendate desc";

    explicit HistoryStore(TDM &dm)
        : m_dm(dm)
    {
    }

    // File names as stored, newest first, rows with an empty or null name left out.
    QStringList historyFileNames() const;
    // Opening a file: refresh the date of the row with exactly this name, or add one.
    void recordHistory(const QString &fileName);
    // Reopening from the history list: refresh the date only; false when no row has the name.
    bool refreshHistory(const QString &fileName);
    // Removes the row with exactly this name; false when there is none.
    bool deleteHistory(const QString &fileName);

private:
    TDM &m_dm;
};

// The first-run document: on a first run (no "setinfo.ini") with "报价单.txt" in the program
// folder, records that file in the history and returns its full path, which becomes the current
// file name. Otherwise returns an empty string and touches nothing. Run it before
// readStartupSettings, which creates the settings file.
QString recordFirstRunDocument(const Settings &settings, HistoryStore &history);

} // namespace velmora
