#include "documents/drafts/ui/DraftGrid.h"

#include <QTableWidget>

namespace velmora {

void fillDraftGrid(QTableWidget *grid, const QList<DraftRecord> &drafts)
{
    // Painting and sorting once at the end rather than per cell keeps ten thousand rows quick.
    grid->setUpdatesEnabled(false);
    const bool sorting = grid->isSortingEnabled();
    grid->setSortingEnabled(false);
    grid->clearContents();
    grid->setRowCount(int(drafts.size()));
    const auto cell = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        return item;
    };
    for (int n = 0; n < drafts.size(); ++n) {
        const DraftRecord &d = drafts.at(n);
        grid->setItem(n, 0, cell(QString::number(n + 1)));
        grid->setItem(n, 1, cell(d.name));
        grid->setItem(n, 2, cell(d.memory.isNull() ? QString() : d.memory));
        grid->setItem(n, 3, cell(QString::number(d.id)));
    }
    if (!drafts.isEmpty() && grid->currentRow() < 0)
        grid->setCurrentCell(0, 1);
    grid->setSortingEnabled(sorting);
    grid->setUpdatesEnabled(true);
}

std::optional<QString> selectedDraftBody(const QTableWidget *grid)
{
    if (grid->rowCount() == 0)
        return std::nullopt;
    const int row = grid->currentRow() < 0 ? 0 : grid->currentRow();
    const QTableWidgetItem *item = grid->item(row, 2);
    return item ? item->text() : QString();
}

} // namespace velmora
