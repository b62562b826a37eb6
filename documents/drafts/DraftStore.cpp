/*
 * Reads and writes the table draft through SQL statements and turns its rows into DraftRecord
 * values. The reading methods run a select and hand the query to draftsOf() or draftOf(), which
 * find the columns by name. The writing methods bind their values in the order of the question
 * marks and emit draftsChanged() once the statement has run. makeTableModel() is a second way to
 * the same table: edits made in that model go to the database without passing the writing methods,
 * so they emit no draftsChanged().
 */
#include "documents/drafts/DraftStore.h"

#include "core/FunctionUnit.h"

#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

namespace velmora {

namespace {

// Where the columns are in the query's rows, found once per query.
struct DraftColumns {
    // The statements select *, so positions are looked up by name and a moved or added column does
    // not shift the fields.
    explicit DraftColumns(const QSqlRecord &r)
        : id(r.indexOf(QStringLiteral("id")))
        , name(r.indexOf(QStringLiteral("name")))
        , orderNo(r.indexOf(QStringLiteral("orderno")))
        , memory(r.indexOf(QStringLiteral("memory")))
    {
    }
    int id, name, orderNo, memory;
};

DraftRecord draftOf(const QSqlQuery &q, const DraftColumns &c)
{
    DraftRecord d;
    d.id = q.value(c.id).toInt();
    d.name = q.value(c.name).toString();
    d.orderNo = q.value(c.orderNo).toInt();
    // A null body is handed on as a null QString, which DraftRecord uses to tell it from an empty
    // one.
    const QVariant memory = q.value(c.memory);
    d.memory = memory.isNull() ? QString() : memory.toString();
    return d;
}

DraftRecord draftOf(const QSqlQuery &q) { return draftOf(q, DraftColumns(q.record())); }

QList<DraftRecord> draftsOf(QSqlQuery &q)
{
    QList<DraftRecord> list;
    // q.record() knows the columns before the first next(), so an empty result needs no special
    // case and gives an empty list.
    const DraftColumns columns(q.record());
    while (q.next())
        list.append(draftOf(q, columns));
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
    // The id is read before the signal goes out, because a slot may insert rows of its own.
    const int id = q.lastInsertId().toInt();
    Q_EMIT draftsChanged();
    return id;
}

bool DraftStore::updateDraft(const DraftRecord &record)
{
    SqlStatement s(m_dm.database(), "update draft set name = ?, orderno = ?, memory = ? where id = ?");
    s.bind(record.name).bind(record.orderNo).bind(nullableText(record.memory)).bind(record.id).run();
    // SQLite counts the rows the where clause matched, even when the new values equal the old.
    // Saving an unchanged draft therefore returns true and emits, while an unknown id gives 0
    // rows, false and no signal.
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

bool DraftStore::setMemory(int id, const QString &memory)
{
    SqlStatement s(m_dm.database(), "update draft set memory = ? where id = ?");
    s.bind(nullableText(memory)).bind(id).run();
    const bool changed = s.rowsAffected() > 0;
    if (changed)
        Q_EMIT draftsChanged();
    return changed;
}

namespace {

class DraftTableModel final : public QSqlTableModel {
public:
    using QSqlTableModel::QSqlTableModel;

    // SQLite keeps whatever a column is given; an order number that is no whole number is refused
    // with a message and the old one stays. A number given as text is stored as a number.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (role != Qt::EditRole || record().fieldName(index.column()).toLower() != QStringLiteral("orderno"))
            return QSqlTableModel::setData(index, value, role);
        bool ok = false;
        // With the blanks trimmed " 7 " becomes 7, while "1.5", an empty text and 3000000000,
        // which does not fit an int, are refused.
        const QString text = value.toString().trimmed();
        const int number = text.toInt(&ok);
        if (!ok) {
            ShowWarning(QStringLiteral("顺序号只能是整数，“%1”不是。原来的顺序号保持不变。").arg(value.toString()));
            return false;
        }
        return QSqlTableModel::setData(index, number, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QSqlTableModel::flags(index);
        const QString field = record().fieldName(index.column()).toLower();
        if (field != QStringLiteral("name") && field != QStringLiteral("orderno"))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
};

} // namespace

QSqlTableModel *DraftStore::makeTableModel(QObject *parent) const
{
    auto *model = new DraftTableModel(parent, m_dm.database());
    model->setTable(QString::fromLatin1(DraftTable));
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
    // record() knows the columns only after setTable(), and setSort() merely notes the order, so
    // both come before select(), which runs the query.
    const QSqlRecord r = model->record();
    model->setSort(r.indexOf(QStringLiteral("id")), Qt::AscendingOrder);
    model->setHeaderData(r.indexOf(QStringLiteral("id")), Qt::Horizontal, QStringLiteral("ID"));
    model->setHeaderData(r.indexOf(QStringLiteral("name")), Qt::Horizontal, QStringLiteral("主题"));
    model->setHeaderData(r.indexOf(QStringLiteral("orderno")), Qt::Horizontal, QStringLiteral("顺序号"));
    model->setHeaderData(r.indexOf(QStringLiteral("memory")), Qt::Horizontal, QStringLiteral("内容"));
    // The model already belongs to parent and is freed with it when this throws.
    if (!model->select())
        throw DatabaseError(model->lastError().text());
    return model;
}

} // namespace velmora
