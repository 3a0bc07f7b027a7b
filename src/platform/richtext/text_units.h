#pragma once

#include <QTextFormat>
#include <QtGlobal>

namespace kv::richtext {

// Lengths in a rich-text document (margins, indents, tab stops) are pixels of a 96 dpi screen;
// RTF counts them in twips, 1440 to the inch, so 15 twips make one document unit.
constexpr double kTwipsPerUnit = 15.0;

inline qreal unitsFromTwips(int twips) { return twips / kTwipsPerUnit; }
inline int twipsFromUnits(qreal units) { return qRound(units * kTwipsPerUnit); }

// A block format property of list items: how far the bullet hangs before the text, in twips.
// The text of a list item starts at the block's left margin and its bullet stands before it.
constexpr int kBulletIndentProperty = QTextFormat::UserProperty + 1;

}  // namespace kv::richtext
