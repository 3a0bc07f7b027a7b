#pragma once

// Drawing laid-out pages: onto any QPainter (printer, PDF writer, viewer, image), and the font
// and colour conversions that go with it.

#include "platform/report/document.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kv::report {

// The font of a report object, sized in twips (a pixel size of points × 20) for a painter
// scaled to twips. Layout fonts map to their metric-compatible Liberation fonts.
QFont reportFont(const FontSpec &spec);
// A report colour: 0x00BBGGRR, or a system colour when the high bit is set.
QColor reportColor(quint32 value);

// The fonts and metrics of a run of drawing or measuring, made once per look, and the measures of
// the texts met so far: a report repeats its texts (names, dates, amounts) page after page.
class FontCache {
public:
    // A text laid out as a painter's drawText lays it out, every line placed one under another.
    struct LaidOutText {
        LaidOutText(const QString &text, const QFont &font) : layout(text, font) {}
        QTextLayout layout;
        double leading = 0;  // the room between lines
        double width = 0;    // the widest line's
        double height = 0;   // of every line
    };
    struct Entry {
        std::pair<QFont, QFontMetricsF> font;
        int id = 0;  // tells the looks of a run apart
        QHash<QString, double> widths;
        QHash<std::pair<qint64, QString>, double> heights;
        // The texts laid out: those met again kept long, those met once only a short while, so
        // that the many met once (names, numbers) take little memory and leave the rest in place.
        QHash<std::pair<qint64, QString>, std::shared_ptr<const LaidOutText>> layouts;
        QHash<std::pair<qint64, QString>, std::shared_ptr<const LaidOutText>> layoutsMetOnce;
        // The advance of each character of the Latin and punctuation blocks alone, as far as
        // asked for (unknown until then, negative for one the font lacks), and the height of a
        // line of the font: what a short text needs to be known to fit on one line unshaped.
        std::vector<float> advances;
        double lineHeight = -1;
        // The room between lines of the font the layouts of the look are made in, known once the
        // first is made.
        std::optional<double> layoutLeading;
    };
    FontCache() = default;
    FontCache(const FontCache &) = delete;
    FontCache &operator=(const FontCache &) = delete;
    const std::pair<QFont, QFontMetricsF> &get(const FontSpec &spec);
    Entry &entry(const FontSpec &spec);
    // The width of text on one line.
    double lineWidth(const FontSpec &spec, const QString &text);
    // The height of text wrapped at word boundaries to width.
    double wrappedHeight(const FontSpec &spec, double width, const QString &text);
    // Text laid out as a painter's drawText lays it out in font (the painter's, of the look of
    // entry) and direction: on one line, or wrapped at word boundaries to width. Null for what
    // drawText lays out otherwise: underlined text, right-to-left text, texts of length variants.
    std::shared_ptr<const LaidOutText> layout(Entry &entry, const QFont &font, Qt::LayoutDirection direction,
                                              const QString &text, bool wrap, double width, bool justify);

private:
    QHash<QString, Entry> m_fonts;
    // The look asked for last: the items of a page mostly share it.
    FontSpec m_lastSpec;
    Entry *m_last = nullptr;
};

// Draws one page scaled into target (device coordinates); the page keeps its proportions. A run
// of pages passes one cache for them all.
void paintPage(QPainter &painter, const Page &page, const QSizeF &pageSizeTwips, const QRectF &target);
void paintPage(QPainter &painter, const Page &page, const QSizeF &pageSizeTwips, const QRectF &target, FontCache &fonts);

}  // namespace kv::report
