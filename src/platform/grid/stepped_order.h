#pragma once

// The rows of a statement in its order, found in short steps, each a statement of its own, so
// that no read holds another user's save for long (every commit waits for every reader: the
// rollback journal), and kept as the rows' identities. One reader serves a report's rows, a list's
// kept order, its search and the pickers.
//
// The rows are those the statement gives when the order is first asked for: the first table's row
// ids up to its last one then (a row added since is not among them). Their order is taken one of
// three ways:
//   - along an index that gives the statement's own order under its conditions, each step going
//     on after the last row found: the rows come in order as the walk goes, so that a report's
//     first page comes from its first step;
//   - whole, by one statement the engine runs its own way, where that ends within a step (a short
//     list, a narrow date range of an index); or along an index that gives another order of the
//     same rows (a list's own order, SteppedStatement::walk), step by step as above;
//   - from spans of the first table's row ids, each step the rows of the next span.
// The last two are sorted here the way SQLite's ORDER BY sorts (Null first, numbers by value, then
// texts in their collation, then blobs; a descending term turned round), ties by the row ids.
//
// One rule for another user's save during a walk: the save may move a row from ahead of the
// walk's place to behind it, where no later step finds it, so a walk during which another
// connection saved is given up at its end and the order taken from the spans, which find every
// row once whatever moves (a row keeps its row id). Rows already given that the order found now
// puts elsewhere are told (takeRestart).
//
// A row is known by its first table's row id, what tells apart the rows that one row of the first
// table gives through a join that adds rows, and, where the first table has one, its identity
// (`Ident`, a random number given at its insert and never again): a freed row id is given to the
// next row inserted where a table has no counter. The rows read back by their identities are read
// with the statement's joins, conditions and values, so that a row deleted, moved, re-dated,
// renumbered or replaced since is left out, never shown as one of the statement's.

#include "platform/db/database.h"
#include "platform/grid/list_query.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::grid {

class SortedRows;

// A term of a statement's order.
struct SteppedTerm {
    QString expression;
    bool descending = false;
    db::Params values;     // bound to the expression's "?"
    bool notNull = false;  // known never to be Null (a required column is known so by itself)
};

// A statement in its parts: "SELECT columns FROM table joins WHERE where ORDER BY order".
struct SteppedStatement {
    QStringList columns;      // each may end with " AS name"
    db::Params columnValues;  // bound to the columns' "?"
    QString table;            // the first table, of row ids; empty for a statement of no table
    QString joins;            // what follows the first table in FROM; no values bound in it
    Condition where;
    QList<SteppedTerm> order;
    // What tells apart the rows that one row of the first table gives through a join that adds
    // rows ("swkom.Indkom"); empty where each row is a row of the first table.
    QString subIdentity;
    // The expressions the conditions hold to one value ("kvkor.Indrko"): no order needs them.
    QStringList fixed;
    // An order of the same rows that an index gives under the conditions (a list's own order),
    // walked where no index gives `order` itself; empty for none.
    QList<SteppedTerm> walk;
    // Where the conditions test the rows themselves beyond what an index seeks (a filter typed
    // over a list): the part of them an index serves ("kvkor.Indrko = ?"; an empty condition where
    // none does). A walk along an index would look up each row of that part to test it; where that
    // part holds most of the table, the table is read in spans of its row ids instead, page after
    // page, and the few rows the filter leaves are sorted here.
    std::optional<Condition> indexed;
    // The engine reads the statement from a joined table's index (a filter on a seller's name or
    // tax number, which leaves the rows of a few sellers): where an index gives the order, the
    // statement is still tried whole first, as rows sorted here.
    bool wholeFirst = false;

    // The whole statement, as one read would run it.
    QString sql(db::Params &values) const;
};

// The expression of a column, without its " AS name".
QString columnExpression(const QString &column);

// How one order term compares here: its direction, and for a text its collation.
struct KeptTerm {
    bool descending = false;
    bool polish = false;  // the collation "PL"; otherwise the plain byte order
};

// The way a term compares, found from its expression: a column of a table (as "table.Column") in
// the column's collation; any other expression in the plain byte order, as SQLite's ORDER BY
// does. Nothing when the collation is one of no kind here, or the expression's own collation
// cannot be told from its text.
std::optional<KeptTerm> keptTerm(sqlite3 *handle, const QString &expression, bool descending);

// How far a read has come, for another thread to see while it reads: the rows of the first table
// its steps have passed so far, the rows it has found, and the steps it has ended (a read whose
// steps stop coming waits for another user's save, which waits for every other reader).
struct KeptProgress {
    std::atomic<qint64> scanned{0};
    std::atomic<qint64> found{0};
    std::atomic<qint64> steps{0};
    // The statement tried whole first (SteppedStatement::wholeFirst) did not end within its step:
    // the rows are walked in steps instead, which takes long.
    std::atomic<bool> wholeGivenUp{false};
};

// How long one statement of the read may run: another user's save waits as long, and the next
// statement waits for a save that came meanwhile.
inline constexpr int kStepMs = 20;

class SteppedOrder {
public:
    // How the order was taken: by a walk of the index that gives it (or the statement's rows, of
    // another order), from spans of row ids, in one statement, or not at all (a statement of no
    // table, or an order whose comparison cannot be told here: its rows are to be read whole).
    enum class Way { NotYet, Walk, Spans, Whole, Statement };
    // Why the order is not there though no step is left: too many rows to keep, or cancelled.
    enum class Stop { None, TooLong, Cancelled };

    // Reads on `handle`; failures are thrown as db::Error.
    SteppedOrder(sqlite3 *handle, SteppedStatement statement);
    ~SteppedOrder();
    SteppedOrder(const SteppedOrder &) = delete;
    SteppedOrder &operator=(const SteppedOrder &) = delete;

    // What a list keeps at most: beyond `rows` rows, or `bytes` of their terms while they are
    // sorted, the order is not taken.
    void setLimits(size_t rows, size_t bytes);
    // Stops the read between rows once `cancelled`; tells another thread how far it is.
    void watch(const std::atomic<bool> *cancelled, KeptProgress *progress);
    // Whether one statement of the whole is tried first (a list counted longer than a few steps
    // can read is not).
    void setTryWhole(bool tryWhole) { m_tryWhole = tryWhole; }
    // For tests: a step ends after this many rows, and a span covers that many row ids, at most.
    void setStepRows(int rows);
    // The rows known by their row ids alone: a list, which reads its rows as they stand.
    void setRowIdsOnly() { m_rowIdsOnly = true; }
    // For tests: called each time the rows found so far are moved to a larger store.
    void setOnGrow(std::function<void()> onGrow) { m_onGrow = std::move(onGrow); }

    // One statement toward the order; false once it is all there, or the read stopped.
    bool step();
    bool ordered() const { return m_ordered; }
    Stop stopped() const { return m_stop; }
    Way way() const { return m_way; }
    // The statements run so far.
    int statementsRun() const { return m_statements; }

    // The rows found in order: every row once ordered(); before, those a walk of the statement's
    // own order has found.
    qsizetype size() const { return qsizetype(m_rows.size()); }
    // The first table's row ids in order, handed over (a list keeps them).
    std::vector<qint64> takeRowIds();
    // The statement's columns of the rows from `from` on, `count` of them, each read as it stands
    // with the statement's joins, conditions and values: a row that no longer meets them, or whose
    // identity is gone, is left out.
    QList<QList<QVariant>> rows(qsizetype from, qsizetype count);
    // The rows from the first given again: rows() holds none as given.
    void rewind() { m_given = 0; }
    // Whether the order was taken again and put other rows in the place of those rows() gave
    // since the last rewind: what was made of them is to be made again. Asked once.
    bool takeRestart();
    // Lets go of the order: it is taken again, of the rows there then, when next asked for.
    void release();

private:
    class Watch;

    void start();
    bool walkStep();
    bool spanStep();
    bool readAtOnce();
    // Sets up the rows' sort by the order's terms, ties by the row ids going down or up; false
    // where a term's comparison cannot be told here.
    bool collectSorted(bool idsDescending);
    void startSpans();
    // After a step's statement: ends its read, then keeps the rows it found.
    void statementEnded(sqlite3_stmt *stmt);
    void sorted();
    void settle(std::vector<qint64> ids, std::vector<qint64> subs, std::vector<qint64> idents);
    bool walkServed(bool descending);
    // Whether the rows the indexed part of the conditions leaves are most of the table, from a few
    // short spans of row ids spread over it.
    bool indexedHoldsMost();
    bool neverNull(const SteppedTerm &term) const;
    // The file's data version: another connection's commit moves it, this one's own do not.
    qint64 dataVersion();
    [[noreturn]] void fail(int rc) const;
    bool cancelled() const;

    // The text of the identities' and terms' statements (see stepped_order.cpp).
    QString identityItems() const;
    QString termItems(const QList<SteppedTerm> &terms, db::Params &values) const;
    QString fromSql(bool notIndexed) const;
    QString whereSql(const QString &rowIds, db::Params &values) const;
    // How a step of a walk goes on after the last row found: not at all (the first step), in one
    // statement, or in two: the rows of its terms after its row id, then those past its terms.
    enum class Seek { None, Past, SameTerms, PastTerms };
    QList<Seek> seeks() const;
    QString seekSql(Seek seek, db::Params &values) const;
    QString walkSql(Seek seek, int limit, db::Params &values) const;

    sqlite3 *m_handle;
    SteppedStatement m_s;
    Way m_way = Way::NotYet;
    Stop m_stop = Stop::None;
    bool m_ordered = false;
    bool m_tryWhole = true;
    bool m_rowIdsOnly = false;
    int m_stepRows = 0;
    int m_statements = 0;
    size_t m_rowsLimit = size_t(-1);
    size_t m_bytesLimit = size_t(-1);
    const std::atomic<bool> *m_cancelled = nullptr;
    KeptProgress *m_progress = nullptr;
    std::function<void()> m_onGrow;
    // What a row's identity holds besides its row id.
    bool m_hasSub = false;
    QString m_identColumn;
    // The order in rows, and the sub-identities and identities beside them where kept.
    std::vector<qint64> m_rows, m_subs, m_idents;
    qsizetype m_given = 0;
    bool m_restart = false;
    // The rows the order may hold: the first table's row ids up to this one.
    qint64 m_firstRowId = 0, m_lastRowId = 0;
    // The terms rows are sorted by, and how they compare.
    QList<SteppedTerm> m_sortTerms;
    QList<KeptTerm> m_kept;
    bool m_idsDescending = false;
    // The walk: its terms, whether it gives the order itself, whether a step seeks to where the
    // last ended, the terms and row id of its last row, its rows a step, and the file's data
    // version when it began.
    QList<SteppedTerm> m_walkTerms;
    bool m_walkIdsDescending = false;
    bool m_walkGivesOrder = false;
    bool m_walkSeeks = true;
    QVariantList m_after;
    int m_walkRows = 64;
    qint64 m_walkVersion = 0;
    // The rows found to be sorted; the spans: the row id the next begins after, and how many.
    std::unique_ptr<SortedRows> m_collected;
    bool m_spans = false;
    qint64 m_spanFrom = 0;
    qint64 m_spanWidth = 4096;
};

// A list's order kept: the first table's row ids of its rows in order.
struct KeptOrder {
    std::vector<qint64> rows;
    // Why the rows are not kept when `rows` came out empty for a list that has rows: too many,
    // cancelled, or the error that stopped the read.
    enum class Outcome { Kept, TooLong, Cancelled, Failed } outcome = Outcome::Kept;
    QString error;
};

// The row ids a list keeps, 8 bytes a row; while they are read and sorted each holds its terms'
// values as well (a text's sort key, about its length in bytes): a list beyond these bounds is not
// kept.
inline constexpr size_t kKeptRowsLimit = 4'000'000;
inline constexpr size_t kKeptBytesLimit = size_t(256) << 20;

// Reads a list's order to its end on `handle` (a thread's own connection, or the window's),
// within the bounds above. `tryWhole` as SteppedOrder::setTryWhole; `stepRows` for tests;
// `steps`, when given, counts the statements run.
KeptOrder readKeptOrder(sqlite3 *handle, const SteppedStatement &statement, const std::atomic<bool> &cancelled,
                        KeptProgress *progress = nullptr, bool tryWhole = true, int stepRows = 0, int *steps = nullptr);

}  // namespace kv::grid
