#include "platform/report/render.h"

#include "platform/ui/colours.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace kv::report {

QFont reportFont(const FontSpec &spec)
{
    QString family = spec.name;
    const QString lower = family.toLower();
    if (lower.startsWith(QLatin1String("arial")) || lower.contains(QLatin1String("helvetica"))
        || lower.startsWith(QLatin1String("tahoma")) || lower.startsWith(QLatin1String("verdana"))
        || lower.startsWith(QLatin1String("ms sans")))
        family = QStringLiteral("Liberation Sans");
    else if (lower.startsWith(QLatin1String("times")))
        family = QStringLiteral("Liberation Serif");
    else if (lower.startsWith(QLatin1String("courier")))
        family = QStringLiteral("Liberation Mono");
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(spec.size * 20.0))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor reportColor(quint32 value)
{
    if (value & 0x80000000u)  // a system colour, from the palette
        return ui::colourFromSetting(QString::number(qint32(value)), QGuiApplication::palette());
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

namespace {

Qt::PenStyle penStyle(int style)
{
    switch (style) {
    case 0: return Qt::NoPen;
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

QPen linePen(quint32 color, int thicknessPoints, int style)
{
    QPen pen(reportColor(color));
    pen.setWidthF(std::max(1, thicknessPoints) * 20.0 * 0.5);  // half a point per unit: thin rules
    pen.setStyle(penStyle(style));
    return pen;
}

int alignFlags(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// A line's height as drawText counts it: not rounded up.
qreal lineHeight(const QTextLine &line)
{
    return line.ascent() + line.descent() + (line.leadingIncluded() ? std::max(0.0, line.leading()) : 0.0);
}

// Draws text laid out by FontCache::layout into r as QPainter::drawText(r, flags, text) draws it:
// the lines down to the first that reaches r's foot, each aligned across r, clipped to r when
// they leave it. flags hold AlignTop.
void drawLaidOut(QPainter &p, const QRectF &r, int flags, const FontCache::LaidOutText &text)
{
    const QTextLayout &layout = text.layout;
    qreal height = -text.leading;
    qreal width = 0;
    int count = 0;
    while (count < layout.lineCount()) {
        const QTextLine line = layout.lineAt(count++);
        height = std::ceil(height + text.leading);
        height += lineHeight(line);
        width = std::max(width, line.naturalTextWidth());
        if (height >= r.height())
            break;
    }
    qreal xoff = 0;
    if (flags & Qt::AlignRight) {
        xoff = r.width() - width;
    } else if (flags & Qt::AlignHCenter) {
        xoff = (r.width() - width) / 2;
        const QTransform &t = p.transform();
        if (t.type() <= QTransform::TxScale && t.m11() != 0)
            xoff = qRound(xoff * t.m11()) / t.m11();
    }
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y(), width, height));
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    for (int i = 0; i < count; ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        const qreal x = flags & Qt::AlignRight     ? r.width() - advance
                        : flags & Qt::AlignHCenter ? (r.width() - advance) / 2
                                                   : 0;
        line.draw(&p, QPointF(r.x() + x, r.y()));
    }
    if (clip)
        p.restore();
}

// What the painter was last given within a page, so that the items sharing a look do not set it
// again: each change is written into a PDF page or a print job.
struct PaintState {
    int fontId = -1;
};

void paintText(QPainter &p, const PageItem &item, FontCache &fonts, PaintState &state)
{
    if (item.fillColor != kNoColor)
        p.fillRect(item.rect, reportColor(item.fillColor));
    if (!item.text.isEmpty()) {
        FontCache::Entry &font = fonts.entry(item.font);
        if (font.id != state.fontId) {
            p.setFont(font.font.first);
            state.fontId = font.id;
        }
        // Text takes only the colour of the pen: a solid pen of that colour, left by the rules
        // drawn before, serves as it is.
        const QColor colour = reportColor(item.textColor);
        if (p.pen().style() != Qt::SolidLine || p.pen().color() != colour)
            p.setPen(colour);
        // Text keeps a little room from the rules of its cell.
        QRectF r = item.rect.adjusted(30, 0, -30, 0);
        const int flags = alignFlags(item.alignment) | Qt::AlignTop;
        if (item.rotation != 0) {
            p.save();
            p.translate(r.center());
            p.rotate(-item.rotation);
            const bool quarter = std::fmod(std::abs(item.rotation), 180.0) == 90.0;
            const QSizeF s = quarter ? r.size().transposed() : r.size();
            r = QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height());
            p.drawText(r, flags | Qt::TextWordWrap, item.text);
            p.restore();
        } else {
            // Laid out once for the test of fit and the drawing, and kept for the texts that
            // come again.
            const bool justify = item.alignment == Align::Justify;
            const bool oneLine = !item.text.contains(QLatin1Char('\n'));
            const Qt::LayoutDirection direction = p.layoutDirection();
            const auto line = oneLine ? fonts.layout(font, p.font(), direction, item.text, false, 0, justify) : nullptr;
            if (line ? line->width <= r.width() : oneLine && fonts.lineWidth(item.font, item.text) <= r.width()) {
                // One line that fits: no wrapping, no clip.
                if (line)
                    drawLaidOut(p, r, flags, *line);
                else
                    p.drawText(r, flags, item.text);
            } else {
                const int wrapFlag = item.wrap ? Qt::TextWordWrap : 0;
                const auto lines = fonts.layout(font, p.font(), direction, item.text, item.wrap, r.width(), justify);
                if (lines && lines->height <= r.height() && lines->width <= r.width()) {
                    // Wrapped within the cell, as the cells of a grown row are: nothing to clip.
                    drawLaidOut(p, r, flags | wrapFlag, *lines);
                } else {
                    p.save();
                    p.setClipRect(r.adjusted(-20, -20, 20, 20), Qt::IntersectClip);
                    if (lines)
                        drawLaidOut(p, r, flags | wrapFlag, *lines);
                    else
                        p.drawText(r, flags | wrapFlag, item.text);
                    p.restore();
                }
            }
        }
    }
    const QRectF r = item.rect;
    const QLineF edges[4] = {QLineF(r.topLeft(), r.topRight()), QLineF(r.bottomLeft(), r.bottomRight()),
                             QLineF(r.topLeft(), r.bottomLeft()), QLineF(r.topRight(), r.bottomRight())};
    if (item.sides[0] != 0 && item.sides[0] == item.sides[1] && item.sides[0] == item.sides[2]
        && item.sides[0] == item.sides[3]) {
        // A cell ruled on all sides, in one stroke.
        p.setPen(linePen(item.borderColor == kNoColor ? 0 : item.borderColor, 1, item.sides[0]));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (item.sides[i] == 0)
            continue;
        p.setPen(linePen(item.borderColor == kNoColor ? 0 : item.borderColor, 1, item.sides[i]));
        p.drawLine(edges[i]);
    }
}

void paintBox(QPainter &p, const PageItem &item)
{
    const QRectF r = item.rect.normalized();
    if (item.shadow)
        p.fillRect(r.translated(60, 60), QColor(128, 128, 128));
    if (item.fillColor != kNoColor)
        p.fillRect(r, reportColor(item.fillColor));
    else if (item.shadow)
        p.fillRect(r, Qt::white);
    if (item.lineStyle != 0) {
        p.setPen(linePen(item.lineColor, item.lineThickness, item.lineStyle));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

}  // namespace

FontCache::Entry &FontCache::entry(const FontSpec &spec)
{
    if (m_last && spec.name == m_lastSpec.name && spec.size == m_lastSpec.size && spec.bold == m_lastSpec.bold
        && spec.italic == m_lastSpec.italic && spec.underline == m_lastSpec.underline)
        return *m_last;
    const QString key = spec.name + QLatin1Char('|') + QString::number(spec.size) + QLatin1Char('|')
                        + QLatin1Char(spec.bold ? 'b' : '-') + QLatin1Char(spec.italic ? 'i' : '-')
                        + QLatin1Char(spec.underline ? 'u' : '-');
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        const QFont font = reportFont(spec);
        it = m_fonts.insert(key, Entry{{font, QFontMetricsF(font)}, int(m_fonts.size()), {}, {}, {}, {}, {}, -1, {}});
    }
    // An insertion may move the other entries: the one remembered is always the one just found.
    m_lastSpec = spec;
    m_last = &*it;
    return *it;
}

const std::pair<QFont, QFontMetricsF> &FontCache::get(const FontSpec &spec)
{
    return entry(spec).font;
}

namespace {
// Texts kept per font before the measures start over; bounds the memory of a long run.
constexpr qsizetype kKeptTexts = 50000;
}  // namespace

double FontCache::lineWidth(const FontSpec &spec, const QString &text)
{
    Entry &e = entry(spec);
    const auto it = e.widths.constFind(text);
    if (it != e.widths.constEnd())
        return *it;
    if (e.widths.size() >= kKeptTexts)
        e.widths.clear();
    const double width = e.font.second.horizontalAdvance(text);
    e.widths.insert(text, width);
    return width;
}

namespace {

// The characters whose advances a font entry keeps: Latin (Polish letters among them) and the
// general punctuation (dashes, quotes, the ellipsis).
constexpr char16_t kLatinEnd = 0x0250;
constexpr char16_t kPunctuationStart = 0x2000;
constexpr char16_t kPunctuationEnd = 0x2070;
constexpr std::size_t kKeptAdvances = kLatinEnd + (kPunctuationEnd - kPunctuationStart);

// Shaping never widens a text of these characters by a tenth: kerning and ligatures move glyphs
// by small amounts, mostly closer.
constexpr double kShapingRoom = 1.1;

// The width of text as the sum of its characters' own advances, or nothing when a character is
// one the entry does not keep: a control character, one beyond the kept blocks, one the font
// lacks (drawn from another font, of another line height).
std::optional<double> unshapedWidth(FontCache::Entry &e, const QString &text)
{
    if (e.advances.empty())
        e.advances.assign(kKeptAdvances, std::numeric_limits<float>::quiet_NaN());
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        std::size_t slot = 0;
        if (u >= 0x20 && u < kLatinEnd)
            slot = u;
        else if (u >= kPunctuationStart && u < kPunctuationEnd && u != QChar::LineSeparator && u != QChar::ParagraphSeparator)
            slot = kLatinEnd + (u - kPunctuationStart);
        else
            return std::nullopt;
        float &advance = e.advances[slot];
        if (std::isnan(advance))
            advance = e.font.second.inFont(c) ? float(e.font.second.horizontalAdvance(c)) : -1.0f;
        if (advance < 0)
            return std::nullopt;
        width += advance;
    }
    return width;
}

}  // namespace

double FontCache::wrappedHeight(const FontSpec &spec, double width, const QString &text)
{
    Entry &e = entry(spec);
    // A text well within the width is one line of the font: no shaping is needed to tell so.
    if (const std::optional<double> unshaped = unshapedWidth(e, text); unshaped && *unshaped * kShapingRoom <= width) {
        if (e.lineHeight < 0)
            e.lineHeight = e.font.second.boundingRect(QRectF(0, 0, 1e9, 1e9), Qt::TextWordWrap, QStringLiteral("x")).height();
        return e.lineHeight;
    }
    const std::pair<qint64, QString> key{qint64(std::llround(width * 16)), text};
    const auto it = e.heights.constFind(key);
    if (it != e.heights.constEnd())
        return *it;
    if (e.heights.size() >= kKeptTexts)
        e.heights.clear();
    const double height = e.font.second.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, text).height();
    e.heights.insert(key, height);
    return height;
}

namespace {
// Layouts kept per look before they start over; bounds the memory of a long run. Those met once
// start over much sooner: a text met again within that while is kept with the others.
constexpr qsizetype kKeptLayouts = 4000;
constexpr qsizetype kKeptLayoutsMetOnce = 256;
}  // namespace

std::shared_ptr<const FontCache::LaidOutText> FontCache::layout(Entry &entry, const QFont &font,
                                                               Qt::LayoutDirection direction, const QString &text,
                                                               bool wrap, double width, bool justify)
{
    if (font.underline() || direction == Qt::RightToLeft || text.contains(QChar(ushort(0x9c))))
        return nullptr;
    const qint64 shape = ((wrap ? std::llround(width * 64) * 2 + 1 : 0) * 2 + (justify ? 1 : 0)) * 4 + int(direction);
    const std::pair<qint64, QString> key{shape, text};
    const auto it = entry.layouts.constFind(key);
    if (it != entry.layouts.constEnd())
        return *it;
    const auto once = entry.layoutsMetOnce.constFind(key);
    if (once != entry.layoutsMetOnce.constEnd()) {
        const std::shared_ptr<const LaidOutText> again = *once;
        entry.layoutsMetOnce.erase(once);
        if (entry.layouts.size() >= kKeptLayouts)
            entry.layouts.clear();
        entry.layouts.insert(key, again);
        return again;
    }
    if (entry.layoutsMetOnce.size() >= kKeptLayoutsMetOnce)
        entry.layoutsMetOnce.clear();
    // drawText's own preparation: a carriage return and a tab show as a space, a line feed breaks
    // the line.
    QString prepared = text;
    for (QChar &c : prepared) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
        else if (c == QLatin1Char('\n'))
            c = QChar::LineSeparator;
    }
    auto laidOut = std::make_shared<LaidOutText>(prepared, font);
    QTextLayout &layout = laidOut->layout;
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(justify ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    if (!entry.layoutLeading)
        entry.layoutLeading = QFontMetricsF(font).leading();
    laidOut->leading = *entry.layoutLeading;
    const qreal lineWidth = wrap ? std::max(0.0, width) : qreal(0x01000000);
    qreal height = -laidOut->leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + laidOut->leading);  // lines on whole units, as drawText places them
        line.setPosition(QPointF(0, height));
        height += lineHeight(line);
        laidOut->width = std::max(laidOut->width, line.naturalTextWidth());
    }
    laidOut->height = std::max(0.0, height);
    layout.endLayout();
    entry.layoutsMetOnce.insert(key, laidOut);
    return laidOut;
}

void paintPage(QPainter &painter, const Page &page, const QSizeF &pageSizeTwips, const QRectF &target)
{
    FontCache fonts;
    paintPage(painter, page, pageSizeTwips, target, fonts);
}

void paintPage(QPainter &painter, const Page &page, const QSizeF &pageSizeTwips, const QRectF &target, FontCache &fonts)
{
    if (pageSizeTwips.isEmpty())
        return;
    painter.save();
    const double scale = std::min(target.width() / pageSizeTwips.width(), target.height() / pageSizeTwips.height());
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintState state;
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case ObjectKind::Line:
            if (item.lineStyle != 0) {
                painter.setPen(linePen(item.lineColor, item.lineThickness, item.lineStyle));
                painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            }
            break;
        case ObjectKind::Box:
            paintBox(painter, item);
            break;
        case ObjectKind::Picture:
            if (!item.picture.isNull()) {
                // Kept in proportion inside the object's frame.
                const QSizeF fitted = QSizeF(item.picture.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(item.rect.topLeft(), fitted), item.picture);
            }
            if (item.shadow || item.sides[0] || item.sides[1] || item.sides[2] || item.sides[3]) {
                PageItem frame = item;
                frame.text.clear();
                paintText(painter, frame, fonts, state);
            }
            break;
        default:
            paintText(painter, item, fonts, state);
            break;
        }
    }
    painter.restore();
}

}  // namespace kv::report
