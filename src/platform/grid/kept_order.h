#pragma once

// The rows of a list in an order that no index gives, kept by the row ids of the list's first
// table: read once, unsorted, with their order terms, and sorted here the way SQLite's ORDER BY
// sorts them (Null first, numbers by value, then texts in their collation, then blobs; a
// descending term turned round). A page is then read by its rows' ids, so the order is not
// worked out again for every page.

#include "platform/db/database.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

struct sqlite3;

namespace kv::grid {

// How one order term compares: its direction, and for a text its collation.
struct KeptTerm {
    bool descending = false;
    bool polish = false;  // the collation "PL"; otherwise the plain byte order
};

// The row ids in order, 8 bytes a row. While the rows are read and sorted each holds its terms'
// values as well (a text's sort key, about its length in bytes); a list beyond these bounds is not
// kept.
inline constexpr size_t kKeptRowsLimit = 4'000'000;
inline constexpr size_t kKeptBytesLimit = size_t(256) << 20;

struct KeptOrder {
    std::vector<qint64> rows;
    // Why the rows are not kept when `rows` came out empty for a list that has rows: too many,
    // cancelled, or the error that stopped the read.
    enum class Outcome { Kept, TooLong, Cancelled, Failed } outcome = Outcome::Kept;
    QString error;
};

// How far a read has come, for another thread to see while it reads: the rows a scan of the
// whole table has stepped through so far, and the rows it has found.
struct KeptProgress {
    std::atomic<qint64> scanned{0};
    std::atomic<qint64> found{0};
};

// Reads every row of `sql` (its first item the row id, then one item per term, in the order's
// terms' order) on `handle` and sorts them. `cancelled` stops it between rows and while sorting.
KeptOrder readKeptOrder(sqlite3 *handle, const QByteArray &sql, const db::Params &params, const QList<KeptTerm> &terms,
                        const std::atomic<bool> &cancelled, KeptProgress *progress = nullptr);

// The way a term of a list's order compares, found from its expression: a column of a table (as
// "table.Column") compares in the column's collation; any other expression in the plain byte
// order, as SQLite's ORDER BY does. Nothing when the collation is one of no kind here, or the
// expression's own collation cannot be told from its text.
std::optional<KeptTerm> keptTerm(sqlite3 *handle, const QString &expression, bool descending);

}  // namespace kv::grid
