/*
 * Runs an editable table whose number columns bring typed amounts to one format. The counter
 * m_writing separates the program's writes from the user's: onItemChanged ignores changes while it
 * is above zero and reports the others as cellEdited. Columns have to be added before rows,
 * because RowAdd creates cells only for the columns known at that moment.
 */
#include "platform/controls/drvgrid.h"

#include "platform/controls/value_text.h"

#include <QScopedValueRollback>

namespace kv::controls {

namespace {

NumberMask amountMask() { return NumberMask::parse(QStringLiteral("#,##0.00")); }

}  // namespace

DrvGrid::DrvGrid(QWidget *parent) : QTableWidget(parent)
{
    connect(this, &QTableWidget::itemChanged, this, &DrvGrid::onItemChanged);
}

void DrvGrid::CmbRefresh() { Q_EMIT listsReloaded(); }

void DrvGrid::ColumnsClear()
{
    // A count restored at the end of the scope, not a plain flag, so a write nested in another
    // does not end the outer one's protection.
    const QScopedValueRollback<int> writing(m_writing, m_writing + 1);
    clear();
    setRowCount(0);
    setColumnCount(0);
    m_columns.clear();
}

void DrvGrid::ColumnAdd(ColumnType type, const QString &caption, int width, Qt::Alignment alignment, bool readOnly,
                        const QColor &readOnlyBack)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    setHorizontalHeaderItem(column, new QTableWidgetItem(caption));
    // Kept in step with the table's columns: RowAdd and onItemChanged find a column's settings by
    // its position in the table.
    m_columns.append({type, alignment, readOnly, readOnlyBack});
    if (width <= 0)
        setColumnHidden(column, true);
    else
        setColumnWidth(column, width);
}

int DrvGrid::RowAdd()
{
    const QScopedValueRollback<int> writing(m_writing, m_writing + 1);
    const int row = rowCount();
    insertRow(row);
    for (int c = 0; c < m_columns.size(); ++c) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(m_columns.at(c).alignment | Qt::AlignVCenter);
        if (m_columns.at(c).readOnly) {
            // Stops editing by the user only; setCellText can still write the cell.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (m_columns.at(c).back.isValid())
                item->setBackground(m_columns.at(c).back);
        }
        setItem(row, c, item);
    }
    return row;
}

std::optional<Money> DrvGrid::CellValue(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    // A position without a cell and a text that is no number both read as no value, so callers
    // cannot tell them apart here.
    if (!it)
        return std::nullopt;
    return parseNumber(it->text(), amountMask());
}

QString DrvGrid::CellText(int row, int column) const
{
    const QTableWidgetItem *it = item(row, column);
    return it ? it->text() : QString();
}

void DrvGrid::setCellValue(int row, int column, const std::optional<Money> &value)
{
    setCellText(row, column, value ? formatNumber(*value, amountMask()) : QString());
}

void DrvGrid::setCellText(int row, int column, const QString &text)
{
    const QScopedValueRollback<int> writing(m_writing, m_writing + 1);
    // A position without a cell is skipped silently; no cell is created for it.
    if (QTableWidgetItem *it = item(row, column))
        it->setText(text);
}

void DrvGrid::onItemChanged(QTableWidgetItem *item)
{
    if (m_writing > 0 || !item)
        return;
    const int column = item->column();
    if (column >= 0 && column < m_columns.size() && m_columns.at(column).type == ColumnType::Number) {
        // A typed amount is shown in the amount format; a text that is no number empties the cell.
        const std::optional<Money> value = parseNumber(item->text(), amountMask());
        // Without the raised count this setText would enter onItemChanged again through
        // itemChanged. The scope ends with the block, so cellEdited goes out with the count back
        // at zero and handlers read the formatted text.
        const QScopedValueRollback<int> writing(m_writing, m_writing + 1);
        item->setText(value ? formatNumber(*value, amountMask()) : QString());
    }
    Q_EMIT cellEdited(item->row(), column);
}

}  // namespace kv::controls
