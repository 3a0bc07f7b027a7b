#include "reports/stepped_rows.h"

#include "platform/db/functions.h"
#include "platform/db/recordset_impl.h"
#include "platform/grid/kept_order.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace kv::reports {

namespace {

// How long one statement of the read may take: another user's save waits as long.
constexpr qint64 kStepMs = 10;
constexpr int kLeastStep = 64;
constexpr int kMostStep = 65536;
// The rows one statement reads by their identities: each row may take a lookup of every table
// joined and the functions of its columns (the names of an entry's copies).
constexpr qsizetype kRowsAStep = 256;

// The rows of a step, more or fewer by how long the last one took.
int nextStep(int rows, qint64 elapsedMs)
{
    if (elapsedMs < kStepMs / 2)
        return std::min(rows * 2, kMostStep);
    if (elapsedMs > kStepMs * 2)
        return std::max(rows / 2, kLeastStep);
    return rows;
}

QString direction(bool descending) { return descending ? QStringLiteral(" DESC") : QString(); }

}  // namespace

QString columnExpression(const QString &column)
{
    static const QRegularExpression named(QStringLiteral("\\s+AS\\s+\\w+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QString expression = column;
    expression.remove(named);
    return expression;
}

QString RowsStatement::sql(db::Params &values) const
{
    QString text = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
    values += columnValues;
    if (!table.isEmpty())
        text += QStringLiteral(" FROM ") + table + (joins.isEmpty() ? QString() : u' ' + joins);
    text += QStringLiteral(" WHERE 1 = 1");
    if (!where.isEmpty()) {
        text += QStringLiteral(" AND ") + where.sql;
        values += where.values;
    }
    QStringList terms;
    for (const OrderedTerm &t : order) {
        terms << t.expression + direction(t.descending);
        values += t.values;
    }
    if (!terms.isEmpty())
        text += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    return text;
}

// The order found from spans of the first table's row ids: each row's identity and terms kept in
// a database of its own in memory, which sorts them as the statement's ORDER BY would. A text
// of the Polish order is kept as its sort key, whose bytes sort in that order: the sort compares
// bytes, not letters.
class SpanSort {
public:
    SpanSort(const QList<grid::KeptTerm> &terms, bool descendingIds) : m_terms(terms), m_descendingIds(descendingIds)
    {
        try {
            check(sqlite3_open(":memory:", &m_handle) == SQLITE_OK);
            db::registerFunctions(m_handle);
            QStringList columns{QStringLiteral("r INTEGER"), QStringLiteral("s INTEGER")};
            QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
            for (int i = 0; i < terms.size(); ++i) {
                columns << QStringLiteral("t%1").arg(i);
                marks << QStringLiteral("?");
            }
            run(QStringLiteral("CREATE TABLE k (%1)").arg(columns.join(QStringLiteral(", "))));
            run(QStringLiteral("BEGIN"));
            const QByteArray insert = QStringLiteral("INSERT INTO k VALUES (%1)").arg(marks.join(QStringLiteral(", "))).toUtf8();
            check(sqlite3_prepare_v2(m_handle, insert.constData(), int(insert.size()), &m_insert, nullptr) == SQLITE_OK);
        } catch (...) {
            close();
            throw;
        }
    }
    ~SpanSort() { close(); }
    SpanSort(const SpanSort &) = delete;
    SpanSort &operator=(const SpanSort &) = delete;

    // A row of a span's statement: its first table's row id, its sub-identity and its terms.
    void add(sqlite3_stmt *row)
    {
        for (int i = 0; i < 2 + int(m_terms.size()); ++i) {
            if (i >= 2 && m_terms.at(i - 2).polish && sqlite3_column_type(row, i) == SQLITE_TEXT) {
                m_key.clear();
                db::appendPolishSortKey(reinterpret_cast<const char *>(sqlite3_column_text(row, i)), sqlite3_column_bytes(row, i),
                                        m_key);
                sqlite3_bind_blob(m_insert, i + 1, m_key.constData(), int(m_key.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_value(m_insert, i + 1, sqlite3_column_value(row, i));
            }
        }
        const int rc = sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        check(rc == SQLITE_DONE);
    }

    template <class Identity>
    std::vector<Identity> sorted()
    {
        QStringList terms;
        for (int i = 0; i < m_terms.size(); ++i)
            terms << QStringLiteral("t%1%2").arg(i).arg(direction(m_terms.at(i).descending));
        terms << QStringLiteral("r") + direction(m_descendingIds) << QStringLiteral("s");
        const QByteArray sql = (QStringLiteral("SELECT r, s FROM k ORDER BY ") + terms.join(QStringLiteral(", "))).toUtf8();
        sqlite3_stmt *select = nullptr;
        check(sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &select, nullptr) == SQLITE_OK);
        std::vector<Identity> out;
        int rc;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            Identity id;
            id.row = sqlite3_column_int64(select, 0);
            id.subNull = sqlite3_column_type(select, 1) == SQLITE_NULL;
            id.sub = sqlite3_column_int64(select, 1);
            out.push_back(id);
        }
        sqlite3_finalize(select);
        check(rc == SQLITE_DONE);
        return out;
    }

private:
    // A row the sort failed to keep or give back (memory run out) would leave the report short
    // without a word: the report fails instead.
    static void check(bool ok)
    {
        if (!ok)
            throw db::Error(db::ErrorCode::Other, QStringLiteral("Nie można uporządkować wierszy raportu"));
    }
    void run(const QString &sql) { check(sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK); }
    void close()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_handle);
    }

    QList<grid::KeptTerm> m_terms;
    bool m_descendingIds;
    QByteArray m_key;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

SteppedRows::SteppedRows(db::Database &database, RowsStatement statement) : m_db(database), m_s(std::move(statement))
{
    db::Params values;
    sqlite3_stmt *stmt = m_db.prepare(m_s.sql(values));
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        m_names << QString::fromUtf8(sqlite3_column_name(stmt, i));
}

SteppedRows::~SteppedRows() = default;

void SteppedRows::setStepRows(int rows)
{
    m_stepRows = rows;
    m_walkRows = rows;
    m_spanRows = rows;
}

bool SteppedRows::oneWay() const
{
    return std::all_of(m_walkTerms.cbegin(), m_walkTerms.cend(),
                       [this](const OrderedTerm &t) { return t.descending == m_walkTerms.front().descending; });
}

QString SteppedRows::fromSql(bool notIndexed) const
{
    return QStringLiteral(" FROM ") + m_s.table + (notIndexed ? QStringLiteral(" NOT INDEXED") : QString())
           + (m_s.joins.isEmpty() ? QString() : u' ' + m_s.joins);
}

QString SteppedRows::identitySql() const
{
    return m_s.table + QStringLiteral(".rowid, ") + (m_s.subIdentity.isEmpty() ? QStringLiteral("NULL") : m_s.subIdentity);
}

QString SteppedRows::termsSql(db::Params &values) const
{
    QString sql;
    for (const OrderedTerm &t : m_walkTerms) {
        sql += QStringLiteral(", ") + t.expression;
        values += t.values;
    }
    return sql;
}

// The rows after the walk's last. Without Null: from its terms on, as a range the index seeks to,
// less the rows of the same terms up to its row id; with Null term by term, Null sorting first
// going up and last going down.
QString SteppedRows::seekSql(db::Params &values) const
{
    const bool descending = !m_walkTerms.isEmpty() && m_walkTerms.front().descending;
    const QString id = m_s.table + QStringLiteral(".rowid");
    const QVariant lastId = m_after.constLast();
    const QString idAfter = id + (m_idsDescending ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
    if (m_walkTerms.isEmpty()) {
        values << lastId;
        return idAfter;
    }
    QStringList exprs;
    for (const OrderedTerm &t : m_walkTerms)
        exprs << t.expression;
    const auto termValues = [this, &values] {
        for (const OrderedTerm &t : m_walkTerms)
            values += t.values;
    };
    const qsizetype count = m_walkTerms.size();
    if (std::none_of(m_after.cbegin(), m_after.cend(), [](const QVariant &v) { return v.isNull(); })) {
        const QString terms = u'(' + exprs.join(QStringLiteral(", ")) + u')';
        const QString marks = u'(' + QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
        termValues();
        values += m_after.mid(0, count);
        termValues();
        values += m_after.mid(0, count);
        values << lastId;
        return QStringLiteral("%1 %2 %3 AND NOT (%1 = %3 AND %4)")
            .arg(terms, descending ? QStringLiteral("<=") : QStringLiteral(">="), marks,
                 id + (m_idsDescending ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?")));
    }
    QStringList alternatives;
    for (qsizetype i = 0; i <= count; ++i) {
        QStringList all;
        for (qsizetype j = 0; j < i; ++j) {
            all << QStringLiteral("(%1) IS ?").arg(exprs.at(j));
            values += m_walkTerms.at(j).values;
            values << m_after.at(j);
        }
        if (i == count) {
            all << idAfter;
            values << lastId;
        } else {
            const QVariant &v = m_after.at(i);
            const db::Params &own = m_walkTerms.at(i).values;
            if (descending && v.isNull()) {
                all << QStringLiteral("0");
            } else if (v.isNull()) {
                all << QStringLiteral("(%1) IS NOT NULL").arg(exprs.at(i));
                values += own;
            } else if (descending) {
                all << QStringLiteral("((%1) < ? OR (%1) IS NULL)").arg(exprs.at(i));
                values += own;
                values << v;
                values += own;
            } else {
                all << QStringLiteral("(%1) > ?").arg(exprs.at(i));
                values += own;
                values << v;
            }
        }
        alternatives << u'(' + all.join(QStringLiteral(" AND ")) + u')';
    }
    return u'(' + alternatives.join(QStringLiteral(" OR ")) + u')';
}

QString SteppedRows::walkSql(bool after, int limit, db::Params &values) const
{
    // The row id under "+" is no index's: only the order's index serves the walk.
    QString sql = identitiesSql(false, QStringLiteral("+%1.rowid <= ?"), {m_lastRowId}, values);
    if (after)
        sql += QStringLiteral(" AND ") + seekSql(values);
    QStringList terms;
    for (const OrderedTerm &t : m_walkTerms) {
        terms << t.expression + direction(t.descending);
        values += t.values;
    }
    terms << m_s.table + QStringLiteral(".rowid") + direction(m_idsDescending);
    sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ?");
    values << limit;
    return sql;
}

QStringList SteppedRows::plan(const QString &sql, const db::Params &values)
{
    QStringList lines;
    m_db.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values, [&lines](const QList<QVariant> &row) {
        lines << row.value(3).toString();
        return true;
    });
    return lines;
}

bool SteppedRows::walkServed(bool descending)
{
    m_idsDescending = descending;
    m_after = QVariantList(m_walkTerms.size() + 1, QVariant(0));
    db::Params values;
    const QStringList steps = plan(walkSql(true, 1, values), values);
    m_after.clear();
    const bool sorted = std::any_of(steps.cbegin(), steps.cend(), [](const QString &s) { return s.contains(QStringLiteral("TEMP B-TREE")); });
    const bool first = !steps.isEmpty() && (steps.front().startsWith(QStringLiteral("SEARCH ") + m_s.table + u' ')
                                            || steps.front().startsWith(QStringLiteral("SCAN ") + m_s.table));
    // Without a range to seek to, a step would pass every row before its own: one step, which
    // finds every row of a short statement (one document), and no more.
    m_walkSeeks = !steps.isEmpty() && (steps.front().contains(u'>') || steps.front().contains(u'<'));
    return !sorted && first;
}

bool SteppedRows::neverNull(const OrderedTerm &term) const
{
    if (term.notNull)
        return true;
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\.(\\w+)$"));
    const QRegularExpressionMatch m = column.match(term.expression.trimmed());
    if (!m.hasMatch())
        return false;
    int notNull = 0;
    const QByteArray table = m.captured(1).toUtf8(), name = m.captured(2).toUtf8();
    return sqlite3_table_column_metadata(m_db.handle(), "main", table.constData(), name.constData(), nullptr, nullptr, &notNull,
                                         nullptr, nullptr) == SQLITE_OK
           && notNull != 0;
}

void SteppedRows::start()
{
    if (m_way != Way::NotYet)
        return;
    if (m_s.table.isEmpty()) {
        readWhole();
        return;
    }
    m_lastRowId = m_db.scalar(QStringLiteral("SELECT max(rowid) FROM ") + m_s.table).toLongLong();
    m_walkTerms.clear();
    for (const OrderedTerm &t : m_s.order) {
        const bool fixed = std::any_of(m_s.fixed.cbegin(), m_s.fixed.cend(),
                                       [&t](const QString &f) { return f.compare(t.expression, Qt::CaseInsensitive) == 0; });
        if (!fixed)
            m_walkTerms << t;
    }
    // A walk takes an order whose terms go one way (and, going down, never give Null), which an
    // index gives and seeks in; the row ids that end it go the way the index has them.
    const bool descending = !m_walkTerms.isEmpty() && m_walkTerms.front().descending;
    const bool nullsFirst =
        !descending || std::all_of(m_walkTerms.cbegin(), m_walkTerms.cend(), [this](const OrderedTerm &t) { return neverNull(t); });
    if (oneWay() && nullsFirst && (walkServed(descending) || walkServed(!descending))) {
        m_way = Way::Walk;
        return;
    }
    m_idsDescending = oneWay() && descending;
    m_way = Way::Spans;
    startSpans();
}

void SteppedRows::startSpans()
{
    QList<grid::KeptTerm> terms;
    for (const OrderedTerm &t : m_walkTerms) {
        // A term of bound values compares as its values do.
        const std::optional<grid::KeptTerm> kept =
            t.values.isEmpty() ? grid::keptTerm(m_db.handle(), t.expression, t.descending) : grid::KeptTerm{t.descending, false};
        if (!kept) {
            // An order whose comparison cannot be told here: the statement read whole.
            readWhole();
            return;
        }
        terms << *kept;
    }
    m_sortTerms = terms;
    m_sort = std::make_unique<SpanSort>(terms, m_idsDescending);
    m_spanFrom = 0;
    if (m_stepRows <= 0)
        readAtOnce();
}


bool SteppedRows::step(int rows)
{
    if (m_ordered)
        return false;
    if (m_sort)
        return spanStep();
    return walkStep(rows);
}

bool SteppedRows::walkStep(int rows)
{
    db::Params values;
    const QString sql = walkSql(!m_after.isEmpty(), rows + 1, values);
    QElapsedTimer timer;
    timer.start();
    std::vector<Identity> found;
    std::vector<QVariantList> keys;  // the terms and row id of each row found
    m_db.forEachRow(sql, values, [&](const QList<QVariant> &row) {
        Identity id;
        id.row = row.at(0).toLongLong();
        id.subNull = row.at(1).isNull();
        id.sub = row.at(1).toLongLong();
        found.push_back(id);
        QVariantList key = row.mid(2);
        key << row.at(0);
        keys.push_back(std::move(key));
        return true;
    });
    ++m_statements;
    // Another connection's commit moves the number; this one's own do not.
    const qint64 version = m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (!m_walked) {
        m_walked = true;
        m_walkVersion = version;
    } else if (version != m_walkVersion) {
        m_savedDuringWalk = true;
    }
    const bool more = qsizetype(found.size()) > rows;
    if (more && !m_walkSeeks) {
        // A walk that cannot seek goes no further: the order comes from the spans.
        startSpans();
        return !m_ordered;
    }
    if (more) {
        // The step found one row beyond its share: the rows of the last first-table row may go on
        // past it, so they are left to the next step, unless they are all the step found.
        const qint64 cut = found.back().row;
        while (!found.empty() && found.back().row == cut) {
            found.pop_back();
            keys.pop_back();
        }
        if (found.empty())
            return walkStep(rows * 2);
    }
    // The rows of one first-table row, their sub-identities in order.
    for (auto at = found.begin(); at != found.end();) {
        const auto end = std::find_if(at, found.end(), [row = at->row](const Identity &i) { return i.row != row; });
        std::sort(at, end, [](const Identity &a, const Identity &b) { return a.subNull != b.subNull ? a.subNull : a.sub < b.sub; });
        at = end;
    }
    m_order.insert(m_order.end(), found.begin(), found.end());
    if (m_stepRows <= 0)
        m_walkRows = nextStep(rows, timer.elapsed());
    if (more) {
        m_after = keys.back();
        return true;
    }
    m_after.clear();
    if (!m_savedDuringWalk) {
        m_ordered = true;
        return false;
    }
    // Another user saved while the walk went on: a row moved meanwhile past its place would be
    // missing from it. The order is taken again from the spans, which find each row once.
    startSpans();
    return !m_ordered;
}

bool SteppedRows::spanStep()
{
    const qint64 to = std::min(m_lastRowId, m_spanFrom + m_spanRows);
    db::Params values;
    const QString sql = identitiesSql(true, QStringLiteral("%1.rowid > ? AND %1.rowid <= ?"), {m_spanFrom, to}, values);
    QElapsedTimer timer;
    timer.start();
    const int rc = sortRows(sql, values, 0);
    if (rc != SQLITE_DONE)
        m_db.fail(rc);
    m_spanFrom = to;
    if (m_stepRows <= 0)
        m_spanRows = nextStep(m_spanRows, timer.elapsed());
    if (m_spanFrom < m_lastRowId)
        return true;
    sorted();
    return false;
}

// The rows the conditions leave, read in one statement the way the engine finds best for them
// (an index of a narrow date range): when that ends within a step's time, no span is needed.
void SteppedRows::readAtOnce()
{
    db::Params values;
    const QString sql = identitiesSql(false, QStringLiteral("+%1.rowid <= ?"), {m_lastRowId}, values);
    const int rc = sortRows(sql, values, kStepMs * 2);
    if (rc == SQLITE_DONE) {
        sorted();
        return;
    }
    if (rc != SQLITE_INTERRUPT)
        m_db.fail(rc);
    // Too long for one step: the spans, from a sort of nothing.
    m_sort = std::make_unique<SpanSort>(m_sortTerms, m_idsDescending);
}

QString SteppedRows::identitiesSql(bool notIndexed, const QString &rowIds, const db::Params &bounds, db::Params &values) const
{
    const QString sql = QStringLiteral("SELECT ") + identitySql() + termsSql(values) + fromSql(notIndexed) + QStringLiteral(" WHERE ")
                        + rowIds.arg(m_s.table);
    values += bounds;
    if (m_s.where.isEmpty())
        return sql;
    values += m_s.where.values;
    return sql + QStringLiteral(" AND ") + m_s.where.sql;
}

int SteppedRows::sortRows(const QString &sql, const db::Params &values, qint64 withinMs)
{
    // A statement given a time is stopped once it has passed.
    struct Deadline {
        QElapsedTimer timer;
        qint64 ms;
        static int passed(void *d)
        {
            const auto *deadline = static_cast<const Deadline *>(d);
            return deadline->timer.elapsed() > deadline->ms ? 1 : 0;
        }
    } deadline{{}, withinMs};
    deadline.timer.start();
    sqlite3 *handle = m_db.handle();
    if (withinMs > 0)
        sqlite3_progress_handler(handle, 1000, &Deadline::passed, &deadline);
    sqlite3_stmt *stmt = m_db.prepare(sql);
    struct Reset {
        sqlite3 *h;
        sqlite3_stmt *s;
        bool timed;
        ~Reset()
        {
            sqlite3_reset(s);
            if (timed)
                sqlite3_progress_handler(h, 0, nullptr, nullptr);
        }
    } reset{handle, stmt, withinMs > 0};
    m_db.bind(stmt, values);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        m_sort->add(stmt);
    ++m_statements;
    return rc;
}

void SteppedRows::sorted()
{
    std::vector<Identity> order = m_sort->sorted<Identity>();
    m_sort.reset();
    settle(std::move(order));
}

void SteppedRows::settle(std::vector<Identity> order)
{
    // Taken again after a walk: the rows given stand unless the order found now puts others in
    // their place, and a layout made of them starts again.
    const qsizetype given = std::min<qsizetype>(m_next, qsizetype(m_order.size()));
    const bool same = qsizetype(order.size()) >= given && std::equal(m_order.begin(), m_order.begin() + given, order.begin());
    m_restart = m_restart || !same;
    m_order = std::move(order);
    m_ordered = true;
}

void SteppedRows::readWhole()
{
    m_way = Way::Whole;
    db::Params values;
    const QString sql = m_s.sql(values);
    m_db.forEachRow(sql, values, [this](const QList<QVariant> &row) {
        m_whole.append(row);
        return true;
    });
    ++m_statements;
    m_ordered = true;
}

bool SteppedRows::isEmpty()
{
    start();
    while (!m_ordered && m_order.empty())
        step(m_walkRows);
    return m_way == Way::Whole ? m_whole.isEmpty() : m_order.empty();
}

void SteppedRows::release()
{
    m_way = Way::NotYet;
    std::vector<Identity>().swap(m_order);
    m_ordered = false;
    m_next = 0;
    m_after.clear();
    m_walked = false;
    m_savedDuringWalk = false;
    m_sort.reset();
    m_restart = false;
    m_whole.clear();
}

bool SteppedRows::prepare(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    start();
    while (!m_ordered && timer.elapsed() < milliseconds)
        step(m_walkRows);
    return m_ordered;
}

QList<QList<QVariant>> SteppedRows::next(int count)
{
    start();
    if (m_way == Way::Whole) {
        const QList<QList<QVariant>> rows = m_whole.mid(m_next, count);
        m_next += rows.size();
        return rows;
    }
    QList<QList<QVariant>> rows;
    while (rows.size() < count) {
        // As many identities as the rows need: a walk goes on as far, spans are sorted first.
        const qsizetype wanted = m_next + count - rows.size();
        while (!m_ordered && (m_sort || qsizetype(m_order.size()) < wanted))
            step(std::max<int>(m_walkRows, int(count)));
        if (m_next >= qsizetype(m_order.size()))
            break;
        const qsizetype take = std::min<qsizetype>({count - rows.size(), qsizetype(m_order.size()) - m_next, kRowsAStep});
        rows += rowsOf(m_next, take);
        m_next += take;
    }
    return rows;
}

QList<QList<QVariant>> SteppedRows::rowsOf(qsizetype from, qsizetype count)
{
    // The first-table rows of the identities, as a JSON array bound to one value.
    QByteArray ids("[");
    QHash<qint64, bool> seen;
    for (qsizetype i = from; i < from + count; ++i) {
        const qint64 row = m_order[size_t(i)].row;
        if (seen.contains(row))
            continue;
        seen.insert(row, true);
        if (ids.size() > 1)
            ids += ',';
        ids += QByteArray::number(row);
    }
    ids += ']';
    db::Params values = m_s.columnValues;
    values << QString::fromLatin1(ids);
    const QString sql = QStringLiteral("SELECT ") + m_s.columns.join(QStringLiteral(", ")) + QStringLiteral(", ") + identitySql()
                        + fromSql(false) + QStringLiteral(" WHERE ") + m_s.table
                        + QStringLiteral(".rowid IN (SELECT value FROM json_each(?))");
    const qsizetype columns = m_s.columns.size();
    QHash<std::pair<qint64, qint64>, QList<QVariant>> byIdentity;
    m_db.forEachRow(sql, values, [&](const QList<QVariant> &row) {
        const qint64 sub = row.at(columns + 1).isNull() ? std::numeric_limits<qint64>::min() : row.at(columns + 1).toLongLong();
        byIdentity.insert({row.at(columns).toLongLong(), sub}, row.mid(0, columns));
        return true;
    });
    ++m_statements;
    QList<QList<QVariant>> rows;
    rows.reserve(count);
    for (qsizetype i = from; i < from + count; ++i) {
        const Identity &id = m_order[size_t(i)];
        // A row deleted since, or one no longer given by the join, is left out.
        const auto it = byIdentity.constFind({id.row, id.subNull ? std::numeric_limits<qint64>::min() : id.sub});
        if (it != byIdentity.constEnd())
            rows.append(*it);
    }
    return rows;
}

}  // namespace kv::reports
