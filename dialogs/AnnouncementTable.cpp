/*
 * Feeds the announcement grid from a source and builds the string table that mirrors such records.
 * reload() copies the source's rows into m_rows, and the view is answered from that copy. A tick
 * takes the other way: setData() writes it to the source first and changes the copy only once it
 * is stored.
 */
#include "dialogs/AnnouncementTable.h"

#include "core/CommandGuard.h"

namespace velmora {

namespace {
constexpr int kMirrorColumns = 5;
}

QList<QStringList> announcementMirror(const QList<AnnouncementRow> &rows, const QList<QStringList> &previous)
{
    if (rows.isEmpty()) {
        // value(1) gives an empty list when previous has no second row, and the resize then pads
        // or cuts the row to five cells.
        QStringList second = previous.value(1);
        second.resize(kMirrorColumns);
        return {QStringList(kMirrorColumns), second};
    }
    QList<QStringList> mirror;
    mirror.reserve(rows.size() + 1);
    // The blank first row makes record r land at index r: three records give four rows, with the
    // last record at index 3.
    mirror.append(QStringList(kMirrorColumns));
    for (const AnnouncementRow &r : rows) {
        mirror.append({QString::number(r.id), r.stime, r.text, r.vocarn,
                       r.isPlay ? QStringLiteral("√") : QString()});
    }
    return mirror;
}

AnnouncementTableModel::AnnouncementTableModel(AnnouncementSource &source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
}

void AnnouncementTableModel::reload()
{
    QList<AnnouncementRow> rows;
    // The rows are read into a local list before the reset begins; if the read fails, the list
    // stays empty and the reset clears the grid.
    runCommand([&] { rows = m_source.rows(); });
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AnnouncementTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AnnouncementTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AnnouncementTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AnnouncementRow &r = m_rows.at(index.row());
    // This column answers only for the check state, so the view gets a box and no text for it.
    if (index.column() == PlayColumn)
        return role == Qt::CheckStateRole ? QVariant(r.isPlay ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case IdColumn:
        return r.id;
    case TimeColumn:
        return r.stime;
    case TextColumn:
        return r.text;
    default:
        return {};
    }
}

QVariant AnnouncementTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case IdColumn:
        return QStringLiteral("No");
    case TimeColumn:
        return QStringLiteral("时间");
    case TextColumn:
        return QStringLiteral("播放内容");
    case PlayColumn:
        return QStringLiteral("是否播放");
    default:
        return {};
    }
}

Qt::ItemFlags AnnouncementTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return index.column() == PlayColumn ? base | Qt::ItemIsUserCheckable : base;
}

bool AnnouncementTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() != PlayColumn
        || role != Qt::CheckStateRole)
        return false;
    const bool play = value.toInt() == Qt::Checked;
    bool stored = false;
    // The source finds the record by its id, not by its grid position. A failed call or an answer
    // of false leaves the old mark in place.
    if (!runCommand([&] { stored = m_source.setPlay(m_rows.at(index.row()).id, play); }) || !stored)
        return false;
    m_rows[index.row()].isPlay = play;
    Q_EMIT dataChanged(index, index);
    return true;
}

} // namespace velmora
