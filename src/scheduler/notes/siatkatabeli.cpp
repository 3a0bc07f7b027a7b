/*
 * Converts between the pixels of a table widget and the twips of a remembered layout, widths along
 * the horizontal and heights along the vertical orientation. A width of 0 stands for a hidden
 * column in both directions, so a layout read out and set again hides the same columns.
 */
#include "scheduler/notes/siatkatabeli.h"

#include "platform/ui/twips.h"
#include "shell/layoutmemory.h"

#include <QHeaderView>
#include <QTableWidget>

namespace kv::scheduler {

int SiatkaTabeli::columnCount() const { return m_tabela.columnCount(); }

int SiatkaTabeli::columnWidth(int column) const
{
    return m_tabela.isColumnHidden(column) ? 0 : ui::pixelsToTwips(m_tabela.columnWidth(column), Qt::Horizontal);
}

void SiatkaTabeli::setColumnWidth(int column, int twips)
{
    m_tabela.setColumnHidden(column, twips == 0);
    if (twips > 0)
        m_tabela.setColumnWidth(column, ui::twipsToPixels(twips, Qt::Horizontal));
}

int SiatkaTabeli::rowHeight() const
{
    const int pixels = m_tabela.rowCount() > 0 ? m_tabela.rowHeight(0) : m_tabela.verticalHeader()->defaultSectionSize();
    return ui::pixelsToTwips(pixels, Qt::Vertical);
}

void SiatkaTabeli::setRowHeight(int twips)
{
    const int pixels = ui::twipsToPixels(twips, Qt::Vertical);
    m_tabela.horizontalHeader()->setFixedHeight(pixels);
    m_tabela.verticalHeader()->setDefaultSectionSize(pixels);
    // rowHeight() measures row 0 when the table has rows, so that row is set directly besides the
    // default.
    if (m_tabela.rowCount() > 0)
        m_tabela.setRowHeight(0, pixels);
}

MiejsceUkladu miejsceUkladuEkranu(settings::Registry &rejestr, const QString &kluczProgramu)
{
    return {rejestr, kluczProgramu, shell::screenWidth()};
}

}  // namespace kv::scheduler
