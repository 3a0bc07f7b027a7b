#pragma once

#include <QString>

class QTableView;

namespace kv::shell {

// A bar of bands (the main window's and the list windows' bar of choosers). Bands are counted
// from 1; widths are in twips.
class BandBar {
public:
    virtual ~BandBar() = default;
    virtual int bandCount() const = 0;
    virtual int bandWidth(int band) const = 0;
    virtual void setBandWidth(int band, int twips) = 0;
    virtual int bandMinWidth(int band) const = 0;
    // The rows the bar takes with its bands as they are now.
    virtual int rowCount() const = 0;
};

// A grid whose column widths, hidden columns and row height are remembered. Columns are counted
// from 0; measures are in twips.
class LayoutGrid {
public:
    virtual ~LayoutGrid() = default;
    virtual int columnCount() const = 0;
    virtual int columnWidth(int column) const = 0;
    virtual bool columnVisible(int column) const = 0;
    virtual void setColumnWidth(int column, int twips) = 0;
    virtual void setColumnVisible(int column, bool visible) = 0;
    virtual int rowHeight() const = 0;
    virtual void setRowHeight(int twips) = 0;
};

// A table view as a remembered grid: its columns and its default row height, in twips.
class TableViewGrid final : public LayoutGrid {
public:
    explicit TableViewGrid(QTableView &view) : m_view(view) {}
    int columnCount() const override;
    int columnWidth(int column) const override;
    bool columnVisible(int column) const override;
    void setColumnWidth(int column, int twips) override;
    void setColumnVisible(int column, bool visible) override;
    int rowHeight() const override;
    void setRowHeight(int twips) override;

private:
    QTableView &m_view;
};

// The width of the primary screen in pixels: layouts are kept per screen width.
int screenWidth();

// The leading number of a stored measure, rounded to a whole number ("1234,6" gives 1235; a text
// without a number gives 0).
int storedMeasure(const QString &text);

// Layouts live under the program's key, per window caption and per screen width:
// "Bar " + caption + "\" + width holds "Bar n Width"; the switch "Kol " + caption says whether a
// grid's saved layout is used, and "Kol " + caption + "\" + width holds "Kol i Width" ("0" for a
// hidden column) and "Row Height".

// Restores the bands' widths; when the bar then takes more rows than `rowLimit`, every band gets
// its minimum width; when nothing was applied, the last band gets 5000 twips.
void BarsSetWidth(BandBar &bar, const QString &caption, int rowLimit, int screenWidth);
void BarsSetWidth(BandBar &bar, const QString &caption, int rowLimit);
void BarsSaveWidth(const BandBar &bar, const QString &caption, int screenWidth);
void BarsSaveWidth(const BandBar &bar, const QString &caption);

// Restores a grid's layout when its switch is "1"; a failure is reported and turns it off.
void ColumnsSetWidth(LayoutGrid &grid, const QString &caption, int screenWidth);
void ColumnsSetWidth(LayoutGrid &grid, const QString &caption);
// Writes the switch; with "1" also the grid's layout at this screen width.
void ColumnsSaveWidth(const LayoutGrid &grid, const QString &caption, const QString &option, int screenWidth);
void ColumnsSaveWidth(const LayoutGrid &grid, const QString &caption, const QString &option);

}  // namespace kv::shell
