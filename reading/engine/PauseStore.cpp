/*
 * Reads and edits the rows of delaytime, one SQL statement per method. The rowid that delayTimes
 * reads and appendDelayTime returns is the handle by which update and delete find their row.
 */
#include "reading/engine/PauseStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace velmora {

QList<DelayTimeRecord> PauseStore::delayTimes() const
{
    // The dataset's statement with the rowid added; the rows come in the same order.
    SqlStatement s(m_dm.database(), "select rowid, * from delaytime");
    QSqlQuery &q = s.run();
    const QSqlRecord r = q.record();
    // The statement names rowid first, so it is column 0; the others are looked up by name because
    // the order behind * is the table's own.
    const int rowId = 0;
    const int name = r.indexOf(QStringLiteral("name"));
    const int descript = r.indexOf(QStringLiteral("descript"));
    const int delay = r.indexOf(QStringLiteral("delaytime"));
    const int canDelete = r.indexOf(QStringLiteral("candelete"));
    QList<DelayTimeRecord> list;
    while (q.next()) {
        list.append({q.value(rowId).toLongLong(), q.value(name).toString(), q.value(descript).toString(),
                     q.value(delay).toInt(), q.value(canDelete).toBool()});
    }
    return list;
}

qint64 PauseStore::appendDelayTime(const DelayTimeRecord &record)
{
    // record.rowId is not used here: SQLite assigns the rowid of the new row.
    SqlStatement s(m_dm.database(), "insert into delaytime (name, descript, delaytime, candelete) values (?, ?, ?, ?)");
    QSqlQuery &q = s.bind(record.name).bind(record.descript).bind(record.delayTime).bind(record.canDelete).run();
    return q.lastInsertId().toLongLong();
}

bool PauseStore::updateDelayTime(const DelayTimeRecord &record)
{
    SqlStatement s(m_dm.database(), "update delaytime set name = ?, descript = ?, delaytime = ?, candelete = ? where rowid = ?");
    // The binds follow the order of the question marks, so rowId comes last.
    s.bind(record.name).bind(record.descript).bind(record.delayTime).bind(record.canDelete).bind(record.rowId).run();
    return s.rowsAffected() > 0;
}

bool PauseStore::deleteDelayTime(qint64 rowId)
{
    // Goes by rowid alone; canDelete is not consulted.
    SqlStatement s(m_dm.database(), "delete from delaytime where rowid = ?");
    s.bind(rowId).run();
    return s.rowsAffected() > 0;
}

} // namespace velmora
