/*
 * Exercises the grid helpers on a real QTableWidget whose row 0 holds the header texts, and a step
 * counter that drives a QProgressBar.
 */
#include "platform/grid/sums_row.h"

#include <QProgressBar>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kv::grid {
namespace {

QStringList headers(const QTableWidget &grid)
{
    QStringList out;
    for (int c = 0; c < grid.columnCount(); ++c)
        out << (grid.item(0, c) ? grid.item(0, c)->text() : QString());
    return out;
}

TEST(FlexGrid, ColumnsFillTheFirstEmptyHeaderOrComeLastAndResetKeepsThem)
{
    QTableWidget grid(2, 2);
    grid.setItem(0, 0, new QTableWidgetItem("A.Nazwa kontrahenta* [255]"));
    // Column 1 has no item in row 0, so this text lands there. The next call finds both headers
    // taken and the grid grows to 3 columns.
    FGridColumnAdd(&grid, "B.Skrót nazwy [60]", 120, Qt::AlignLeft);
    EXPECT_EQ(headers(grid), (QStringList{"A.Nazwa kontrahenta* [255]", "B.Skrót nazwy [60]"}));
    FGridColumnAdd(&grid, "C.Kod [6]", 45, Qt::AlignLeft);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.columnWidth(2), 45);
    grid.setRowCount(5);
    grid.setItem(1, 1, new QTableWidgetItem("x"));
    FGridReset(&grid);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 3);
    // The reset has to leave an item in this cell, as the check dereferences it.
    EXPECT_TRUE(grid.item(1, 1)->text().isEmpty());
    EXPECT_EQ(headers(grid).size(), 3);
}

TEST(Progress, TheBarShowsTheStepsMadeBeforeEachStep)
{
    QProgressBar bar;
    Progress progress(&bar);
    progress.ProgressStart(0, 40000);  // more rows than a 16-bit count holds
    EXPECT_EQ(bar.maximum(), 40000);
    progress.ProgressStep();
    progress.ProgressStep();
    // Two steps show 1: the bar gets the count as it stood before the step.
    EXPECT_EQ(bar.value(), 1);
    progress.ProgressReset();
    EXPECT_EQ(bar.value(), 0);
    Progress none(nullptr);
    none.ProgressStart(0, 5);
    none.ProgressStep();
}

}  // namespace
}  // namespace kv::grid
