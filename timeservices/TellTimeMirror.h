#pragma once
// The hidden copy of the announcement table that the hourly timer reads: row 0 unused, row r the
// r-th record by time (id, stime, text, vocarn, "√" when played). The settings dialog refills it
// when the user saves its announcement page; until then it holds what it was filled with at start.

#include "timeservices/TellTimeStore.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class TellTimeMirror {
public:
    enum Column { IdColumn = 0, TimeColumn = 1, TextColumn = 2, VoiceColumn = 3, PlayColumn = 4 };
    static constexpr int kColumns = 5;

    TellTimeMirror();

    // One row per record after the unused row 0; with no records two empty rows.
    void fill(const QList<TellTimeRecord> &records);
    // Reads the table again; throws (a database error) and keeps the old rows when it cannot.
    void fill(const TellTimeStore &store) { fill(store.tellTimes()); }

    int rowCount() const { return int(m_rows.size()); }
    // Empty for a cell out of range.
    QString cell(int row, int column) const;

private:
    QList<QStringList> m_rows;
};

} // namespace velmora
