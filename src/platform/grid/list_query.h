#pragma once

// The query of a list window kept as parts: the columns it shows, the tables and joins it reads,
// its conditions with their bound values and its order. Every SQL text is rendered from the
// parts; a page, the sums row and a count combine them and never cut rendered text. Table,
// column and join texts are the program's own; values only ever go as bound parameters.

#include "platform/db/database.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>

namespace kv::grid {

// A condition with "?" placeholders and the values bound to them, in placeholder order. An
// empty condition sets no limit.
struct Condition {
    QString sql;
    db::Params values;

    bool isEmpty() const { return sql.isEmpty(); }
};

// "a AND b AND ..." of the non-empty conditions, each in brackets; empty for none.
Condition allOf(const QList<Condition> &conditions);

// A typed filter text as a LIKE pattern with "\" as its escape: "*" matches any text and "?"
// one character, as the program's users type them; a typed "%", "_" or "\" stands for itself.
// Quotes and "--" are plain text, since the pattern is always bound.
QString likePattern(const QString &typed);
// "expression LIKE ? ESCAPE '\'" with the typed text's pattern bound.
Condition likeCondition(const QString &expression, const QString &typed);

// One column of a list: item i of the SELECT list is shown by grid column i.
struct ListColumn {
    ListColumn() = default;
    ListColumn(QString expr, QString cap, QString fmt = {})
        : expression(std::move(expr)), caption(std::move(cap)), format(std::move(fmt))
    {
    }

    QString expression;  // SQL of the program's own: "kvkor.Numer", "swkom.Nazwa"
    QString caption;
    QString format;  // "" the value as it is; "dd.MM.yyyy", "#,##0.00", "0" (see formatValue)
    bool visible = true;
    int width = 90;  // pixels
    // What the sums row shows under the column: "count(*)", "sum(kvkor.Wartosc)"; empty:
    // nothing.
    QString sum;
    // The expression never gives Null (a required column): a page seeks on it with one row
    // comparison that an index serves.
    bool notNull = false;
    // What a sort on this column orders by, each term not Null, when that is not the expression
    // itself: a document number sorts by its value, then by its text.
    QStringList orderBy;
};

// The text a value shows in a cell of a column with that format: dates "dd.MM.yyyy", money and
// amounts "#,##0.00" as "1 734,50", whole numbers "0", the weekday's Polish name "dddd", a time of
// day "h:mm" as "8:30", a number "0.00" as "1,30", a Yes/No "Yes/No" as "Tak" or "Nie"; anything
// else as it is. Null is "".
QString formatValue(const QVariant &value, const QString &format);

struct OrderTerm {
    QString expression;
    bool descending = false;
    bool notNull = false;

    bool operator==(const OrderTerm &) const = default;
};

class ListQuery {
public:
    QString from;  // the first table: "kvkor"
    QStringList joins;  // "INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom", in order
    QList<ListColumn> columns;
    // What tells the rows of this list apart, not Null: {"kvkor.Numer"} in a list of one
    // register. It ends every order, so that the order is total and a page seeks exactly.
    QStringList key;
    // The terms, not Null, that end every order in place of the key, when the key alone would
    // give the wrong order: {"kvkor.NumerVal", "kvkor.Numer"}. They must end with the key.
    QStringList keyOrder;
    // Expressions read with every row beside the columns and shown nowhere: what a command on a
    // row needs of it as the list read it, such as the row's identity ("kvkor.Ident"), where the
    // stored row under the same key may have been replaced since.
    QStringList carried;
    // The expressions the conditions hold to one value ("kvkor.Indrko", and "kvkor.Rok" and
    // "kvkor.Miesiac" in a list of one month): an order skips them, so the index seeks on the
    // terms that still vary.
    QStringList fixed;
    QList<Condition> conditions;
    // Every join finds exactly one row for each row of the first table (a left join on the
    // joined table's key, an inner join on a required column whose foreign key points at that
    // key): a count then reads the first table alone, unless a condition names a joined table.
    bool joinsKeepRows = false;
    // The joins never add rows, though an inner join may leave some out (a document whose seller
    // is missing): the first table alone gives a fast upper bound of the count.
    bool joinsOnlyDrop = false;
    // The window's default order text, for example
    // "kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC " (its terms never Null);
    // empty when the window has none.
    QString defaultOrder;
    // The order in force (see acceptedOrder); "1" when the window keeps none.
    QString order = QStringLiteral("1");

    // The order text when it is one the list accepts: entries "n", "n ASC", "n DESC" with n a
    // column number from 1 to the column count, the default order text or its ascending form,
    // separated by ", ". Anything else gives "1".
    QString acceptedOrder() const;
    // The terms of the order in force without the fixed ones, followed by the key order (each
    // term with the direction of the last one) unless the order already holds it.
    QList<OrderTerm> orderTerms() const;

    Condition where() const { return allOf(conditions); }

    // The whole list in its order. Items: the columns, then the order terms, then the key.
    QString selectSql() const;
    // A page of `limit` rows: the first one, or the one after the row whose order-term values
    // are `after` (as read from items columns.size() .. of a row), found by seeking on the whole
    // order, never by skipping rows.
    QString pageSql(bool hasAfter, const QVariantList &after, int limit, db::Params &params) const;
    // How rows are read from the list: from the first row, or after the row whose order-term
    // values are `after`; backwards (from the last row, or before that row, the rows coming
    // newest first); `offset` rows passed over; at most `limit` rows (-1: all).
    struct Read {
        bool hasAfter = false;
        QVariantList after;
        bool backwards = false;
        qint64 offset = 0;
        int limit = -1;
        // From the first table alone, without the joins (see placedByFirstTable).
        bool firstTableAlone = false;
        // The first table found by its row ids alone (a condition names them), whatever its
        // indexes: an index of a condition would have it walk every row the condition leaves.
        bool byRowId = false;
    };
    // The items (SQL expressions of the program's own) of the rows read that way.
    QString readSql(const QStringList &items, const Read &read, db::Params &params) const;
    // The rows after (backwards: before) the row whose order-term values are `after`, sought
    // with one row comparison when the order allows it.
    Condition seekCondition(const QVariantList &after, bool backwards) const;
    // Each listed row is one row of the first table: there are no joins, or they keep or only drop
    // rows.
    bool rowsAreFirstTableRows() const { return joins.isEmpty() || joinsKeepRows || joinsOnlyDrop; }
    // Whether the first table alone gives every row's place in the list: the joins keep rows,
    // and neither a condition nor an order term names a joined table. Rows are then passed over
    // on the first table's index, not through the joins.
    bool placedByFirstTable() const;
    // The items of selectSql and pageSql: the columns, the order terms, the key.
    QStringList allItems() const;
    // The joins that a read of the listed rows' row ids and order terms needs: those that may leave
    // rows out, and those the order or the conditions name (the others change no row where no join
    // adds rows). What the list's order is kept from (stepped_order.h).
    QStringList keptJoins() const;
    // The first table's row id and the order terms of every listed row, in no order, read with
    // those joins.
    QString keptSql(db::Params &params) const;
    // The items of the listed rows whose first table's row ids are bound, as a JSON array, after
    // the conditions' values, in no order; a row no longer listed is not among them.
    QString rowIdsSql(const QStringList &items) const;

    // One row of one item per column: the column's sum, or Null; over the same tables, joins
    // and conditions as the list.
    QString sumSql(db::Params &params) const;
    // The number of the listed rows.
    QString countSql(db::Params &params) const;
    // The number of rows of the first table alone under the list's conditions: an upper bound of
    // the count when the joins only drop rows; empty when the joins may add rows or a condition
    // names a joined table.
    QString estimateSql(db::Params &params) const;
    // The same count stopped at `limit` rows: below it, the count itself; at it, a long list. Empty
    // as estimateSql is.
    QString estimateUpToSql(qint64 limit, db::Params &params) const;
    // The first table's row ids, as many as the limit bound last, of the rows that the conditions
    // naming joined tables alone leave: the conditions on the first table left out, its rows are
    // not read where an index on its join column finds them. Where each listed row is one row of
    // the first table (rowsAreFirstTableRows), they hold every listed row. `counted`: the
    // conditions kept, whose values it binds before the limit. Empty when no condition names a
    // joined table alone.
    QString joinedRowsSql(QList<qsizetype> &counted) const;
    // The rows of the first table whatever the conditions: an upper bound of the count when the
    // joins never add rows, which SQLite counts page by page over the table's smallest index
    // without stepping through its rows.
    QString tableCountSql() const;
    // The first table's last and first row ids (Null for an empty table), found at once from both
    // ends of the table (which must have row ids): their span (the last less the first, plus one)
    // is at least its rows, and rows deleted leave it above them.
    QString tableEndsSql() const;
    // The number of the listed rows that `extra` leaves.
    QString countSql(const Condition &extra, db::Params &params) const;
    // The same among the first table's rows of row ids above `rowId` alone (the rows added since
    // it was the last), read by their row ids whatever the indexes.
    QString countAddedSql(const Condition &extra, qint64 rowId, db::Params &params) const;
    // countSql(extra), or with `firstTableAlone` the first table's rows alone as estimateSql
    // counts them, among the first table's row ids above one value and up to another, read by
    // their row ids whatever the indexes: the two values come last in `params` (0 here, each span
    // binds its own). A long count is read so, span by span (db::BackgroundRow).
    QString countSpanSql(const Condition &extra, bool firstTableAlone, db::Params &params) const;
    // The condition of that count and the joins it reads (none where it reads the first table
    // alone), where each counted row is one row of the first table: a step along an index of that
    // table then counts each of its entries once. Nothing where the joins may add rows.
    std::optional<Condition> countCondition(const Condition &extra, bool firstTableAlone, QStringList &joinsRead) const;

    int orderItemStart() const { return int(columns.size()); }
    int keyItemStart() const { return int(columns.size() + orderTerms().size()); }

private:
    // FROM with the joins, or of the first table alone; `byRowId`: the first table read by its row
    // ids alone, whatever its indexes.
    QString fromSql(bool firstTableAlone = false, bool byRowId = false) const;
    QString fromSql(const QStringList &withJoins, bool byRowId = false) const;
    // The joins a count or a sum of the listed rows needs, where the joins never add rows: a left
    // join then finds exactly one row for each row and cannot change what is counted, and is left
    // out unless `names` (the condition, the items) or a join kept names its table; an inner join
    // may leave rows out and stays. Every join where they may add rows.
    QStringList joinsNamed(const QString &names) const;
    // FROM and WHERE of a count of the rows the condition leaves (see fromSql, joinsNamed).
    QString countFromSql(const Condition &condition, bool firstTableAlone, bool byRowId = false) const;
    // Whether the first table alone under the condition gives an upper bound of the count.
    bool firstTableBounds(const Condition &condition) const;
    // Whether a condition names one of the joined tables, or the table of that join (a join whose
    // table cannot be told counts as named).
    bool namesJoinedTable(const Condition &condition) const;
    static bool namesJoinedTable(const Condition &condition, const QString &join);
    QString whereSql(db::Params &params) const;
};

// The order text after a click on a column header. `order` is the text in force; `column` the
// clicked column (0 the first); `selectionStart`/`selectionEnd` the grid's selected columns;
// `ctrl` whether Ctrl is held; `defaultColumn` the column that stands for the default order (-1:
// none) and `defaultOrder` its text. A click while the selection is not exactly that column
// leaves the order alone.
QString GridSort(const QString &order, int column, int selectionStart, int selectionEnd, bool ctrl,
                 int defaultColumn, const QString &defaultOrder);

}  // namespace kv::grid

Q_DECLARE_METATYPE(kv::grid::Condition)
