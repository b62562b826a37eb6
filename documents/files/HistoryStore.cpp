/*
 * Keeps the list of opened files in the history table, through SQL statements run on the data
 * module's connection. Recording a file first tries to update its row and inserts a new one only
 * when no row was touched. Refreshing and deleting read the affected row count to tell whether the
 * name was found.
 */
#include "documents/files/HistoryStore.h"

#include "core/Clock.h"
#include "core/FunctionUnit.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace velmora {

QStringList HistoryStore::historyFileNames() const
{
    SqlStatement s(m_dm.database(), HistoryQuery);
    QSqlQuery &q = s.run();
    // The query selects *, so the column is found by name and its position in the table does not
    // matter.
    const int field = q.record().indexOf(QStringLiteral("filename"));
    QStringList names;
    while (q.next())
        names.append(q.value(field).toString());
    return names;
}

void HistoryStore::recordHistory(const QString &fileName)
{
    if (refreshHistory(fileName))
        return;
    SqlStatement(m_dm.database(), "insert into history (filename, opendate) values (?, ?)")
        .bind(fileName)
        .bind(storedDate(m_dm.clock().now()))
        .run();
}

bool HistoryStore::refreshHistory(const QString &fileName)
{
    // The first row of that name, as locating it in the dataset would find.
    SqlStatement s(m_dm.database(),
                "update history set opendate = ? where rowid = "
                "(select rowid from history where filename = ? order by rowid limit 1)");
    // Values bind in the order of the question marks: the date first, then the name.
    s.bind(storedDate(m_dm.clock().now())).bind(fileName).run();
    return s.rowsAffected() > 0;
}

bool HistoryStore::deleteHistory(const QString &fileName)
{
    // If a name is stored twice, only the row with the lowest rowid goes and the other stays
    // listed.
    SqlStatement s(m_dm.database(),
                "delete from history where rowid = "
                "(select rowid from history where filename = ? order by rowid limit 1)");
    s.bind(fileName).run();
    return s.rowsAffected() > 0;
}

QString recordFirstRunDocument(const Settings &settings, HistoryStore &history)
{
    if (!settings.isFirstRun())
        return QString();
    const QString path = AppDir() + QStringLiteral("报价单.txt");
    if (!QFileInfo(path).isFile())
        return QString();
    history.recordHistory(path);
    return path;
}

} // namespace velmora
