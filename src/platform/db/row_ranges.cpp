/*
 * Walks a table in rowid order: each pass finds where a range ends by skipping rows, hands both
 * ends to the callback, then starts again at the next rowid above that end, until none is left.
 */
#include "platform/db/row_ranges.h"

#include "platform/db/database.h"
#include "platform/db/ddl.h"

#include <algorithm>

namespace kv::db {

void forRowRanges(Database &database, const QString &table, qint64 rows,
                  const std::function<void(const QVariant &first, const QVariant &last)> &range)
{
    const QString from = QStringLiteral(" FROM ") + quoteIdentifier(table);
    // The last rowid of the range starting at ?: its last row, or the table's last.
    const QString rangeEnd = QStringLiteral("SELECT rowid") + from
                             + QStringLiteral(" WHERE rowid >= ? ORDER BY rowid LIMIT 1 OFFSET ")
                             + QString::number(std::max<qint64>(rows, 1) - 1);
    const QString lastRowid = QStringLiteral("SELECT max(rowid)") + from;
    const QString firstRowid = QStringLiteral("SELECT min(rowid)") + from + QStringLiteral(" WHERE rowid > ?");
    QVariant first = database.scalar(QStringLiteral("SELECT min(rowid)") + from);
    while (!first.isNull()) {
        QVariant last = database.scalar(rangeEnd, {first});
        // With rows = 2 and rowids 1, 5 and 9, the first range is 1 to 5; from 9 no row lies at
        // offset 1, so the table's highest rowid closes the range.
        if (last.isNull())
            last = database.scalar(lastRowid);
        range(first, last);
        first = database.scalar(firstRowid, {last});
    }
}

}  // namespace kv::db
