#pragma once

// The widgets of a list grid: the sums row kept under it, the progress helpers of the main
// window's bar and the two helpers of a flexible grid used as a simple table.

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QProgressBar;
class QTableView;
class QTableWidget;
class QScrollBar;

namespace kv::grid {

// One row under a list grid with a cell under each grid column (width 0 under a hidden one)
// and a leading cell under the grid's row headers. It scrolls sideways with the grid: while it
// is shown the grid has no horizontal scroll bar of its own and the row's bar, shown only when
// the columns do not fit, moves both.
class SumsRow : public QWidget {
public:
    explicit SumsRow(QTableView *grid, QWidget *parent = nullptr);

    // Shows the row aligned with the grid's columns, or hides it and gives the grid its own
    // horizontal scroll bar back.
    void GridSumActivate(bool show);
    // Re-aligns the cell under one column after the user resized it.
    void GridSumResize(int column);
    // One row high, or with room for the scroll bar when the columns do not fit.
    void GridSumHight();
    // Writes the values under the columns, each as `format(column, value)`; an empty list
    // clears the cells.
    void GridSumExecute(const QVariantList &values, const std::function<QString(int column, const QVariant &value)> &format);

    // Switched on, whether or not its window is on the screen yet.
    bool isShown() const { return !isHidden(); }
    QTableWidget *cells() const { return m_cells; }
    // The text under a grid column.
    QString text(int column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncColumns();

    QTableView *m_grid;
    QWidget *m_viewport;  // the grid's, whose resizes it follows; the grid must outlive the row
    QTableWidget *m_cells;
};

// The main window's progress bar as the copies drive it: a start with the count of steps, a
// step per row and a reset. Without a bar nothing happens.
class Progress {
public:
    explicit Progress(QProgressBar *bar) : m_bar(bar) {}
    void ProgressStart(int minimum, int maximum);
    void ProgressStep();
    void ProgressReset();

private:
    QProgressBar *m_bar;
    int m_counter = 0;
};

// A flexible grid used as a table with a header row: the caption goes to the first empty header
// cell, or to a new last column when none is empty; with its width (pixels) and alignment.
void FGridColumnAdd(QTableWidget *grid, const QString &caption, int width, Qt::Alignment alignment);
// Empties the table: one empty row under the header row, the columns kept.
void FGridReset(QTableWidget *grid);

}  // namespace kv::grid
