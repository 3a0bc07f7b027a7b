#pragma once

// The filter bar of a list window or picker: one band per field and one for the buttons, side by
// side; the user drags their widths, which are remembered per caption and screen width.

#include "shell/layout_memory.h"

#include <QSplitter>

namespace kv::lists {

class FilterBands final : public QSplitter, public shell::BandBar {
public:
    explicit FilterBands(QWidget *parent);
    // Adds a band with its minimum width in twips (0: none). The bands share the bar's width by
    // their stretch; without one, a field's band stretches and the buttons' band (5000 twips and
    // more) keeps its width.
    void addBand(QWidget *pane, int minTwips, int stretch = -1);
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

}  // namespace kv::lists
