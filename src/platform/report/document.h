#pragma once

// The laid-out pages of a report: what each page draws, in twips from the page's top left corner,
// and the values of each record's details for the record formats of the export.

#include "platform/report/definition.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::report {

// The narrow members sit in pairs, so that little of an item is padding: a long report keeps
// hundreds of thousands of items.
struct PageItem {
    ObjectKind kind = ObjectKind::Text;
    Align alignment = Align::Left;
    QString name;
    QRectF rect;  // twips on the page; a line runs from topLeft to bottomRight
    QString text;
    FontSpec font;
    double rotation = 0;
    quint32 textColor = 0;
    quint32 borderColor = 0;
    int sides[4] = {0, 0, 0, 0};  // top, bottom, left, right line styles
    int lineStyle = 1;
    quint32 lineColor = 0;
    int lineThickness = 1;
    quint32 fillColor = kNoColor;
    bool shadow = false;
    bool wrap = false;
    QImage picture;
};

struct Page {
    QList<PageItem> items;
};

// One record as the record formats write it: the details section's field and text objects,
// left to right.
struct DetailRow {
    QList<QVariant> values;  // a field's value, or a text object's text
    QStringList texts;       // as printed
};

struct Document {
    QSizeF pageSize;  // twips
    QList<Page> pages;
    QStringList headings;  // the "kol..." texts of the page header, left to right
    QList<DetailRow> rows;
};

}  // namespace kv::report
