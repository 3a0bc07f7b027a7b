#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace kv::db {

class Database;

// Works over every row of a table in ranges of rowids, one short statement each, so that another
// user's save waits for one range at most, never for the whole table: `range` is given the first
// and the last rowid of each range in turn, from the table's first row to its last. Rowids may lie
// far apart, so a range is counted in rows (at most `rows` of them), never in rowids. A row added
// past the last range while this runs is left out; nothing is done for a table without rows.
void forRowRanges(Database &database, const QString &table, qint64 rows,
                  const std::function<void(const QVariant &first, const QVariant &last)> &range);

}  // namespace kv::db
