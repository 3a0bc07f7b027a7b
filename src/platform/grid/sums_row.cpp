/*
 * Keeps a one-row table of sums lined up under a grid, following its column widths, hidden columns
 * and horizontal scrolling. Column 0 of that table is a spacer, so grid column i is cell i + 1
 * throughout. GridSumActivate shows the row and then sets widths, height and scroll position;
 * later resizes of the grid or its columns repeat the parts they affect. Filling in values depends
 * on the cell count set by that alignment. A small step counter for a progress bar and two helpers
 * for tables whose first row holds captions stand beside it.
 */
#include "platform/grid/sums_row.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QProgressBar>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::grid {

// The grid must have its viewport by now, as it is stored and watched for resizing. The row starts
// hidden and stays so until GridSumActivate(true).
SumsRow::SumsRow(QTableView *grid, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_viewport(grid->viewport()), m_cells(new QTableWidget(1, 1, this))
{
    setObjectName(QStringLiteral("pboxSuma"));
    m_cells->setObjectName(QStringLiteral("gridSuma"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);  // the rule between the grid and the sums
    layout->addWidget(m_cells);
    m_cells->horizontalHeader()->hide();
    m_cells->horizontalHeader()->setMinimumSectionSize(0);  // a hidden column has a cell of width 0
    m_cells->verticalHeader()->hide();
    m_cells->setFocusPolicy(Qt::NoFocus);
    m_cells->setWordWrap(false);
    m_cells->setSelectionMode(QAbstractItemView::NoSelection);
    m_cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cells->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cells->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cells->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: rgb(128, 128, 128); }"));
    m_cells->setBackgroundRole(QPalette::ToolTipBase);  // the colour of read-only fields
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Either bar moves the other.
    connect(m_cells->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // The two connections don't chase each other, because a scroll bar signals only when its
        // value really changes. While the row is hidden neither bar follows, so GridSumActivate
        // copies the position on showing.
        if (isVisible())
            m_grid->horizontalScrollBar()->setValue(v);
    });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (isVisible())
            m_cells->horizontalScrollBar()->setValue(v);
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) { GridSumResize(column); });
    // A new size of the window decides the alignment and the height again.

    m_viewport->installEventFilter(this);
    hide();
}

bool SumsRow::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event goes on to the base class and the viewport still handles its own
    // resize.
    if (event->type() == QEvent::Resize && watched == m_viewport && isVisible()) {
        syncColumns();
        GridSumHight();
    }
    return QWidget::eventFilter(watched, event);
}

void SumsRow::syncColumns()
{
    const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
    m_cells->setColumnCount(columns + 1);
    // The leading cell reaches to where the grid's first column starts.
    const QWidget *top = window();
    // Both left edges are measured in the same window to be comparable. With the grid's viewport
    // at x = 40 and the cells' at 10, the leading cell is 30 wide; a negative difference becomes
    // 0.
    const int lead = m_grid->viewport()->mapTo(top, QPoint(0, 0)).x() - m_cells->viewport()->mapTo(top, QPoint(0, 0)).x();
    m_cells->setColumnWidth(0, qMax(0, lead));
    for (int i = 0; i < columns; ++i)
        m_cells->setColumnWidth(i + 1, m_grid->isColumnHidden(i) ? 0 : m_grid->columnWidth(i));
    // The row ends where the grid's columns end, under its vertical scroll bar.
    const int scrollWidth = m_grid->verticalScrollBar()->isVisible() ? m_grid->verticalScrollBar()->width() : 0;
    // The margin narrows the cells by the width of the grid's vertical bar, so both areas scroll
    // over the same visible width.
    setContentsMargins(0, 0, scrollWidth, 0);
}

// While the sums show, the grid's own horizontal bar is off and the bar under the sums scrolls
// both; hiding the row gives the grid its bar back.
void SumsRow::GridSumActivate(bool show)
{
    if (!show) {
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        hide();
        return;
    }
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget::show();
    // A shown widget is otherwise placed only later by the layout; syncColumns needs the final
    // positions now to measure the leading cell.
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->activate();
    syncColumns();
    GridSumHight();
    // A bar limits its value to its range, so this comes after the widths and height that decide
    // the range.
    m_cells->horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
}

void SumsRow::GridSumResize(int column)
{
    // The grid can report a column the sums have no cell for yet, for instance before syncColumns
    // has run; such a call is ignored.
    if (!isVisible() || column < 0 || column + 1 >= m_cells->columnCount())
        return;
    m_cells->setColumnWidth(column + 1, m_grid->isColumnHidden(column) ? 0 : m_grid->columnWidth(column));
    // One changed width can make the columns stop or start fitting, which adds or removes the
    // scroll bar and so changes the height.
    GridSumHight();
}

// Decides whether the sums need a scroll bar and fixes the height to match. The leading cell is
// left out of the total, since it has no counterpart in the grid.
void SumsRow::GridSumHight()
{
    int total = 0;
    for (int i = 1; i < m_cells->columnCount(); ++i)
        total += m_cells->columnWidth(i);
    const int available = m_grid->viewport()->width();
    const int row = m_cells->verticalHeader()->defaultSectionSize();
    m_cells->setRowHeight(0, row);
    const bool scrolls = total >= available;
    m_cells->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int bar = scrolls ? m_cells->horizontalScrollBar()->sizeHint().height() : 0;
    // With a row of 24, a bar of 16 and a frame of 1, the table is 24 + 16 + 2 = 42 high and the
    // widget 44, the last 2 being the layout's top margin.
    m_cells->setFixedHeight(row + bar + 2 * m_cells->frameWidth());
    setFixedHeight(m_cells->height() + 2);
}

// Cells without a value are emptied and values without a cell are passed over. `format` gets the
// grid's column number, not the cell's, and is called only where a value exists.
void SumsRow::GridSumExecute(const QVariantList &values, const std::function<QString(int, const QVariant &)> &format)
{
    for (int i = 0; i + 1 < m_cells->columnCount(); ++i) {
        const QString text = i < values.size() ? format(i, values.at(i)) : QString();
        auto *item = new QTableWidgetItem(text);
        if (i < values.size() && (values.at(i).typeId() == QMetaType::LongLong || values.at(i).typeId() == QMetaType::Double ||
                                  values.at(i).typeId() == QMetaType::Int))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table owns the item and deletes the one it replaces, so repeated calls don't pile up
        // items.
        m_cells->setItem(0, i + 1, item);
    }
}

// A cell never filled, or a column outside the row, gives an empty string.
QString SumsRow::text(int column) const
{
    const QTableWidgetItem *item = m_cells->item(0, column + 1);
    return item ? item->text() : QString();
}

void Progress::ProgressStart(int minimum, int maximum)
{
    // Counting works without a bar too, so callers needn't check for one.
    m_counter = minimum;
    if (!m_bar)
        return;
    // The minimum goes first because QProgressBar ignores a value outside its range.
    m_bar->setMinimum(minimum);
    m_bar->setValue(minimum);
    m_bar->setMaximum(maximum);
}

// Shows the count and then raises it: after a start at 0 the first step shows 0 and the second 1.
void Progress::ProgressStep()
{
    if (m_bar)
        m_bar->setValue(m_counter);
    ++m_counter;
}

void Progress::ProgressReset()
{
    if (!m_bar)
        return;
    m_counter = m_bar->minimum();
    m_bar->setValue(m_bar->minimum());
}

// Takes the first column whose caption cell in row 0 is missing or empty, and adds a column only
// when there is none. With captions "A" and "" the next caption goes into column 1. An empty
// caption leaves its column free for the next call.
void FGridColumnAdd(QTableWidget *grid, const QString &caption, int width, Qt::Alignment alignment)
{
    if (grid->rowCount() < 1)
        grid->setRowCount(1);
    int target = -1;
    for (int c = 0; c < grid->columnCount() && target < 0; ++c) {
        const QTableWidgetItem *header = grid->item(0, c);
        if (!header || header->text().isEmpty())
            target = c;
    }
    if (target < 0) {
        grid->setColumnCount(grid->columnCount() + 1);
        target = grid->columnCount() - 1;
    }
    auto *item = new QTableWidgetItem(caption);
    item->setTextAlignment(alignment);
    grid->setItem(0, target, item);
    grid->setColumnWidth(target, width);
}

// Keeps the captions in row 0, drops everything below row 1 and puts fresh empty items in row 1,
// so its cells can be used without a null check.
void FGridReset(QTableWidget *grid)
{
    grid->setRowCount(2);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setItem(1, c, new QTableWidgetItem(QString()));
}

}  // namespace kv::grid
