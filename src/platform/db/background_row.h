#pragma once

// A long read (the count of a long list through its joins, its sums row) kept off the window's
// thread: the first row of a query, or of several queries one after another, read in a thread of
// its own on a read-only connection to the same file (one the database keeps open for such reads,
// reader_pool.h), each row handed back on the thread of a context object through its event loop
// as soon as it is read. The window answers meanwhile; a read started again or cancelled never
// hands back a row.

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QObject;
struct sqlite3;

namespace kv::db {

class BackgroundRow {
public:
    // The row read (empty when the query gave none), or the error that stopped the read.
    using Done = std::function<void(const QVariantList &row, const QString &error)>;
    // The row of the query at `index` of those read in turn, or the error that stopped the read
    // (no later query is read then).
    using Step = std::function<void(int index, const QVariantList &row, const QString &error)>;
    struct Query {
        QString sql;
        Params params;
        // For a count: the same count over a span of the first table's row ids, whose last two
        // values are the span's ends (above the first, up to the second), and the statement of
        // that table's last and first row ids. Where given, a count that does not end within a
        // step is read span by span, each span a statement of its own, so that no other user's
        // save waits for the whole count.
        QString spanSql;
        Params spanParams;
        QString endsSql;
        // Where each counted row is one row of the first table: that table, the joins the count
        // reads and its condition (with its values). Such a count goes on along an index of the
        // table that holds what the count reads of it, where one does, rather than in spans of row
        // ids that read every row of the table.
        QString countTable;
        QString countJoins;
        QString countWhere;
        Params countParams;
    };
    // Runs in the reading thread before the read; `cancelled` turns true (and is notified) when
    // the read is cancelled. For tests that hold a read at a point of their choosing.
    using Gate = std::function<void(const std::atomic<bool> &cancelled)>;

    BackgroundRow() = default;
    // Cancels the read and waits for its reads to end, which an interrupted statement does at once.
    ~BackgroundRow();
    BackgroundRow(const BackgroundRow &) = delete;
    BackgroundRow &operator=(const BackgroundRow &) = delete;

    // Cancels a read still running and starts reading `sql` from the file of `database`; `done`
    // runs on the thread of `context`, which must outlive this object or the read. Returns false,
    // starting nothing, when the file cannot be read by a second connection (a database in
    // memory, one open exclusively or none open): the caller then reads on its own connection.
    bool start(const Database &database, const QString &sql, const Params &params, QObject *context, Done done);
    // The same for several queries read in turn on one connection: `step` runs for each row.
    bool start(const Database &database, const QList<Query> &queries, QObject *context, Step step);
    // Work of the caller's own on such a connection, in the reading thread: `work` gets the open
    // connection and whether the read was cancelled, and gives the error that stopped it (empty
    // when none did); `done` then gets that error, with no row, as the reads above do.
    using Work = std::function<QString(sqlite3 *handle, const std::atomic<bool> &cancelled)>;
    bool start(const Database &database, Work work, QObject *context, Done done);
    // The row of the read in force never comes; its statement is interrupted.
    void cancel();
    // A read was started and its last row (or its error) has not been handed back, nor was it
    // cancelled.
    bool pending() const { return m_current != nullptr; }
    // A read started here, cancelled or not, has not finished yet.
    bool reading() const;

    void setGate(Gate gate) { m_gate = std::move(gate); }
    // For tests: every count with its spans is read in steps, along its index (`rowIds` entries a
    // step) or in spans of `rowIds` row ids, and `between` runs in the reading thread after each
    // step, with the rows counted so far.
    using Between = std::function<void(qint64 counted)>;
    void setSpans(qint64 rowIds, Between between)
    {
        m_spanRowIds = rowIds;
        m_between = std::move(between);
    }

private:
    struct Job;
    bool startJob(const Database &database, const QList<Query> &queries, Work work, QObject *context, Step step);
    // The reading thread's work: the row read on a connection to the file, then handed back.
    static void run(const std::shared_ptr<Job> &job);
    // Sends a row (or an error) to the context's thread, unless the read was cancelled.
    static void handBack(const std::shared_ptr<Job> &job, int index, bool last, QVariantList row, const QString &error);
    // Forgets the reads that have finished (all: waits for every read first).
    void reap(bool all);

    std::shared_ptr<Job> m_current;
    // The reads started here whose thread has not been seen to finish.
    std::vector<std::shared_ptr<Job>> m_jobs;
    Gate m_gate;
    qint64 m_spanRowIds = 0;
    Between m_between;
};

}  // namespace kv::db
