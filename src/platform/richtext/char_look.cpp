/*
 * Works out the font of a text run by taking each attribute from the character format where the
 * format sets it and from the default font otherwise, with sizes brought to points.
 */
#include "platform/richtext/char_look.h"

#include <algorithm>

namespace kv::richtext {

namespace {

constexpr qreal kPointsPerPixel = 0.75;  // at 96 dots per inch

}  // namespace

CharLook charLook(const QTextCharFormat &format, const QFont &base)
{
    CharLook look;
    const QStringList families = format.fontFamilies().toStringList();
    look.family = families.isEmpty() ? base.family() : families.first();
    if (format.hasProperty(QTextFormat::FontPointSize))
        look.points = format.fontPointSize();
    else if (format.hasProperty(QTextFormat::FontPixelSize))
        look.points = format.intProperty(QTextFormat::FontPixelSize) * kPointsPerPixel;
    else
        look.points = base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize() * kPointsPerPixel;
    // QFont reports -1 for a size unit that is not set; a negative result becomes 0.
    look.points = std::max<qreal>(look.points, 0);
    // Weights above Medium count as bold, so DemiBold does too.
    look.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() > QFont::Medium : base.bold();
    look.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic();
    look.underline = format.hasProperty(QTextFormat::FontUnderline) || format.hasProperty(QTextFormat::TextUnderlineStyle)
                         ? format.fontUnderline()
                         : base.underline();
    look.strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : base.strikeOut();
    return look;
}

}  // namespace kv::richtext
