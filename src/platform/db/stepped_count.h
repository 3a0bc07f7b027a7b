#pragma once

// A long count read in steps on a reader's connection (background_row.h), each step a statement of
// its own that ends within about a step's time, so that between two another user's save takes its
// turn: along the index the whole count reads where that index alone answers it, or else in spans
// of the table's row ids. Each row is counted as it stands when its step reads it; a row another
// user adds, deletes or moves in the order meanwhile may leave the count off by that row.

#include "platform/db/database.h"

#include <QByteArray>

#include <chrono>
#include <functional>

struct sqlite3;

namespace kv::db {

struct LockWait;

namespace detail {

// How long one statement of a count read in steps may run, as one step of any read in steps:
// another user's save waits as long at most.
constexpr std::chrono::milliseconds kCountStep{20};

// The statement's first row (empty for none), and its code.
int firstValue(sqlite3 *handle, const QByteArray &sql, const Params &params, QVariantList &row);

// The rows (or row ids) the next step reads: doubled after a step that took less than half a
// step's time, halved after one that took longer. The time the step waited for another user's
// lock is left out: it says nothing of how much the step reads, and counted in, a busy file would
// narrow the steps to a few rows, each waiting for the next save again.
class StepWidth {
public:
    // `fixed` above 0: every step of so many (for tests).
    StepWidth(qint64 fixed, const LockWait &busy);
    qint64 rows() const { return m_rows; }
    void started();
    void ended();

private:
    const qint64 m_fixed;
    const LockWait &m_busy;
    qint64 m_rows;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::duration m_waitedBefore{};
};

using Between = std::function<void(qint64 counted)>;

// The count of the rows of `table` with `joins` (each of which finds at most one row for each of
// its rows) that `where` (with its values; empty: every row) leaves, read along an index of the
// table that holds every term of it the count reads: each step passes up to so many of its entries
// from the last one counted, found again by its terms and row id, the joined tables looked up for
// each. `served` is false, nothing read, where no index of the table serves so (the count then
// reads the table's rows). `between` runs after each step with the rows counted so far.
int countAlongIndex(sqlite3 *handle, const QByteArray &table, const QByteArray &joins, const QByteArray &where,
                    const Params &params, StepWidth &width, const Between &between, qint64 &count, bool &served);

// The same count from `spanSql` over spans of the first table's row ids (its last two values the
// span's ends, above the first and up to the second) between the ends `endsSql` gives, and past
// the last (the rows added meanwhile).
int countInSpans(sqlite3 *handle, const QByteArray &spanSql, const Params &spanParams, const QByteArray &endsSql,
                 StepWidth &width, const Between &between, qint64 &count);

}  // namespace detail
}  // namespace kv::db
