#pragma once
// The main window's draft grid SGrid1: one row per draft in order-number order ("No", "主题",
// "简述" and the hidden id), filled from the store, and the body of a row for opening it.

#include "documents/drafts/DraftStore.h"

#include <optional>

class QTableWidget;

namespace velmora {

// FillDraftGrid: the grid holds exactly these drafts, numbered from 1; a null body shows empty.
void fillDraftGrid(QTableWidget *grid, const QList<DraftRecord> &drafts);

// The body of the grid's selected row as the grid last showed it; nothing without draft rows.
std::optional<QString> selectedDraftBody(const QTableWidget *grid);

} // namespace velmora
