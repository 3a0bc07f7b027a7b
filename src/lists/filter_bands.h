#pragma once

// The filter bar of a list window or picker: one band per field and one for the buttons, side by
// side; the user drags their widths, which are remembered per caption and screen width. A band
// never grows narrower than its label and a box that still shows a few characters.

#include "shell/layout_memory.h"

#include <QList>
#include <QSplitter>

#include <utility>

namespace kv::lists {

class FilterBands final : public QSplitter, public shell::BandBar {
public:
    explicit FilterBands(QWidget *parent);
    // Adds a band with its minimum width in twips (0: as its label and box need). The bands share
    // the bar's width by their stretch; without one, a field's band stretches and the buttons'
    // band (5000 twips and more) keeps its width.
    void addBand(QWidget *pane, int minTwips, int stretch = -1);
    // The bar as it goes into the window's layout: the bands in a strip that scrolls sideways
    // where the window is narrower than they need, and the buttons' band beside it at the right,
    // or under it where the bar has no room for both, in sight at any width (counted and
    // remembered as the last band, its width not changed).
    QWidget *withButtons(QWidget *buttons);
    // The last band laid out apart, in a row of its own (the pickers' buttons): counted and
    // remembered with the others, its width not changed.
    void setApartBand(QWidget *pane) { m_apart = pane; }
    int bandCount() const override { return count() + (m_apart != nullptr ? 1 : 0); }
    int bandWidth(int band) const override;
    void setBandWidth(int band, int twips) override;
    int bandMinWidth(int band) const override;
    int rowCount() const override { return 1; }

protected:
    // The widths set before the bar was shown are given to it as it is shown, laid out in its
    // width.
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_apart = nullptr;
    bool m_laidOut = false;
    QList<int> m_pending;  // pixels by band, 0 for a band left as it is
};

// Rows of bands counted and remembered as one bar: band 1 is the first band of the first row,
// the next row's bands follow the last of the row before.
class BandRows final : public shell::BandBar {
public:
    explicit BandRows(QList<FilterBands *> rows) : m_rows(std::move(rows)) {}
    int bandCount() const override;
    int bandWidth(int band) const override;
    void setBandWidth(int band, int twips) override;
    int bandMinWidth(int band) const override;
    int rowCount() const override { return int(m_rows.size()); }

private:
    // The row that holds the band and the band's number in it; no row for a band out of range.
    std::pair<FilterBands *, int> locate(int band) const;

    QList<FilterBands *> m_rows;
};

}  // namespace kv::lists
