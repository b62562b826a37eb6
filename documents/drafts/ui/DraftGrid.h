#pragma once
// The main window's draft grid SGrid1: one row per draft in order-number order ("No", "主题",
// "简述" and the hidden id), filled from the store, and the body of a row for opening it.
// The cells are read from the drafts as they are drawn, not kept as one item each: a library of
// a thousand drafts costs the start no widget heap beyond the drafts themselves.

#include "documents/drafts/DraftStore.h"

#include <QTableView>

#include <optional>

namespace velmora {

class DraftGridModel;

class DraftGrid final : public QTableView {
    Q_OBJECT
public:
    explicit DraftGrid(QWidget *parent = nullptr); // four columns, no rows

    int rowCount() const;
    int columnCount() const;
    // The text a cell shows; empty outside the rows.
    QString text(int row, int column) const;
    QString headerText(int column) const;
    void setHorizontalHeaderLabels(const QStringList &labels);

    int currentRow() const; // -1 without a current cell
    void setCurrentCell(int row, int column);

    // The grid holds exactly these drafts, numbered from 1; a null body shows empty. The current
    // cell stays where it was while its row still exists.
    void setDrafts(QList<DraftRecord> drafts);

private:
    DraftGridModel *m_model;
};

// FillDraftGrid: the grid holds exactly these drafts; the first row becomes current when none is.
void fillDraftGrid(DraftGrid *grid, const QList<DraftRecord> &drafts);

// The body of the grid's selected row as the grid last showed it; nothing without draft rows.
std::optional<QString> selectedDraftBody(const DraftGrid *grid);

} // namespace velmora
