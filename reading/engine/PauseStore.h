#pragma once
// The pause-symbol table delaytime of "draft.dat": each symbol that ends a chunk, with its pause.

#include "core/DataModule.h"

#include <QList>
#include <QString>

namespace velmora {

struct DelayTimeRecord {
    qint64 rowId = -1; // the table has no key of its own; rows are told apart by SQLite's rowid
    QString name;
    QString descript;
    int delayTime = 0; // milliseconds
    bool canDelete = true;
};

class PauseStore {
public:
    static constexpr const char *DelayTimeQuery = "select * from delaytime";

    explicit PauseStore(TDM &dm)
        : m_dm(dm)
    {
    }

    // In the order of the dataset's statement.
    QList<DelayTimeRecord> delayTimes() const;
    // Returns the new row's rowId.
    qint64 appendDelayTime(const DelayTimeRecord &record);
    // By record.rowId; false when there is no such row.
    bool updateDelayTime(const DelayTimeRecord &record);
    bool deleteDelayTime(qint64 rowId);

private:
    TDM &m_dm;
};

} // namespace velmora
