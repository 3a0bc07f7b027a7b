#pragma once

// The remembered layout of the calendar's grids: column widths and the row height, stored under a
// layout name and the width of the primary screen, so that one name keeps a set of widths for
// every screen width it was saved on.
//
// Under the program's key: "Kol " + name is "1" when a layout is stored and applied; the subkey
// "Ter Kol " + name + "\" + screen width holds "Kol i Width" per column (from 0) and
// "Row Height", in twips.

#include <QString>

namespace kv::settings {
class Registry;
}

namespace kv::scheduler {

// A grid as the layout sees it, measured in twips (the window converts at its edge).
class LayoutGrid {
public:
    virtual ~LayoutGrid() = default;
    virtual int columnCount() const = 0;
    virtual int columnWidth(int column) const = 0;
    // A width of 0 hides the column.
    virtual void setColumnWidth(int column, int twips) = 0;
    // The height of the grid's first data row.
    virtual int rowHeight() const = 0;
    // Sets the heights of the header row and the first data row.
    virtual void setRowHeight(int twips) = 0;
};

struct LayoutPlace {
    settings::Registry &registry;
    QString programKey;
    int screenWidth = 0;  // the primary screen's width in pixels
};

// Flag "1" stores the grid's layout for the screen width; "0" only turns the layout off and
// keeps the stored widths. Nothing stored is deleted. False when the store could not be written.
bool ColumnsFGridSaveWidth(const LayoutGrid &grid, const LayoutPlace &place, const QString &name,
                           const QString &flag);

// Applies the layout stored for the screen width when the name's flag is "1": a width above 0
// sets its column, 0 hides it, a missing one leaves it; a row height above 226 twips sets the
// rows, a lower one is ignored.
void ColumnsFGridSetWidth(LayoutGrid &grid, const LayoutPlace &place, const QString &name);

}  // namespace kv::scheduler
