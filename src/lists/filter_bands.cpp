#include "lists/filter_bands.h"

#include "platform/ui/twips.h"

#include <algorithm>

namespace kv::lists {

FilterBands::FilterBands(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(5);
}

void FilterBands::addBand(QWidget *pane, int minTwips, int stretch)
{
    // A band without a minimum of its own may shrink to a sliver of its box.
    pane->setMinimumWidth(minTwips > 0 ? ui::twipsToPixels(minTwips) : 40);
    addWidget(pane);
    // The fields share what the window gives; the buttons' band keeps its own width.
    if (stretch < 0)
        stretch = minTwips >= 5000 ? 0 : 1;
    setStretchFactor(count() - 1, stretch);
}

int FilterBands::bandWidth(int band) const
{
    if (m_apart != nullptr && band == count() + 1)
        return ui::pixelsToTwips(m_apart->width());
    const QList<int> widths = sizes();
    return band >= 1 && band <= widths.size() ? ui::pixelsToTwips(widths.at(band - 1)) : 0;
}

void FilterBands::setBandWidth(int band, int twips)
{
    if (band < 1 || band > count())
        return;
    const int pixels = std::max(ui::twipsToPixels(twips), widget(band - 1)->minimumWidth());
    if (!m_laidOut) {
        // Before the bar has its width the splitter would squeeze the widths into the little it
        // has now.
        m_pending.resize(count());
        m_pending[band - 1] = pixels;
        return;
    }
    QList<int> widths = sizes();
    widths[band - 1] = pixels;
    setSizes(widths);
}

void FilterBands::showEvent(QShowEvent *event)
{
    QSplitter::showEvent(event);
    if (m_laidOut)
        return;
    // Shown, the bar has the width it is laid out in.
    m_laidOut = true;
    if (m_pending.isEmpty())
        return;
    QList<int> widths = sizes();
    for (int i = 0; i < widths.size() && i < m_pending.size(); ++i) {
        if (m_pending.at(i) > 0)
            widths[i] = m_pending.at(i);
    }
    m_pending.clear();
    setSizes(widths);
}

int FilterBands::bandMinWidth(int band) const
{
    if (m_apart != nullptr && band == count() + 1)
        return ui::pixelsToTwips(m_apart->minimumWidth());
    return band >= 1 && band <= count() ? ui::pixelsToTwips(widget(band - 1)->minimumWidth()) : 0;
}

int BandRows::bandCount() const
{
    int n = 0;
    for (const FilterBands *row : m_rows)
        n += row->bandCount();
    return n;
}

std::pair<FilterBands *, int> BandRows::locate(int band) const
{
    for (FilterBands *row : m_rows) {
        if (band >= 1 && band <= row->bandCount())
            return {row, band};
        band -= row->bandCount();
    }
    return {nullptr, 0};
}

int BandRows::bandWidth(int band) const
{
    const auto [row, n] = locate(band);
    return row != nullptr ? row->bandWidth(n) : 0;
}

void BandRows::setBandWidth(int band, int twips)
{
    if (const auto [row, n] = locate(band); row != nullptr)
        row->setBandWidth(n, twips);
}

int BandRows::bandMinWidth(int band) const
{
    const auto [row, n] = locate(band);
    return row != nullptr ? row->bandMinWidth(n) : 0;
}

}  // namespace kv::lists
