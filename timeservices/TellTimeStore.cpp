/*
 * Reads the announcement rows into records and switches the play flag of a single row; each call
 * runs its own statement on the database of the shared data module.
 */
#include "timeservices/TellTimeStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace velmora {

QList<TellTimeRecord> TellTimeStore::tellTimes() const
{
    SqlStatement s(m_dm.database(), TellTimeQuery);
    QSqlQuery &q = s.run();
    const QSqlRecord r = q.record();
    // The query selects every column without fixing their order, so positions are looked up by
    // name, once before the loop.
    const int id = r.indexOf(QStringLiteral("id"));
    const int stime = r.indexOf(QStringLiteral("stime"));
    const int text = r.indexOf(QStringLiteral("text"));
    const int vocarn = r.indexOf(QStringLiteral("vocarn"));
    const int isPlay = r.indexOf(QStringLiteral("isplay"));
    QList<TellTimeRecord> list;
    while (q.next()) {
        const QVariant v = q.value(vocarn);
        list.append({q.value(id).toInt(), q.value(stime).toString(), q.value(text).toString(),
                     v.isNull() ? QString() : v.toString(), q.value(isPlay).toBool()});
    }
    return list;
}

bool TellTimeStore::setTellTimePlay(int id, bool isPlay)
{
    SqlStatement s(m_dm.database(), "update telltime set isplay = ? where id = ?");
    // Values bind in the order of the question marks: the flag, then the id. An id matching no row
    // gives false.
    s.bind(isPlay).bind(id).run();
    return s.rowsAffected() > 0;
}

} // namespace velmora
