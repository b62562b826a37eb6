/*
 * Shows the pause records in a grid that works on m_rows, a copy of what the store returned. An
 * edit, addition or deletion goes to the store first, through runCommand, and reaches the copy and
 * the view only after that call got through. The rowId in each record ties the copy to its table
 * row, which is why a new record takes its rowId from the store before it is shown.
 */
#include "dialogs/PauseTableModel.h"

#include "core/CommandGuard.h"

namespace velmora {

PauseTableModel::PauseTableModel(PauseStore &store, QObject *parent)
    : QAbstractTableModel(parent)
    , m_store(store)
{
}

void PauseTableModel::reload()
{
    QList<DelayTimeRecord> rows;
    // A failed read leaves the local list empty, and the reset below then clears the grid instead
    // of keeping old records.
    runCommand([&] { rows = m_store.delayTimes(); });
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PauseTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int PauseTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PauseTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DelayTimeRecord &r = m_rows.at(index.row());
    // The tick shown here is the record's canDelete field; the column has no text of its own.
    if (index.column() == PauseColumn)
        return role == Qt::CheckStateRole ? QVariant(r.canDelete ? Qt::Checked : Qt::Unchecked) : QVariant();
    // The edit role gets the same value as the display role, so an editor opens with the current
    // content.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case NameColumn:
        return r.name;
    case SymbolColumn:
        return r.descript;
    case DelayColumn:
        return r.delayTime;
    default:
        return {};
    }
}

QVariant PauseTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return QStringLiteral("名称");
    case SymbolColumn:
        return QStringLiteral("符号");
    case DelayColumn:
        return QStringLiteral("延时毫秒");
    case PauseColumn:
        return QStringLiteral("停顿");
    default:
        return {};
    }
}

Qt::ItemFlags PauseTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case NameColumn:
    case DelayColumn:
        return base | Qt::ItemIsEditable;
    case PauseColumn:
        return base | Qt::ItemIsUserCheckable;
    default:
        return base; // the symbol itself is chosen once, when the row is added
    }
}

bool PauseTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    // The change is made on a copy, so a refused value or a failed write leaves m_rows as it was.
    DelayTimeRecord changed = m_rows.at(index.row());
    if (index.column() == NameColumn && role == Qt::EditRole) {
        changed.name = value.toString();
    } else if (index.column() == DelayColumn && role == Qt::EditRole) {
        bool ok = false;
        const int ms = value.toInt(&ok);
        // A text such as "12a" does not convert, and the edit ends here with nothing written.
        if (!ok)
            return false;
        changed.delayTime = ms;
    } else if (index.column() == PauseColumn && role == Qt::CheckStateRole) {
        changed.canDelete = value.toInt() == Qt::Checked;
    } else {
        return false;
    }
    bool stored = false;
    if (!runCommand([&] { stored = m_store.updateDelayTime(changed); }) || !stored)
        return false;
    m_rows[index.row()] = changed;
    Q_EMIT dataChanged(index, index);
    return true;
}

int PauseTableModel::appendRecord(const DelayTimeRecord &record)
{
    DelayTimeRecord added = record;
    // The new rowId is kept in the added copy, because deleteRow() names the table row by it.
    if (!runCommand([&] { added.rowId = m_store.appendDelayTime(record); }))
        return -1;
    const int row = int(m_rows.size());
    // The new row goes to the end: with three rows shown it becomes row 3, both first and last of
    // the inserted range.
    beginInsertRows({}, row, row);
    m_rows.append(added);
    endInsertRows();
    return row;
}

bool PauseTableModel::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    bool deleted = false;
    // A failed call keeps the row in the grid. An answer of false from the store does not stop the
    // removal and is passed on as the result.
    if (!runCommand([&] { deleted = m_store.deleteDelayTime(m_rows.at(row).rowId); }))
        return false;
    // A row another way removed is gone from the grid as well.
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return deleted;
}

// Gives one entry per row in grid order, with repeated symbols kept, as the check for a new symbol
// expects.
QStringList PauseTableModel::symbols() const
{
    QStringList list;
    list.reserve(m_rows.size());
    for (const DelayTimeRecord &r : m_rows)
        list.append(r.descript);
    return list;
}

} // namespace velmora
