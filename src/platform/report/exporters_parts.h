#pragma once

// What the export writers share inside the report engine (exporters.cpp, exporters_pdf.cpp,
// exporters_documents.cpp, exporters_sheet.cpp): the lines and pictures of a page, the values of a
// sheet's cells, and writes into an export's files that tell why they stop.

#include "platform/report/document.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

class QFileDevice;
class QIODevice;

namespace kv::report {

// A line of a page's text, or one of its pictures, which stands in a paragraph of its own.
struct PageBlock {
    QString text;
    const PageItem *picture = nullptr;
};

// The text lines of a page: items grouped by their top edge, left to right. With `pictures` the
// page's pictures come too, each before the line of the row its top edge lies in.
QList<PageBlock> pageBlocks(const Page &page, bool tabs, bool pictures);

// The text of a cell of a sheet or a record file. A no-break space (the one between the town and
// the street of a register's address, for one) is an ordinary space there, where sheets split,
// search and compare by spaces.
QString cellText(QString text);

bool isNumeric(const QVariant &v);
// A date the sheet can hold as a date: from 1 January 1900 on, or a time of day alone.
bool isSheetDate(const QVariant &v);
double numericValue(const QVariant &v);

// Writes the whole of `bytes` into `out`. A write cut short (a disk that fills up meanwhile) gives
// no reason: the rest is written again, and a device that takes no more tells why. Throws
// ReportError "`failure`: the reason" ("Nie można zapisać dokumentu ODT: No space left on device").
void writeWhole(QIODevice &out, QByteArrayView bytes, const QString &failure);
// Writes out what `file` holds, and throws ReportError as writeWhole does where a write into it
// failed (a writer that goes on past a failed write, as the PDF writer does, leaves it there).
void finishWritten(QFileDevice &file, const QString &failure);

}  // namespace kv::report
