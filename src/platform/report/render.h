#pragma once

// Drawing laid-out pages: onto any QPainter (printer, PDF writer, viewer, image), and the font
// and colour conversions that go with it.

#include "platform/report/document.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRectF>

class QPainter;

namespace kv::report {

// The font of a report object, sized in twips (a pixel size of points × 20) for a painter
// scaled to twips. Layout fonts map to their metric-compatible Liberation fonts.
QFont reportFont(const FontSpec &spec);
// A report colour: 0x00BBGGRR, or a system colour when the high bit is set.
QColor reportColor(quint32 value);

// The fonts and metrics of a run of drawing or measuring, made once per look.
class FontCache {
public:
    const std::pair<QFont, QFontMetricsF> &get(const FontSpec &spec);

private:
    QHash<QString, std::pair<QFont, QFontMetricsF>> m_fonts;
};

// Draws one page scaled into target (device coordinates); the page keeps its proportions.
void paintPage(QPainter &painter, const Page &page, const QSizeF &pageSizeTwips, const QRectF &target);

}  // namespace kv::report
