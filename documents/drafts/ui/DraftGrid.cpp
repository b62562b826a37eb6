/*
 * Shows the drafts in a read-only table whose model keeps the list itself and works out a cell's
 * text when asked. The grid's methods pass straight to that model, and the two free functions fill
 * it and read the body back. The column numbers are shared knowledge: 0 is the running number, 1
 * the title, 2 the body and 3 the id, and the free functions rely on 1 and 2.
 */
#include "documents/drafts/ui/DraftGrid.h"

#include <QAbstractTableModel>

namespace velmora {

class DraftGridModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The table is flat: a valid parent would be a cell, and cells have no rows or columns beneath
    // them.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_drafts.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return text(index.row(), index.column());
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // A column without a label falls through to Qt's own header, which shows its number, so
        // before setLabels() the heads read 1 to 4.
        if (orientation == Qt::Horizontal && section >= 0 && section < m_labels.size()
            && (role == Qt::DisplayRole || role == Qt::EditRole))
            return m_labels.at(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QString text(int row, int column) const
    {
        if (row < 0 || row >= m_drafts.size())
            return QString();
        const DraftRecord &d = m_drafts.at(row);
        switch (column) {
        case 0:
            // The position in the grid, counted from 1, and neither the draft's id nor its order
            // number.
            return QString::number(row + 1);
        case 1:
            return d.name;
        case 2:
            return d.memory.isNull() ? QString() : d.memory;
        case 3:
            return QString::number(d.id);
        default:
            return QString();
        }
    }

    void setLabels(const QStringList &labels)
    {
        m_labels = labels.mid(0, kColumns);
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    }

    // Rows beyond the new count go, rows kept change their cells, new rows are added at the end,
    // so that the view's current cell and selection follow as they would for the same edits.
    void setDrafts(QList<DraftRecord> drafts)
    {
        // A model reset would be shorter but would clear the view's current cell and selection.
        // Going from 5 drafts to 3 removes rows 3 and 4 and refreshes 0 to 2; going from 2 to 4
        // inserts rows 2 and 3 and refreshes 0 and 1.
        const int was = int(m_drafts.size());
        const int now = int(drafts.size());
        if (now < was) {
            beginRemoveRows({}, now, was - 1);
            m_drafts.resize(now);
            endRemoveRows();
        }
        const int kept = std::min(was, now);
        if (now > was) {
            beginInsertRows({}, was, now - 1);
            m_drafts = std::move(drafts);
            endInsertRows();
        } else {
            m_drafts = std::move(drafts);
        }
        // With no row kept there is nothing to refresh, and index(-1, ...) would not be a valid
        // cell.
        if (kept > 0)
            Q_EMIT dataChanged(index(0, 0), index(kept - 1, kColumns - 1));
    }

private:
    static constexpr int kColumns = 4;
    QList<DraftRecord> m_drafts;
    QStringList m_labels;
};

DraftGrid::DraftGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new DraftGridModel(this))
{
    setModel(m_model);
    // Tab and Shift+Tab go on to the next control; the arrows move from draft to draft.
    setTabKeyNavigation(false);
}

int DraftGrid::rowCount() const { return m_model->rowCount(); }

int DraftGrid::columnCount() const { return m_model->columnCount(); }

QString DraftGrid::text(int row, int column) const { return m_model->text(row, column); }

QString DraftGrid::headerText(int column) const
{
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void DraftGrid::setHorizontalHeaderLabels(const QStringList &labels) { m_model->setLabels(labels); }

int DraftGrid::currentRow() const { return currentIndex().row(); }

void DraftGrid::setCurrentCell(int row, int column) { setCurrentIndex(m_model->index(row, column)); }

void DraftGrid::setDrafts(QList<DraftRecord> drafts) { m_model->setDrafts(std::move(drafts)); }

void fillDraftGrid(DraftGrid *grid, const QList<DraftRecord> &drafts)
{
    // The current cell belongs to a row number, not to a draft, so after a refill it may stand on
    // another draft.
    grid->setDrafts(drafts);
    if (!drafts.isEmpty() && grid->currentRow() < 0)
        grid->setCurrentCell(0, 1);
}

std::optional<QString> selectedDraftBody(const DraftGrid *grid)
{
    if (grid->rowCount() == 0)
        return std::nullopt;
    // Without a current cell the first row counts as selected. A draft with a null body gives an
    // empty string, which differs from the nullopt of an empty grid.
    const int row = grid->currentRow() < 0 ? 0 : grid->currentRow();
    return grid->text(row, 2);
}

} // namespace velmora
