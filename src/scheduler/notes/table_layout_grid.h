#pragma once

#include "scheduler/notes/layout_grid.h"

class QTableWidget;

namespace kv::scheduler {

// A flexible grid (a table widget whose header row holds the captions) as a remembered layout:
// widths and heights in twips of the primary screen, a hidden column as width 0.
class TableLayoutGrid final : public LayoutGrid {
public:
    explicit TableLayoutGrid(QTableWidget &table) : m_table(table) {}
    int columnCount() const override;
    int columnWidth(int column) const override;
    void setColumnWidth(int column, int twips) override;
    // The height of the first row under the header.
    int rowHeight() const override;
    // The header row and the rows under it.
    void setRowHeight(int twips) override;

private:
    QTableWidget &m_table;
};

// The place of the layouts of this program's settings store at the primary screen's width.
LayoutPlace screenLayoutPlace(settings::Registry &registry, const QString &programKey);

}  // namespace kv::scheduler
