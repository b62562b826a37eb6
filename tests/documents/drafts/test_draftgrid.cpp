// The main window's draft grid on its own: what each cell shows, the row a draft is opened from,
// and a refill after the list changed (cells redrawn from the new drafts, the current row kept).

#include "documents/drafts/ui/DraftGrid.h"

#include <QAbstractItemModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Names the element type, so that the tests can write a draft as a plain braced record: id, title,
// order number, body.
QList<DraftRecord> drafts(std::initializer_list<DraftRecord> list) { return QList<DraftRecord>(list); }

// Column 0 counts the rows from 1, column 1 holds the title, column 2 the body and column 3 the
// draft's id. The draft with id 9 in the second row therefore reads 2, 空, empty, 9.
TEST(DraftGrid, ShowsEachDraftNumberedAndOpensTheCurrentRow)
{
    DraftGrid grid;
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(selectedDraftBody(&grid), std::nullopt) << "no rows, nothing to open";
    grid.setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("主题"), QStringLiteral("简述"), QString()});

    fillDraftGrid(&grid, drafts({{7, QStringLiteral("通知"), 1, QStringLiteral("开会")}, {9, QStringLiteral("空"), 2, QString()}}));
    ASSERT_EQ(grid.rowCount(), 2);
    const struct {
        int row, column;
        QString text;
    } cells[] = {
        {0, 0, QStringLiteral("1")}, {0, 1, QStringLiteral("通知")}, {0, 2, QStringLiteral("开会")}, {0, 3, QStringLiteral("7")},
        {1, 0, QStringLiteral("2")}, {1, 2, QString()},              {1, 3, QStringLiteral("9")},    {2, 1, QString()},
    };
    for (const auto &c : cells) {
        EXPECT_EQ(grid.text(c.row, c.column), c.text) << c.row << "," << c.column;
        // The entry for row 2 lies past the two drafts. text() has to answer it with an empty
        // string, while the model is asked just for rows it has.
        if (c.row < grid.rowCount()) {
            EXPECT_EQ(grid.model()->index(c.row, c.column).data().toString(), c.text) << "as drawn";
        }
    }
    EXPECT_EQ(grid.headerText(1), QStringLiteral("主题"));
    // An empty label must come out empty, not as the section number 4 that QAbstractItemModel
    // gives by default.
    EXPECT_EQ(grid.model()->headerData(3, Qt::Horizontal).toString(), QString());
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 1)).testFlag(Qt::ItemIsEditable));

    EXPECT_EQ(grid.currentRow(), 0) << "the first row is current after the first fill";
    EXPECT_EQ(selectedDraftBody(&grid), QStringLiteral("开会"));
    grid.setCurrentCell(1, 1);
    // A draft without a body still opens, as an empty text; nullopt is kept for having no row to
    // open.
    EXPECT_EQ(selectedDraftBody(&grid), QString()) << "a null body opens as an empty text";
}

TEST(DraftGrid, RefillShowsTheNewDraftsAndKeepsTheCurrentRow)
{
    DraftGrid grid;
    fillDraftGrid(&grid, drafts({{1, QStringLiteral("甲"), 1, QStringLiteral("一")},
                                 {2, QStringLiteral("乙"), 2, QStringLiteral("二")},
                                 {3, QStringLiteral("丙"), 3, QStringLiteral("三")}}));
    // Row 1 is chosen because the first fill makes row 0 current, so a refill that reset the
    // selection would go unnoticed there.
    grid.setCurrentCell(1, 1);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);

    // Same number of rows, other contents: the view must hear of it to redraw.
    fillDraftGrid(&grid, drafts({{1, QStringLiteral("甲"), 1, QStringLiteral("一")},
                                 {2, QStringLiteral("乙改"), 2, QStringLiteral("二改")},
                                 {3, QStringLiteral("丙"), 3, QStringLiteral("三")}}));
    // One signal has to cover the refill, not one for each of the twelve cells.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(selectedDraftBody(&grid), QStringLiteral("二改"));

    // Fewer rows: the rows gone leave the model, the current row stays.
    fillDraftGrid(&grid, drafts({{1, QStringLiteral("甲"), 1, QStringLiteral("一")}, {2, QStringLiteral("乙"), 2, QStringLiteral("二")}}));
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.currentRow(), 1);
    // Row 2 held 丙 before the refill; its old title must not linger behind the shorter list.
    EXPECT_EQ(grid.text(2, 1), QString());

    // More rows again, numbered on.
    fillDraftGrid(&grid, drafts({{1, QStringLiteral("甲"), 1, QString()}, {2, QStringLiteral("乙"), 2, QString()},
                                 {5, QStringLiteral("戊"), 3, QString()}, {6, QStringLiteral("己"), 4, QString()}}));
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.model()->index(3, 0).data().toString(), QStringLiteral("4"));
    // The last row is numbered 4 by its place but carries id 6, so the two columns cannot be
    // swapped unnoticed.
    EXPECT_EQ(grid.text(3, 3), QStringLiteral("6"));
    EXPECT_EQ(grid.currentRow(), 1);

    // Emptying the list takes the current row away, and the grid again has nothing to open.
    fillDraftGrid(&grid, {});
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(selectedDraftBody(&grid), std::nullopt);
}

} // namespace
