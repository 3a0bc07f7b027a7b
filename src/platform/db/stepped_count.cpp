#include "platform/db/stepped_count.h"

#include "platform/db/lock_wait.h"
#include "platform/db/recordset_impl.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace kv::db::detail {

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kFirstRows = 4096;
constexpr qint64 kLeastRows = 64;
constexpr qint64 kMostRows = qint64(1) << 22;

QByteArray quoted(const QByteArray &name) { return '"' + QByteArray(name).replace('"', "\"\"") + '"'; }

// One term of the index the steps go along, after those the condition holds to one value.
struct Term {
    QByteArray expression;  // the table's column, or its row id
    QByteArray collation;   // empty for the row id
    bool descending = false;
};

// The term as the index compares it: in its collation.
QByteArray compared(const Term &t) { return t.collation.isEmpty() ? t.expression : t.expression + " COLLATE " + t.collation; }

// The index the steps go along, and its terms after those held to one value (the last one the row
// id); no terms where none serves.
struct Index {
    QByteArray name;
    QList<Term> terms;
    // No two entries alike but where a term is Null: one without a Null is the only one of its
    // terms, and the entries after it start at the next terms.
    bool unique = false;
};

// The rows of a statement (each its values), or none where it fails.
QList<QVariantList> rowsOf(sqlite3 *handle, const QByteArray &sql, const Params &params)
{
    QList<QVariantList> rows;
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < params.size(); ++i)
        rc = bindValue(stmt, i + 1, params.at(i));
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            row << columnValue(stmt, i);
        rows << row;
    }
    sqlite3_finalize(stmt);
    return rows;
}

QStringList planOf(sqlite3 *handle, const QByteArray &sql, const Params &params)
{
    QStringList lines;
    for (const QVariantList &row : rowsOf(handle, "EXPLAIN QUERY PLAN " + sql, params))
        lines << row.value(3).toString();
    return lines;
}

// A key column of an index.
struct KeyColumn {
    QString name;
    QByteArray collation;
    bool descending = false;
};

// The index's key columns; none where one is an expression or a column computed as it is read
// (which the engine reads from the table's row, not from the index), or where the index has no
// row ids.
QList<KeyColumn> keyColumns(sqlite3 *handle, const QByteArray &index, const QSet<QString> &computed)
{
    QList<KeyColumn> columns;
    bool rowId = false;
    for (const QVariantList &row : rowsOf(handle, "PRAGMA index_xinfo(" + quoted(index) + ')', {})) {
        if (row.value(5).toInt() == 0) {
            rowId = rowId || row.value(1).toInt() == -1;
            continue;
        }
        const QString name = row.value(2).toString();
        if (row.value(1).toInt() < 0 || computed.contains(name.toLower()))
            return {};
        columns.push_back({name, quoted(row.value(4).toString().toUtf8()), row.value(3).toInt() != 0});
    }
    return rowId ? columns : QList<KeyColumn>();
}

// Of the table's indexes, the one whose steps read it alone, in its order, the joined tables only
// looked up: the one the condition holds most of its leading terms to one value in, then the one
// of the fewest terms.
Index countIndex(sqlite3 *handle, const QByteArray &table, const QByteArray &joins, const QByteArray &where,
                 const Params &params)
{
    QSet<QString> computed;
    for (const QVariantList &row : rowsOf(handle, "PRAGMA table_xinfo(" + quoted(table) + ')', {})) {
        if (row.value(6).toInt() == 2)
            computed.insert(row.value(1).toString().toLower());
    }
    static const QRegularExpression equal(QStringLiteral("^(\\w+)=\\?$"));
    Index chosen;
    qsizetype chosenHeld = -1;
    for (const QVariantList &row : rowsOf(handle, "PRAGMA index_list(" + quoted(table) + ')', {})) {
        if (row.value(4).toInt() != 0)
            continue;  // partial: it leaves rows out
        const QByteArray name = row.value(1).toString().toUtf8();
        const QList<KeyColumn> columns = keyColumns(handle, name, computed);
        if (columns.isEmpty())
            continue;
        QList<Term> all;
        for (const KeyColumn &c : columns)
            all.push_back({quoted(table) + '.' + quoted(c.name.toUtf8()), c.collation, c.descending});
        all.push_back({quoted(table) + ".rowid", {}, false});
        QByteArray order;
        for (const Term &t : all)
            order += (order.isEmpty() ? "" : ", ") + compared(t) + (t.descending ? " DESC" : "");
        const QStringList plan = planOf(handle,
                                        "SELECT 1 FROM " + quoted(table) + " INDEXED BY " + quoted(name) + ' ' + joins
                                            + (where.isEmpty() ? QByteArray() : " WHERE " + where) + " ORDER BY " + order
                                            + " LIMIT 1 OFFSET 0",
                                        params);
        // The table first, on the index alone; each joined table looked up, none scanned or sorted.
        const QRegularExpression first(QStringLiteral("^(?:SEARCH|SCAN) %1 USING COVERING INDEX %2(?: \\((.*)\\))?$")
                                           .arg(QRegularExpression::escape(QString::fromUtf8(table)),
                                                QRegularExpression::escape(QString::fromUtf8(name))));
        const QRegularExpressionMatch m = plan.isEmpty() ? QRegularExpressionMatch() : first.match(plan.front());
        if (!m.hasMatch() || std::any_of(plan.cbegin() + 1, plan.cend(), [](const QString &line) {
                return !line.startsWith(QStringLiteral("SEARCH ")) || line.contains(QStringLiteral("TEMP B-TREE"));
            }))
            continue;
        // The terms held to one value lead the index: "(Indrza=? AND Rok=?)".
        qsizetype held = 0;
        for (const QString &term : m.captured(1).split(QStringLiteral(" AND "), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch e = equal.match(term);
            if (!e.hasMatch() || held >= columns.size() || e.captured(1).compare(columns.at(held).name, Qt::CaseInsensitive) != 0)
                break;
            ++held;
        }
        const QList<Term> terms = all.mid(held);
        if (held > chosenHeld || (held == chosenHeld && terms.size() < chosen.terms.size())) {
            chosen = {name, terms, row.value(2).toInt() != 0};
            chosenHeld = held;
        }
    }
    return chosen;
}

// Where the rows after one entry of the index lie, in its order: those of the same leading terms
// and a later row id, then those of the same terms but the last and a later last term, and so on.
// Null comes first on an ascending term and last on a descending one.
struct Region {
    QByteArray sql;
    Params values;
};

QList<Region> regionsAfter(const Index &index, const QVariantList &entry)
{
    const QList<Term> &terms = index.terms;
    const bool alone = index.unique && std::none_of(entry.cbegin(), entry.cend() - 1, [](const QVariant &v) { return v.isNull(); });
    QList<Region> regions;
    for (qsizetype j = terms.size() - (alone ? 1 : 0); j-- > 0;) {
        QByteArray prefix;
        Params values;
        for (qsizetype i = 0; i < j; ++i) {
            prefix += compared(terms.at(i)) + " IS ? AND ";
            values << entry.at(i);
        }
        const Term &t = terms.at(j);
        const QByteArray term = compared(t);
        const QVariant &v = entry.at(j);
        if (v.isNull()) {
            if (!t.descending)
                regions.push_back({prefix + term + " IS NOT NULL", values});
            continue;
        }
        regions.push_back({prefix + term + (t.descending ? " < ?" : " > ?"), values + Params{v}});
        if (t.descending)
            regions.push_back({prefix + term + " IS NULL", values});
    }
    return regions;
}

// The first row of a prepared statement with `params` bound (empty for none), the statement reset.
int firstRow(sqlite3_stmt *stmt, const Params &params, QVariantList &row)
{
    int rc = SQLITE_OK;
    for (int i = 0; rc == SQLITE_OK && i < params.size(); ++i)
        rc = bindValue(stmt, i + 1, params.at(i));
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                row << columnValue(stmt, i);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_reset(stmt);
    return rc;
}

// The statements of the steps, prepared once each for the count.
class Statements {
public:
    explicit Statements(sqlite3 *handle) : m_handle(handle) {}
    ~Statements()
    {
        for (sqlite3_stmt *stmt : std::as_const(m_prepared))
            sqlite3_finalize(stmt);
    }
    Statements(const Statements &) = delete;
    Statements &operator=(const Statements &) = delete;

    // Its first row, the statement reset.
    int first(const QByteArray &sql, const Params &params, QVariantList &row)
    {
        row.clear();
        sqlite3_stmt *&stmt = m_prepared[sql];
        const int rc = stmt ? SQLITE_OK
                            : sqlite3_prepare_v3(m_handle, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        return rc == SQLITE_OK ? firstRow(stmt, params, row) : rc;
    }

private:
    sqlite3 *const m_handle;
    QHash<QByteArray, sqlite3_stmt *> m_prepared;
};

}  // namespace

int firstValue(sqlite3 *handle, const QByteArray &sql, const Params &params, QVariantList &row)
{
    row.clear();
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc == SQLITE_OK)
        rc = firstRow(stmt, params, row);
    sqlite3_finalize(stmt);
    return rc;
}

StepWidth::StepWidth(qint64 fixed, const LockWait &busy)
    : m_fixed(fixed), m_busy(busy), m_rows(fixed > 0 ? fixed : kFirstRows)
{
}

void StepWidth::started()
{
    m_start = Clock::now();
    m_waitedBefore = m_busy.waited;
}

void StepWidth::ended()
{
    if (m_fixed > 0)
        return;
    const auto took = Clock::now() - m_start - (m_busy.waited - m_waitedBefore);
    if (took < kCountStep / 2)
        m_rows = std::min(m_rows * 2, kMostRows);
    else if (took > kCountStep)
        m_rows = std::max(m_rows / 2, kLeastRows);
}

int countAlongIndex(sqlite3 *handle, const QByteArray &table, const QByteArray &joins, const QByteArray &where,
                    const Params &params, StepWidth &width, const Between &between, qint64 &count, bool &served)
{
    count = 0;
    const Index index = countIndex(handle, table, joins, where, params);
    served = !index.terms.isEmpty();
    if (!served)
        return SQLITE_OK;
    QByteArray terms, order;
    for (const Term &t : index.terms) {
        terms += (terms.isEmpty() ? "" : ", ") + t.expression;
        order += (order.isEmpty() ? "" : ", ") + compared(t) + (t.descending ? " DESC" : "");
    }
    const QByteArray from = " FROM " + quoted(table) + " INDEXED BY " + quoted(index.name) + ' ' + joins + " WHERE "
                            + (where.isEmpty() ? QByteArray() : '(' + where + ") AND ");
    Statements statements(handle);
    // From the first entry: the whole of the rows the condition leaves.
    QList<Region> regions{{"1", {}}};
    for (qsizetype next = 0; next < regions.size();) {
        const Region &region = regions.at(next);
        const Params values = params + region.values;
        // The entry `rows` on: found, those rows are counted and the next step starts after it.
        QVariantList entry;
        const qint64 rows = width.rows();
        width.started();
        int rc = statements.first("SELECT " + terms + from + region.sql + " ORDER BY " + order + " LIMIT 1 OFFSET ?",
                                  values + Params{rows - 1}, entry);
        if (rc != SQLITE_OK)
            return rc;
        if (!entry.isEmpty()) {
            width.ended();
            count += rows;
            regions = regionsAfter(index, entry);
            next = 0;
        } else {
            // Fewer rows left in this region than a step: counted, and on to the next.
            QVariantList row;
            rc = statements.first("SELECT count(*)" + from + region.sql, values, row);
            if (rc != SQLITE_OK)
                return rc;
            count += row.value(0).toLongLong();
            ++next;
        }
        if (between)
            between(count);
    }
    return SQLITE_OK;
}

int countInSpans(sqlite3 *handle, const QByteArray &spanSql, const Params &spanParams, const QByteArray &endsSql,
                 StepWidth &width, const Between &between, qint64 &count)
{
    QVariantList ends;
    int rc = firstValue(handle, endsSql, {}, ends);
    if (rc != SQLITE_OK)
        return rc;
    count = 0;
    if (ends.value(0).isNull())
        return SQLITE_OK;
    const qint64 last = ends.value(0).toLongLong();
    qint64 from = ends.value(1).toLongLong() - 1;
    for (;;) {
        const bool final = from >= last;
        const qint64 to = final ? std::numeric_limits<qint64>::max() : std::min(last, from + width.rows());
        Params params = spanParams;
        params[params.size() - 2] = from;
        params[params.size() - 1] = to;
        QVariantList row;
        width.started();
        rc = firstValue(handle, spanSql, params, row);
        if (rc != SQLITE_OK)
            return rc;
        width.ended();
        count += row.value(0).toLongLong();
        if (between)
            between(count);
        if (final)
            return SQLITE_OK;
        from = to;
    }
}

}  // namespace kv::db::detail
