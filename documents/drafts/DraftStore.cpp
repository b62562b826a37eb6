#include "documents/drafts/DraftStore.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace velmora {

namespace {

DraftRecord draftOf(const QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    DraftRecord d;
    d.id = q.value(r.indexOf(QStringLiteral("id"))).toInt();
    d.name = q.value(r.indexOf(QStringLiteral("name"))).toString();
    d.orderNo = q.value(r.indexOf(QStringLiteral("orderno"))).toInt();
    const QVariant memory = q.value(r.indexOf(QStringLiteral("memory")));
    d.memory = memory.isNull() ? QString() : memory.toString();
    return d;
}

QList<DraftRecord> draftsOf(QSqlQuery &q)
{
    QList<DraftRecord> list;
    while (q.next())
        list.append(draftOf(q));
    return list;
}

} // namespace

QList<DraftRecord> DraftStore::drafts() const
{
    // The table's own order is that of its key (id is the rowid).
    SqlStatement s(m_dm.database(), "select * from draft order by rowid");
    return draftsOf(s.run());
}

QList<DraftRecord> DraftStore::draftsByOrder() const
{
    SqlStatement s(m_dm.database(), DraftByOrderQuery);
    return draftsOf(s.run());
}

std::optional<DraftRecord> DraftStore::draft(int id) const
{
    SqlStatement s(m_dm.database(), "select * from draft where id = ?");
    QSqlQuery &q = s.bind(id).run();
    if (!q.next())
        return std::nullopt;
    return draftOf(q);
}

int DraftStore::addDraft(const DraftRecord &record)
{
    SqlStatement s(m_dm.database(), "insert into draft (name, orderno, memory) values (?, ?, ?)");
    QSqlQuery &q = s.bind(record.name).bind(record.orderNo).bind(nullableText(record.memory)).run();
    const int id = q.lastInsertId().toInt();
    Q_EMIT draftsChanged();
    return id;
}

bool DraftStore::updateDraft(const DraftRecord &record)
{
    SqlStatement s(m_dm.database(), "update draft set name = ?, orderno = ?, memory = ? where id = ?");
    s.bind(record.name).bind(record.orderNo).bind(nullableText(record.memory)).bind(record.id).run();
    const bool changed = s.rowsAffected() > 0;
    if (changed)
        Q_EMIT draftsChanged();
    return changed;
}

bool DraftStore::deleteDraft(int id)
{
    SqlStatement s(m_dm.database(), "delete from draft where id = ?");
    s.bind(id).run();
    const bool changed = s.rowsAffected() > 0;
    if (changed)
        Q_EMIT draftsChanged();
    return changed;
}

} // namespace velmora
