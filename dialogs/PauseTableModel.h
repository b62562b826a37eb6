#pragma once
// The pause-symbol grid's rows: the table delaytime, live. Each row is one table row, found again
// by its rowid, so that two rows with the same fields are still edited and deleted one at a time.
// Edits, additions and deletions reach the table at once; the reading engine keeps the table it
// loaded until it is told to reload.

#include "reading/engine/PauseStore.h"

#include <QAbstractTableModel>

namespace velmora {

class PauseTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, SymbolColumn, DelayColumn, PauseColumn, ColumnCount };

    explicit PauseTableModel(PauseStore &store, QObject *parent = nullptr);

    // Reads the table again. A table that cannot be read shows the standard error box and leaves
    // the grid empty.
    void reload();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Writes the row at once; false (the grid keeps the old value) when the table refused it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Appends a row to the table and the grid; its row number, -1 when the table refused it.
    int appendRecord(const DelayTimeRecord &record);
    // Deletes that one row from the table and the grid.
    bool deleteRow(int row);

    const DelayTimeRecord &record(int row) const { return m_rows.at(row); }
    QStringList symbols() const;

private:
    PauseStore &m_store;
    QList<DelayTimeRecord> m_rows;
};

} // namespace velmora
