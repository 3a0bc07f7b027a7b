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

int compareOrderValues(const QVariant &a, const QVariant &b, bool polish)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const bool aNumber = isNumber(a), bNumber = isNumber(b);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1;
    if (aNumber) {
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

QueryPages::QueryPages(db::Database &database, PagedList list)
    : m_database(database), m_list(std::move(list)), m_terms(m_list.query.orderTerms())
{
}

void QueryPages::setSearchSteps(int near, int chunk)
{
    m_near = qMax(1, near);
    m_chunk = qMax(1, chunk);
}

QStringList QueryPages::items() const
{
    QStringList out{m_list.query.key.value(0), m_list.query.columns.value(0).expression};
    for (const OrderTerm &t : m_terms)
        out << t.expression;
    return out;
}

PagedEntry QueryPages::entryOf(const QVariantList &row) const
{
    return {row.value(0), row.value(1).toString(), row.mid(2)};
}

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

bool QueryPages::before(const QVariantList &a, const QVariantList &b) const
{
    for (qsizetype i = 0; i < m_terms.size() && i < a.size() && i < b.size(); ++i) {
        const int c = compareOrderValues(a.at(i), b.at(i));
        if (c != 0)
            return m_terms.at(i).descending ? c > 0 : c < 0;
    }
    return false;
}

std::optional<PagedEntry> QueryPages::search(const QString &typed, const std::optional<QVariantList> &from) const
{
    if (typed.isEmpty())
        return std::nullopt;
    // The entries right after `from`: where the typed text is common, the next is near.
    const auto nearby = [&](QList<PagedEntry> &step) -> std::optional<PagedEntry> {
        step = read(from, false, m_near);
        for (const PagedEntry &e : std::as_const(step)) {
            if (beginsWithTyped(e.text, typed))
                return e;
        }
        return std::nullopt;
    };
    QList<PagedEntry> step;
    if (m_list.searchColumn.isEmpty()) {
        if (std::optional<PagedEntry> e = nearby(step))
            return e;
        // The rest of the list after them, then from its top up to `from`, a step at a time.
        for (bool more = step.size() == m_near; more; more = step.size() == m_chunk) {
            step = read(step.constLast().place, false, m_chunk);
            for (const PagedEntry &e : std::as_const(step)) {
                if (beginsWithTyped(e.text, typed))
                    return e;
            }
        }
        if (!from)
            return std::nullopt;
        std::optional<QVariantList> at;
        do {
            step = read(at, false, m_chunk);
            for (const PagedEntry &e : std::as_const(step)) {
                if (before(*from, e.place))
                    return std::nullopt;
                if (beginsWithTyped(e.text, typed))
                    return e;
            }
            if (!step.isEmpty())
                at = step.constLast().place;
        } while (step.size() == m_chunk);
        return std::nullopt;
    }

    // Every entry whose text begins with the typed one lies in one range of the search column's
    // order (the Polish order, letter case aside), read in steps along its index; of those that
    // begin with it, the nearest after `from` in the list's order, else the first of all. A typed
    // text that few texts begin with is answered by its first step; where more begin with it, the
    // entries right after `from` are looked at before the rest of the range.
    const QString column = m_list.searchColumn;
    const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    const QStringList read = items();
    QString fromSql = QStringLiteral(" FROM ") + m_list.query.from;
    for (const QString &j : m_list.query.joins)
        fromSql += u' ' + j;
    std::optional<PagedEntry> nearest, first;
    QVariant resume;
    for (bool firstStep = true;; firstStep = false) {
        QList<Condition> all = m_list.query.conditions;
        all << Condition{column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?"),
                         {typed, QString(typed + last)}};
        if (resume.isValid())
            all << Condition{column + QStringLiteral(" > ?"), {resume}};
        const Condition where = allOf(all);
        db::Params params = where.values;
        params << m_chunk;
        int rows = 0;
        m_database.forEachRow(QStringLiteral("SELECT ") + read.join(QStringLiteral(", ")) + QStringLiteral(", ") + column
                                  + fromSql + QStringLiteral(" WHERE ") + where.sql + QStringLiteral(" ORDER BY ") + column
                                  + QStringLiteral(" LIMIT ?"),
                              params, [&](const QVariantList &row) {
                                  ++rows;
                                  resume = row.constLast();
                                  const PagedEntry e = entryOf(row.mid(0, row.size() - 1));
                                  if (!beginsWithTyped(e.text, typed))
                                      return true;
                                  if (!first || before(e.place, first->place))
                                      first = e;
                                  if ((!from || before(*from, e.place)) && (!nearest || before(e.place, nearest->place)))
                                      nearest = e;
                                  return true;
                              });
        if (rows < m_chunk)
            break;
        if (firstStep) {
            if (std::optional<PagedEntry> e = nearby(step))
                return e;
        }
    }
    return nearest ? nearest : first;
}

}  // namespace kv::grid
