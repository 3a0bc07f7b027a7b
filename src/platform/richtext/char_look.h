#pragma once

#include <QFont>
#include <QString>
#include <QTextCharFormat>

namespace kv::richtext {

// The font of a run of text as it shows: what its format sets, the rest from the document's
// default font.
struct CharLook {
    QString family;
    qreal points = 0;  // 0 when neither the format nor the default font has a size in points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

CharLook charLook(const QTextCharFormat &format, const QFont &base);

}  // namespace kv::richtext
