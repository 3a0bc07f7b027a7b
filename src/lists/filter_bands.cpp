#include "lists/filter_bands.h"

#include "platform/ui/button_rows.h"
#include "platform/ui/twips.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>

namespace kv::lists {

namespace {

// A box is usable while it shows this many characters of an average width.
constexpr int kUsableCharacters = 8;

// The width at which a box shows kUsableCharacters; 0 for a widget that takes no typing or
// choice, or the line edit of a combo or a spin box.
int usableBoxWidth(const QWidget &box)
{
    const QFontMetrics metrics = box.fontMetrics();
    const QSize text(metrics.averageCharWidth() * kUsableCharacters, metrics.height());
    if (const auto *combo = qobject_cast<const QComboBox *>(&box)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
    }
    const auto *line = qobject_cast<const QLineEdit *>(&box);
    if (line == nullptr || qobject_cast<const QComboBox *>(line->parentWidget()) != nullptr
        || qobject_cast<const QAbstractSpinBox *>(line->parentWidget()) != nullptr)
        return 0;
    QStyleOptionFrame option;
    option.initFrom(line);
    option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
    return line->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, line).width();
}

}  // namespace

FilterBands::FilterBands(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(5);
}

void FilterBands::addBand(QWidget *pane, int minTwips, int stretch)
{
    // A band keeps room for its label and a box that can still be read and typed in.
    for (QWidget *box : pane->findChildren<QWidget *>()) {
        if (const int usable = usableBoxWidth(*box); box->minimumWidth() < usable)
            box->setMinimumWidth(usable);
    }
    pane->setMinimumWidth(std::max({minTwips > 0 ? ui::twipsToPixels(minTwips) : 0, pane->minimumSizeHint().width(), 40}));
    addWidget(pane);
    // The fields share what the window gives; the buttons' band keeps its own width.
    if (stretch < 0)
        stretch = minTwips >= 5000 ? 0 : 1;
    setStretchFactor(count() - 1, stretch);
}

QWidget *FilterBands::withButtons(QWidget *buttons)
{
    m_apart = buttons;
    return ui::withButtonsBeside(this, buttons, parentWidget());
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
