/*
 * Lets layout code that works in twips read and set a table widget that works in pixels. Hidden
 * columns read as width 0, and setting 0 hides them again.
 */
#include "scheduler/notes/table_layout_grid.h"

#include "platform/ui/twips.h"
#include "shell/layout_memory.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kv::scheduler {

int TableLayoutGrid::columnCount() const { return m_table.columnCount(); }

int TableLayoutGrid::columnWidth(int column) const
{
    return m_table.isColumnHidden(column) ? 0 : ui::pixelsToTwips(m_table.columnWidth(column), Qt::Horizontal);
}

void TableLayoutGrid::setColumnWidth(int column, int twips)
{
    // Only 0 hides the column; a negative width shows it and leaves its size as it was.
    m_table.setColumnHidden(column, twips == 0);
    if (twips > 0)
        m_table.setColumnWidth(column, ui::twipsToPixels(twips, Qt::Horizontal));
}

int TableLayoutGrid::rowHeight() const
{
    // A table without rows has nothing to measure, so the default height, which setRowHeight()
    // also sets, is given instead.
    const int pixels = m_table.rowCount() > 0 ? m_table.rowHeight(0) : m_table.verticalHeader()->defaultSectionSize();
    return ui::pixelsToTwips(pixels, Qt::Vertical);
}

void TableLayoutGrid::setRowHeight(int twips)
{
    const int pixels = ui::twipsToPixels(twips, Qt::Vertical);
    m_table.horizontalHeader()->setFixedHeight(pixels);
    m_table.verticalHeader()->setDefaultSectionSize(pixels);
    if (m_table.rowCount() > 0)
        m_table.setRowHeight(0, pixels);
}

LayoutPlace screenLayoutPlace(settings::Registry &registry, const QString &programKey)
{
    return {registry, programKey, shell::screenWidth()};
}

}  // namespace kv::scheduler
