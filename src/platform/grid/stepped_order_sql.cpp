// The statements of a stepped read: the statement as a whole, and those of its walk's steps.

#include "platform/grid/stepped_order.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace kv::grid {

namespace {

QString direction(bool descending) { return descending ? QStringLiteral(" DESC") : QString(); }

}  // namespace

QString columnExpression(const QString &column)
{
    static const QRegularExpression named(QStringLiteral("\\s+AS\\s+\\w+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    QString expression = column;
    expression.remove(named);
    return expression;
}

QString SteppedStatement::sql(db::Params &values) const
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
    for (const SteppedTerm &t : order) {
        terms << t.expression + direction(t.descending);
        values += t.values;
    }
    if (!terms.isEmpty())
        text += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    return text;
}

bool SteppedOrder::neverNull(const SteppedTerm &term) const
{
    if (term.notNull)
        return true;
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\.(\\w+)$"));
    const QRegularExpressionMatch m = column.match(term.expression.trimmed());
    if (!m.hasMatch())
        return false;
    int notNull = 0;
    const QByteArray table = m.captured(1).toUtf8(), name = m.captured(2).toUtf8();
    return sqlite3_table_column_metadata(m_handle, "main", table.constData(), name.constData(), nullptr, nullptr, &notNull, nullptr,
                                         nullptr) == SQLITE_OK
           && notNull != 0;
}

QString SteppedOrder::identityItems() const
{
    QString items = m_s.table + QStringLiteral(".rowid");
    if (m_hasSub)
        items += QStringLiteral(", ") + m_s.subIdentity;
    if (!m_identColumn.isEmpty())
        items += QStringLiteral(", ") + m_identColumn;
    return items;
}

QString SteppedOrder::termItems(const QList<SteppedTerm> &terms, db::Params &values) const
{
    QString sql;
    for (const SteppedTerm &t : terms) {
        sql += QStringLiteral(", ") + t.expression;
        values += t.values;
    }
    return sql;
}

QString SteppedOrder::fromSql(bool notIndexed) const
{
    return QStringLiteral(" FROM ") + m_s.table + (notIndexed ? QStringLiteral(" NOT INDEXED") : QString())
           + (m_s.joins.isEmpty() ? QString() : u' ' + m_s.joins);
}

QString SteppedOrder::whereSql(const QString &rowIds, db::Params &values) const
{
    if (m_s.where.isEmpty())
        return QStringLiteral(" WHERE ") + rowIds;
    values += m_s.where.values;
    return QStringLiteral(" WHERE ") + rowIds + QStringLiteral(" AND (") + m_s.where.sql + u')';
}

// The rows after the walk's last. Without Null, in two parts, each a range the index seeks to
// with nothing compared row by row: the rows of the same terms after its row id, then the rows
// past its terms (a part of both compared the terms of every row whose row id came before the
// last one's, in a text's collation). With Null term by term, Null sorting first going up and last
// going down.
QString SteppedOrder::seekSql(Seek seek, db::Params &values) const
{
    const bool descending = !m_walkTerms.isEmpty() && m_walkTerms.front().descending;
    const QString id = m_s.table + QStringLiteral(".rowid");
    const QVariant lastId = m_after.constLast();
    const QString idAfter = id + (m_walkIdsDescending ? QStringLiteral(" < ?") : QStringLiteral(" > ?"));
    if (m_walkTerms.isEmpty()) {
        values << lastId;
        return idAfter;
    }
    QStringList exprs;
    for (const SteppedTerm &t : m_walkTerms)
        exprs << t.expression;
    const qsizetype count = m_walkTerms.size();
    if (seek != Seek::Past) {
        const QString terms = u'(' + exprs.join(QStringLiteral(", ")) + u')';
        const QString marks = u'(' + QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
        for (const SteppedTerm &t : m_walkTerms)
            values += t.values;
        values += m_after.mid(0, count);
        if (seek == Seek::PastTerms)
            return QStringLiteral("%1 %2 %3").arg(terms, descending ? QStringLiteral("<") : QStringLiteral(">"), marks);
        values << lastId;
        return QStringLiteral("%1 = %2 AND %3").arg(terms, marks, idAfter);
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

QList<SteppedOrder::Seek> SteppedOrder::seeks() const
{
    if (m_after.isEmpty())
        return {Seek::None};
    if (m_walkTerms.isEmpty() || std::any_of(m_after.cbegin(), m_after.cend(), [](const QVariant &v) { return v.isNull(); }))
        return {Seek::Past};
    return {Seek::SameTerms, Seek::PastTerms};
}

// "SELECT identities[, the order's terms], the walk's terms FROM ... WHERE" the rows there at the
// start, after the last row found, in the walk's order. The row id under "+" is no index's: only
// the walk's index serves it.
QString SteppedOrder::walkSql(Seek seek, int limit, db::Params &values) const
{
    QString sql = QStringLiteral("SELECT ") + identityItems();
    if (!m_walkGivesOrder)
        sql += termItems(m_sortTerms, values);
    sql += termItems(m_walkTerms, values) + fromSql(false);
    values << m_lastRowId;
    sql += whereSql(QStringLiteral("+%1.rowid <= ?").arg(m_s.table), values);
    if (seek != Seek::None)
        sql += QStringLiteral(" AND ") + seekSql(seek, values);
    QStringList terms;
    for (const SteppedTerm &t : m_walkTerms) {
        terms << t.expression + direction(t.descending);
        values += t.values;
    }
    terms << m_s.table + QStringLiteral(".rowid") + direction(m_walkIdsDescending);
    values << limit;
    return sql + QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ?");
}

}  // namespace kv::grid
