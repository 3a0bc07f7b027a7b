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
// terms' order) on `handle` in one statement and sorts them. `cancelled` stops it between rows and
// while sorting.
KeptOrder readKeptOrder(sqlite3 *handle, const QByteArray &sql, const db::Params &params, const QList<KeptTerm> &terms,
                        const std::atomic<bool> &cancelled, KeptProgress *progress = nullptr);

// The rows of a list to be kept, read in short steps (each statement its own, for every other
// user's save waits for a statement that reads: the rollback journal). Every statement binds
// `params` first and gives the rows as readKeptOrder's `sql` does, with more items after them:
//   - `wholeSql` reads them all in one statement; it is tried first, and given up once it has
//     taken a step's time (a short list, or a filter that an index of a joined table serves,
//     ends in it);
//   - `walkSql` and `walkAfterSql` read them in an order that an index gives (the last
//     `walkTerms` items), the second after the row of the walk's values bound after `params`:
//     each step resumes after the last row read; given up, for the spans, once a step finds no
//     row in its time (the index does not serve the conditions);
//   - `spanSql` reads the rows of a span of the first table's row ids (two bounds bound after
//     `params`), in the order of those ids, whose last and first `endsSql` gives: each step a
//     span that fits its time, resumed after the last row id read.
struct KeptSource {
    db::Params params;
    QByteArray wholeSql;
    QByteArray walkSql;
    QByteArray walkAfterSql;
    int walkTerms = 0;
    QByteArray spanSql;
    QByteArray endsSql;
    // For tests: a step ends after this many rows as well.
    int stepRows = 0;
};

// How long one statement of a kept order's read may run: another user's save waits as long, and
// the next statement waits for a save that came meanwhile.
inline constexpr int kKeptStepMs = 20;

// Reads the rows of `source` in steps of about kKeptStepMs and sorts them. Rows written by others
// meanwhile are read as the steps find them. `cancelled` stops it between rows and while sorting;
// `steps`, when given, counts the statements run.
KeptOrder readKeptOrder(sqlite3 *handle, const KeptSource &source, const QList<KeptTerm> &terms,
                        const std::atomic<bool> &cancelled, KeptProgress *progress = nullptr, int *steps = nullptr);

// The way a term of a list's order compares, found from its expression: a column of a table (as
// "table.Column") compares in the column's collation; any other expression in the plain byte
// order, as SQLite's ORDER BY does. Nothing when the collation is one of no kind here, or the
// expression's own collation cannot be told from its text.
std::optional<KeptTerm> keptTerm(sqlite3 *handle, const QString &expression, bool descending);

}  // namespace kv::grid
