#pragma once

// A report's rows read in short steps, each a statement of its own, so that no read of a report
// holds another user's save for long (every commit waits for every reader) and only the rows of
// the page being laid out are held.
//
// The rows of a report are those its statement gives when the report starts. Their order is
// taken first, as the identities of the rows: where an index gives the order, by walking it a
// step at a time, each step going on after the last row found; otherwise by reading the first
// table a span of row ids at a time and sorting what the spans found here. Another user's save
// between two steps of a walk may move a row in the order past the walk's place; the order is
// then taken again from the spans, which find every row once whatever moves. The rows themselves
// are read by their identities, a run at a time as the layout reaches them: a row deleted since
// is left out, a row changed since shows as stored, a row added since is not among them.

#include "platform/db/database.h"
#include "platform/grid/kept_order.h"
#include "platform/grid/list_query.h"
#include "platform/report/row_source.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace kv::reports {

// A term of a statement's order.
struct OrderedTerm {
    QString expression;
    bool descending = false;
    db::Params values;    // bound to the expression's "?"
    bool notNull = false;  // known never to be Null (a required column is known so by itself)
};

// A statement in its parts: "SELECT columns FROM table joins WHERE where ORDER BY order".
struct RowsStatement {
    QStringList columns;     // each may end with " AS name"
    db::Params columnValues;  // bound to the columns' "?"
    QString table;           // the first table, of row ids; empty for a statement of no table
    QString joins;           // what follows the first table in FROM; no values bound in it
    grid::Condition where;
    QList<OrderedTerm> order;
    // What tells apart the rows that one row of the first table gives through a join that adds
    // rows ("swkom.Indkom"); empty where each row is a row of the first table.
    QString subIdentity;
    // The expressions the conditions hold to one value ("kvkor.Indrko"): no order needs them.
    QStringList fixed;

    // The whole statement, as one read would run it.
    QString sql(db::Params &values) const;
};

// The expression of a column, without its " AS name".
QString columnExpression(const QString &column);

class SpanSort;

class SteppedRows : public report::RowSource {
public:
    SteppedRows(db::Database &database, RowsStatement statement);
    ~SteppedRows() override;

    QStringList columnNames() const override { return m_names; }
    bool prepare(int milliseconds) override;
    QList<QList<QVariant>> next(int count) override;
    void rewind() override { m_next = 0; }
    bool takeRestart() override { return std::exchange(m_restart, false); }
    void release() override;
    // Whether the statement gives no row.
    bool isEmpty();

    // For tests: the rows one step of a walk finds, and the row ids one span covers, at most.
    void setStepRows(int rows);
    // The statements the read has run so far.
    int statementsRun() const { return m_statements; }
    // How the order was taken: by a walk of the index that gives it, by spans of row ids, or by
    // one read of the whole statement (a statement of no table, or an order whose comparison
    // cannot be told here).
    enum class Way { NotYet, Walk, Spans, Whole };
    Way way() const { return m_way; }

private:
    struct Identity {
        qint64 row = 0;
        qint64 sub = 0;
        bool subNull = true;
        bool operator==(const Identity &) const = default;
    };
    friend class SpanSort;

    void start();
    // One statement toward the order; true while more are needed.
    bool step(int rows);
    bool walkStep(int rows);
    bool spanStep();
    void startSpans();
    void readAtOnce();
    // "SELECT identities, terms FROM ... WHERE" the first table's row ids meet `rowIds` ("%1" the
    // table, bound to `bounds`) and the conditions.
    QString identitiesSql(bool notIndexed, const QString &rowIds, const db::Params &bounds, db::Params &values) const;
    // Steps a statement of identities into the sort, stopped once `withinMs` (when above 0) have
    // passed; the result of its last step.
    int sortRows(const QString &sql, const db::Params &values, qint64 withinMs);
    void sorted();
    void settle(std::vector<Identity> order);
    void readWhole();
    QList<QList<QVariant>> rowsOf(qsizetype from, qsizetype count);
    QString fromSql(bool notIndexed) const;
    QString identitySql() const;
    QString termsSql(db::Params &values) const;
    QString seekSql(db::Params &values) const;
    QString walkSql(bool after, int limit, db::Params &values) const;
    QStringList plan(const QString &sql, const db::Params &values);
    // Whether the walk, its row ids going `descending`, takes an order an index gives and seeks in.
    bool walkServed(bool descending);
    // Whether a term never gives Null: a walk down an order passes every Null last, which no seek
    // of a row's values finds.
    bool neverNull(const OrderedTerm &term) const;
    bool oneWay() const;

    db::Database &m_db;
    RowsStatement m_s;
    QStringList m_names;
    Way m_way = Way::NotYet;
    // The identities in order, every one once m_ordered; the next to give.
    std::vector<Identity> m_order;
    bool m_ordered = false;
    qsizetype m_next = 0;
    // The rows of the first table the report may list: those there when it started.
    qint64 m_lastRowId = 0;
    // The walk: its terms (the order's but those held to one value) and the way its row ids go,
    // the terms and row id of its last row, and whether another user saved meanwhile.
    QList<OrderedTerm> m_walkTerms;
    bool m_idsDescending = false;
    bool m_walkSeeks = true;  // a step seeks to where the last ended
    QVariantList m_after;
    bool m_walked = false;
    qint64 m_walkVersion = 0;
    bool m_savedDuringWalk = false;
    // The spans: the row id the next begins after, and how many it covers.
    std::unique_ptr<SpanSort> m_sort;
    QList<grid::KeptTerm> m_sortTerms;
    qint64 m_spanFrom = 0;
    int m_spanRows = 4096;
    bool m_restart = false;
    int m_stepRows = 0;
    int m_walkRows = 64;
    int m_statements = 0;
    // The rows of a statement read whole.
    QList<QList<QVariant>> m_whole;
};

}  // namespace kv::reports
