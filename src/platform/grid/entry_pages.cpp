/*
 * Reads a list's entries in pages and finds one by its key or by the beginning of its text. An
 * entry's place is the list of its order terms' values; reading goes on from a place instead of a
 * row number, and before() compares two places in memory in the list's order. search() first tries
 * one read of a range of the search column, if the list has one, and falls back on walk(), which
 * goes through the list in steps. All statements but that range read come from ListQuery::readSql.
 */
#include "platform/grid/entry_pages.h"

#include "platform/db/database.h"
#include "platform/db/functions.h"

namespace kv::grid {

namespace {

bool isNumber(const QVariant &v)
{
    const int type = v.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
}
bool isWhole(const QVariant &v) { return v.typeId() != QMetaType::Double; }

}  // namespace

bool beginsWithTyped(const QString &text, const QString &typed) { return text.startsWith(typed, Qt::CaseInsensitive); }

// Gives -1, 0 or 1 in the order SQLite sorts values: null first, then numbers, then text. A value
// of a type isNumber does not know is compared as text.
int compareOrderValues(const QVariant &a, const QVariant &b, bool polish)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const bool aNumber = isNumber(a), bNumber = isNumber(b);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    if (aNumber) {
        // Two whole numbers are compared as integers, since a double cannot tell 9007199254740992
        // from 9007199254740993.
        if (isWhole(a) && isWhole(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const QString x = a.toString(), y = b.toString();
    const int c = polish ? db::polishCompare(x, y) : x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The terms are read from m_list, the parameter having been moved from, so m_list must be declared
// before m_terms.
QueryPages::QueryPages(db::Database &database, PagedList list)
    : m_database(database), m_list(std::move(list)), m_terms(m_list.query.orderTerms())
{
}

void QueryPages::setSearchSteps(int step, int chunk)
{
    // A step of 0 would give walk() empty steps and an offset of -1.
    m_step = qMax(1, step);
    m_chunk = qMax(1, chunk);
}

QStringList QueryPages::items() const
{
    // The order is fixed: entryOf() takes the key from 0, the text from 1 and the place from 2 on,
    // and walk() names the text i1.
    QStringList out{m_list.query.key.value(0), m_list.query.columns.value(0).expression};
    for (const OrderTerm &t : m_terms)
        out << t.expression;
    return out;
}

PagedEntry QueryPages::entryOf(const QVariantList &row) const
{
    return {row.value(0), row.value(1).toString(), row.mid(2)};
}

// Starts after `from`, or at the list's end it reads from when there is none. Backwards, the
// entries stay in the order the statement returns them; nothing here turns them round.
QList<PagedEntry> QueryPages::read(const std::optional<QVariantList> &from, bool backwards, int limit) const
{
    QList<PagedEntry> out;
    if (limit <= 0)
        return out;
    ListQuery::Read how;
    how.hasAfter = from.has_value();
    how.after = from.value_or(QVariantList());
    how.backwards = backwards;
    how.limit = limit;
    db::Params params;
    const QString sql = m_list.query.readSql(items(), how, params);
    m_database.forEachRow(sql, params, [&](const QVariantList &row) {
        out << entryOf(row);
        return true;
    });
    return out;
}

std::optional<PagedEntry> QueryPages::find(const QVariant &code) const
{
    if (!code.isValid() || code.isNull())
        return std::nullopt;
    // The condition is added to a copy of the query, so the list's own conditions still hold: a
    // code they leave out is not found.
    ListQuery q = m_list.query;
    q.conditions << Condition{q.key.value(0) + QStringLiteral(" = ?"), {code}};
    ListQuery::Read how;
    how.limit = 1;
    db::Params params;
    const QString sql = q.readSql(items(), how, params);
    std::optional<PagedEntry> found;
    m_database.forEachRow(sql, params, [&](const QVariantList &row) {
        found = entryOf(row);
        return false;
    });
    return found;
}

// The first term that differs decides, turned round if it is descending. With a descending and
// then an ascending term, (5, 9) comes before (3, 1). Equal places give false, so a place is never
// before itself.
bool QueryPages::before(const QVariantList &a, const QVariantList &b) const
{
    for (qsizetype i = 0; i < m_terms.size() && i < a.size() && i < b.size(); ++i) {
        const int c = compareOrderValues(a.at(i), b.at(i));
        if (c != 0)
            return m_terms.at(i).descending ? c > 0 : c < 0;
    }
    return false;
}

// The first match after `after`, in the list's order. `until` is inclusive: a match at that very
// place is still returned, one past it is not.
std::optional<PagedEntry> QueryPages::walk(const QString &typed, const std::optional<QVariantList> &after,
                                           const std::optional<QVariantList> &until) const
{
    // The step's rows come in the list's order from the inner statement, which the outer one
    // stops at the first whose text lies in the typed text's range: a step reads no further than
    // the first match, and hands over that row alone.
    const QString text = textColumn();
    // The highest code point closes the range: for "ko" it runs from "ko" up to "ko" followed by
    // that character.
    const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    QStringList aliased;
    const QStringList all = items();
    for (qsizetype i = 0; i < all.size(); ++i)
        aliased << all.at(i) + QStringLiteral(" AS i") + QString::number(i);
    std::optional<QVariantList> at = after;
    while (true) {
        ListQuery::Read how;
        how.hasAfter = at.has_value();
        how.after = at.value_or(QVariantList());
        how.limit = m_step;
        db::Params params;
        const QString inner = m_list.query.readSql(aliased, how, params);
        // The range's ends are bound last because their marks stand after the inner statement.
        params << typed << QString(typed + last);
        std::optional<PagedEntry> found;
        m_database.forEachRow(QStringLiteral("SELECT * FROM (") + inner
                                  + QStringLiteral(") WHERE i1 COLLATE PL >= ? AND i1 COLLATE PL < ? LIMIT 1"),
                              params, [&](const QVariantList &row) {
                                  found = entryOf(row);
                                  return false;
                              });
        if (found) {
            if (until && before(*until, found->place))
                return std::nullopt;
            if (beginsWithTyped(found->text, typed))
                return found;
            // A text of the range that does not begin with the typed one (another accent): on
            // after it.
            at = found->place;
            // Nothing is skipped by going on from here: this was the first row of the step within
            // the range.
            continue;
        }
        // None in the step: the next one goes on after its last row, if it had as many as a step.
        ListQuery::Read end = how;
        end.limit = 1;
        // Reads the step's last row alone. With steps of 100 and 250 rows left, rows 100 and 200
        // are found and row 300 is not, which ends the walk.
        end.offset = m_step - 1;
        // Only the order terms are selected, so the row is itself a place and needs no entryOf().
        QStringList terms;
        for (const OrderTerm &t : m_terms)
            terms << t.expression;
        db::Params endParams;
        std::optional<QVariantList> stepEnd;
        m_database.forEachRow(m_list.query.readSql(terms, end, endParams), endParams, [&](const QVariantList &row) {
            stepEnd = row;
            return false;
        });
        // A step that ends at or past `until` has covered all that was left to search.
        if (!stepEnd || (until && !before(*stepEnd, *until)))
            return std::nullopt;
        at = stepEnd;
    }
}

QString QueryPages::textColumn() const
{
    return m_list.searchColumn.isEmpty() ? m_list.query.columns.value(0).expression : m_list.searchColumn;
}

std::optional<PagedEntry> QueryPages::search(const QString &typed, const std::optional<QVariantList> &from) const
{
    if (typed.isEmpty())
        return std::nullopt;
    if (!m_list.searchColumn.isEmpty()) {
        // Few entries begin with the typed text: they lie in one range of the search column's
        // order (the Polish order, letter case aside), read in one step along its index, and the
        // nearest after `from` in the list's order is taken, else the first.
        const QString column = m_list.searchColumn;
        const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
        QString fromSql = QStringLiteral(" FROM ") + m_list.query.from;
        for (const QString &j : m_list.query.joins)
            fromSql += u' ' + j;
        QList<Condition> all = m_list.query.conditions;
        all << Condition{column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?"),
                         {typed, QString(typed + last)}};
        const Condition where = allOf(all);
        db::Params params = where.values;
        params << m_chunk;
        // Counts the rows that fail beginsWithTyped too, since it must show whether the limit cut
        // the range short.
        int rows = 0;
        std::optional<PagedEntry> nearest, first;
        m_database.forEachRow(QStringLiteral("SELECT ") + items().join(QStringLiteral(", ")) + fromSql
                                  + QStringLiteral(" WHERE ") + where.sql + QStringLiteral(" ORDER BY ") + column
                                  + QStringLiteral(" LIMIT ?"),
                              params, [&](const QVariantList &row) {
                                  ++rows;
                                  const PagedEntry e = entryOf(row);
                                  if (!beginsWithTyped(e.text, typed))
                                      return true;
                                  // Rows arrive in the search column's order, not the list's, so
                                  // the earliest place is kept as they pass.
                                  if (!first || before(e.place, first->place))
                                      first = e;
                                  // Strictly after `from`, so repeating a search from the last hit
                                  // moves on to the next.
                                  if ((!from || before(*from, e.place)) && (!nearest || before(e.place, nearest->place)))
                                      nearest = e;
                                  return true;
                              });
        // Fewer rows than the limit means the whole range was seen and the answer is final, even
        // if empty. With a limit of 200, 199 rows settle it; 200 may have been cut off, so the
        // walk decides.
        if (rows < m_chunk)
            return nearest ? nearest : first;
    }
    // Many: the list walked from `from` on in steps, then from its top up to `from`.
    if (std::optional<PagedEntry> e = walk(typed, from, std::nullopt))
        return e;
    // The entry at `from` is tried last, so a sole match there is found again.
    return from ? walk(typed, std::nullopt, from) : std::nullopt;
}

}  // namespace kv::grid
