/*
 * Turns a list's description (first table, joins, conditions, columns, order) into the SQL for its
 * pages, counts, sums and row ids, and turns values read into display text. An order text is split
 * into entries, checked against the columns and made into terms ending with the key; ORDER BY and
 * the condition that continues after a given row are built from the same terms, so the two agree.
 * Marks are positional: values must be appended to the params in the order their marks stand in
 * the text. Joins that a statement can do without are left out by looking for their table names in
 * its text.
 */
#include "platform/grid/list_query.h"

#include "platform/db/money.h"
#include "platform/ui/formats.h"

#include <QDate>
#include <QTime>
#include <QRegularExpression>

#include <algorithm>

namespace kv::grid {

namespace {

const QString kDesc = QStringLiteral("DESC");
const QString kAsc = QStringLiteral("ASC");

// Replaces each DESC in the text, so "t.a DESC, t.b" becomes "t.a ASC, t.b". A text without DESC
// comes back unchanged, and the two forms are then equal.
QString ascendingForm(const QString &defaultOrder) { return QString(defaultOrder).replace(kDesc, kAsc); }

// The entries of an order text. The default order text and its ascending form are one entry
// each although they hold ", " themselves; they come back as "\x01D" and "\x01A".
QStringList orderEntries(const QString &order, const QString &defaultOrder)
{
    // Trimmed because the comparison below starts after the blanks of `order`, where a form with a
    // leading blank would not match.
    const QString d = defaultOrder.trimmed();
    const QString a = ascendingForm(defaultOrder).trimmed();
    QStringList entries;
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < order.size() && order.at(pos) == u' ')
            ++pos;
    };
    while (true) {
        skipBlanks();
        if (pos >= order.size())
            break;
        const QStringView rest = QStringView(order).mid(pos);
        // The default text is tested before the split at a comma, which would cut it apart at its
        // own commas. For a default "t.a DESC, t.b" the order "t.a DESC, t.b, 3 ASC" gives the
        // entries "\x01D" and "3 ASC". Where both forms are equal, the entry is "\x01D".
        if (!d.isEmpty() && rest.startsWith(d)) {
            entries << QStringLiteral("\x01" "D");
            pos += d.size();
        } else if (!a.isEmpty() && rest.startsWith(a)) {
            entries << QStringLiteral("\x01" "A");
            pos += a.size();
        } else {
            qsizetype comma = order.indexOf(u',', pos);
            if (comma < 0)
                comma = order.size();
            entries << order.mid(pos, comma - pos).trimmed();
            pos = comma;
        }
        skipBlanks();
        if (pos < order.size()) {
            // The answer for a bad text is a list of one null string, not an empty list:
            // columnEntry() refuses that string, so acceptedOrder() falls back to its plain order.
            if (order.at(pos) != u',')
                return {QString()};  // text after an entry: not an order of ours
            ++pos;
            skipBlanks();
            if (pos >= order.size())
                return {QString()};  // a trailing comma
        }
    }
    return entries;
}

struct ColumnEntry {
    int column = 0;  // 1-based
    // Empty when the entry states no direction; orderTerms() then reads it as ascending.
    std::optional<bool> descending;
};

// Takes "12", "12 ASC" or "12 DESC", in capitals and with one blank. Four digits at most keep
// toInt() from overflowing. "0" or a number beyond the last column still passes here;
// acceptedOrder() checks the range.
std::optional<ColumnEntry> columnEntry(const QString &entry)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,4})(?: (ASC|DESC))?$"));
    const QRegularExpressionMatch m = re.match(entry);
    if (!m.hasMatch())
        return std::nullopt;
    ColumnEntry e;
    e.column = m.captured(1).toInt();
    if (m.hasCaptured(2))
        e.descending = m.captured(2) == kDesc;
    return e;
}

// Splits at every comma, so a term of the default order must not hold one itself, as a function
// call with two arguments would.
QList<OrderTerm> termsOfText(const QString &text)
{
    QList<OrderTerm> terms;
    for (QString part : text.split(u',', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        OrderTerm t;
        // Terms of the default order count as never Null, which leaves seekCondition() free to use
        // its single row comparison for them.
        t.notNull = true;
        if (part.endsWith(u' ' + kDesc)) {
            t.descending = true;
            part.chop(kDesc.size() + 1);
        } else if (part.endsWith(u' ' + kAsc)) {
            part.chop(kAsc.size() + 1);
        }
        t.expression = part.trimmed();
        terms << t;
    }
    return terms;
}

bool hasExpression(const QList<OrderTerm> &terms, const QString &expression)
{
    for (const OrderTerm &t : terms) {
        if (t.expression.compare(expression, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

// The parentheses keep an OR inside one condition from reaching over the AND: "a = ?" and "b = ?
// OR c = ?" give "(a = ?) AND (b = ? OR c = ?)". Values are joined in the same order as the texts.
// With nothing but empty conditions the text stays empty.
Condition allOf(const QList<Condition> &conditions)
{
    Condition out;
    QStringList parts;
    for (const Condition &c : conditions) {
        if (c.isEmpty())
            continue;
        parts << u'(' + c.sql + u')';
        out.values += c.values;
    }
    out.sql = parts.join(QStringLiteral(" AND "));
    return out;
}

// Characters that LIKE treats as special are escaped, and the typed * and ? become its wildcards:
// "a*_1?" gives "a%\_1_". Nothing is added at the ends, so "abc" matches the whole value and not a
// part of it.
QString likePattern(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\' + QString(c);
        else if (c == u'*')
            out += u'%';
        else if (c == u'?')
            out += u'_';
        else
            out += c;
    }
    return out;
}

// The ESCAPE character must stay the one likePattern() writes; otherwise a typed % or _ would no
// longer be matched as itself.
Condition likeCondition(const QString &expression, const QString &typed)
{
    return {expression + QStringLiteral(" LIKE ? ESCAPE '\\'"), {likePattern(typed)}};
}

QString formatValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (format == u"dd.MM.yyyy") {
        // The first ten characters are enough for a date, so "2024-03-05 10:00:00" is read as
        // well. Text that is no date is shown as it stands.
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                                                               : QDate::fromString(value.toString().left(10), Qt::ISODate);
        return date.isValid() ? ui::formatDate(date) : value.toString();
    }
    if (format == u"#,##0.00") {
        // Amounts of the program are held in ten-thousandths; a real number is an amount as it is.
        if (value.canConvert<Money>() && value.userType() == qMetaTypeId<Money>())
            return ui::formatMoney(value.value<Money>().raw());
        if (value.typeId() == QMetaType::Double)
            return ui::formatMoney(Money::fromDouble(value.toDouble()).raw());
        // A whole number is already in ten-thousandths: 12500 here and the real number 1.25 above
        // show the same amount.
        return ui::formatMoney(value.toLongLong());
    }
    if (format == u"0")
        return QString::number(value.toLongLong());
    if (format == u"dddd") {
        static const char16_t *const days[] = {u"poniedziałek", u"wtorek", u"środa", u"czwartek", u"piątek", u"sobota", u"niedziela"};
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                                                               : QDate::fromString(value.toString().left(10), Qt::ISODate);
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one. For an invalid
        // date it is 0, which would index before the array, so validity is tested first.
        return date.isValid() ? QString::fromUtf16(days[date.dayOfWeek() - 1]) : value.toString();
    }
    if (format == u"h:mm") {
        // Eight characters cut off fractions of a second: "09:05:00.123" shows as "9:05". Text
        // without seconds does not parse and comes back unchanged.
        const QTime time = QTime::fromString(value.toString().left(8), QStringLiteral("HH:mm:ss"));
        return time.isValid() ? time.toString(QStringLiteral("H:mm")) : value.toString();
    }
    if (format == u"0.00")
        return QString::number(value.toDouble(), 'f', 2).replace(u'.', u',');
    if (format == u"Yes/No")
        return value.toLongLong() != 0 ? QStringLiteral("Tak") : QStringLiteral("Nie");
    // Reached with a format not handled above, or none: dates and amounts are then still shown by
    // their type.
    if (value.typeId() == QMetaType::QDate)
        return ui::formatDate(value.toDate());
    if (value.userType() == qMetaTypeId<Money>())
        return ui::formatMoney(value.value<Money>().raw());
    return value.toString();
}

// One bad entry rejects the whole order: with ten columns, "2 ASC, 99" becomes "1". An empty order
// becomes "1" too. orderTerms() indexes the columns by these numbers without a check of its own,
// so it must go through here, and the list needs at least one column for the fallback.
QString ListQuery::acceptedOrder() const
{
    const QStringList entries = orderEntries(order, defaultOrder);
    if (entries.isEmpty())
        return QStringLiteral("1");
    for (const QString &e : entries) {
        if (e.startsWith(u'\x01'))
            continue;
        const std::optional<ColumnEntry> c = columnEntry(e);
        if (!c || c->column < 1 || c->column > columns.size())
            return QStringLiteral("1");
    }
    return order;
}

// The terms hold expressions of the list itself; the order text merely picks among them. With
// column 2 as t.name and the key t.id, "2 DESC" gives t.name DESC, t.id DESC.
QList<OrderTerm> ListQuery::orderTerms() const
{
    QList<OrderTerm> terms;
    const auto add = [this, &terms](const OrderTerm &t) {
        // The first mention of an expression wins, since a later one could not change the order.
        // Expressions listed in `fixed` are left out altogether.
        if (hasExpression(terms, t.expression))
            return;
        for (const QString &f : fixed) {
            if (f.compare(t.expression, Qt::CaseInsensitive) == 0)
                return;
        }
        terms << t;
    };
    for (const QString &e : orderEntries(acceptedOrder(), defaultOrder)) {
        if (e == u"\x01" "D") {
            for (const OrderTerm &t : termsOfText(defaultOrder))
                add(t);
        } else if (e == u"\x01" "A") {
            for (const OrderTerm &t : termsOfText(ascendingForm(defaultOrder)))
                add(t);
        } else if (const std::optional<ColumnEntry> c = columnEntry(e)) {
            const ListColumn &column = columns.at(c->column - 1);
            const bool descending = c->descending.value_or(false);
            if (column.orderBy.isEmpty()) {
                add({column.expression, descending, column.notNull});
            } else {
                // The column's own order expressions replace its shown expression, each in the
                // direction of the entry and counted as never Null.
                for (const QString &o : column.orderBy)
                    add({o, descending, true});
            }
        }
    }
    // The key breaks ties, so that a read can continue from a definite row. It takes the direction
    // of the last term: an order running one way then stays so to its end, as the row comparison
    // in seekCondition() requires.
    const bool descending = !terms.isEmpty() && terms.constLast().descending;
    for (const QString &k : keyOrder.isEmpty() ? key : keyOrder)
        add({k, descending, true});
    return terms;
}

QString ListQuery::fromSql(bool firstTableAlone, bool byRowId) const
{
    return fromSql(firstTableAlone ? QStringList() : joins, byRowId);
}

QString ListQuery::fromSql(const QStringList &withJoins, bool byRowId) const
{
    QString sql = QStringLiteral(" FROM ") + from;
    // NOT INDEXED belongs to the first table and must stand right after its name, before the
    // joins. SQLite may still look rows up by rowid with it.
    if (byRowId)
        sql += QStringLiteral(" NOT INDEXED");
    for (const QString &j : withJoins)
        sql += u' ' + j;
    return sql;
}

// Drops the LEFT joins that nothing needs; joins of another kind stay, as they can decide which
// rows come out. With neither flag set, all joins stay.
QStringList ListQuery::joinsNamed(const QString &names) const
{
    if (!joinsKeepRows && !joinsOnlyDrop)
        return joins;
    static const QRegularExpression leftJoin(QStringLiteral("^\\s*LEFT\\s+(OUTER\\s+)?JOIN\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // From the last join back: a join kept may name the table of one before it in its ON.
    QStringList kept;
    // `naming` grows by each join kept. If `names` holds "b.x" and b is joined ON b.id = a.b,
    // keeping b brings "a." into the text, and the earlier join of a is then kept too. Prepending
    // restores the written order.
    Condition naming{names, {}};
    for (qsizetype i = joins.size(); i-- > 0;) {
        const QString &j = joins.at(i);
        if (!leftJoin.match(j).hasMatch() || namesJoinedTable(naming, j)) {
            kept.prepend(j);
            naming.sql += u' ' + j;
        }
    }
    return kept;
}

QString ListQuery::whereSql(db::Params &params) const
{
    const Condition w = where();
    if (w.isEmpty())
        return {};
    params += w.values;
    return QStringLiteral(" WHERE ") + w.sql;
}

// For the text alone: the values are dropped, though the marks of the conditions remain in it. The
// limit of -1 leaves out LIMIT.
QString ListQuery::selectSql() const
{
    db::Params ignored;
    return pageSql(false, {}, -1, ignored);
}

// The order terms follow the columns in the sequence in which seekCondition() expects its `after`
// values, so these can be taken from a row read with these items. The key comes last.
QStringList ListQuery::allItems() const
{
    QStringList items;
    for (const ListColumn &c : columns)
        items << c.expression;
    for (const OrderTerm &t : orderTerms())
        items << t.expression;
    items << key;
    return items;
}

QStringList ListQuery::keptJoins() const
{
    QStringList items{from + QStringLiteral(".rowid")};
    for (const OrderTerm &t : orderTerms())
        items << t.expression;
    const Condition w = where();
    const Condition naming{w.sql + u' ' + items.join(u' '), {}};
    static const QRegularExpression leftJoin(QStringLiteral("^\\s*LEFT\\b"), QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    for (const QString &j : joins) {
        // A join that may change the set of rows stays even if nothing names it. Where the rows
        // are the first table's, a LEFT join cannot drop any, so it stays only if the conditions
        // or order terms name its table.
        const bool changesRows = !rowsAreFirstTableRows() || (!joinsKeepRows && !leftJoin.match(j).hasMatch());
        if (changesRows || namesJoinedTable(naming, j))
            kept << j;
    }
    return kept;
}

// Reads the row id and the order terms of every row of the list. There is no ORDER BY, so the rows
// come in no promised order. The items must match those keptJoins() looks through, or a join they
// need could be missing.
QString ListQuery::keptSql(db::Params &params) const
{
    QStringList items{from + QStringLiteral(".rowid")};
    for (const OrderTerm &t : orderTerms())
        items << t.expression;
    QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    for (const QString &j : keptJoins())
        sql += u' ' + j;
    const Condition w = where();
    if (!w.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + w.sql;
        params += w.values;
    }
    return sql;
}

// The last mark takes the row ids as one JSON array, such as "[3,17]". The values of the
// conditions are not handed out here and have to be bound before it. The rows need not come in the
// order of the array.
QString ListQuery::rowIdsSql(const QStringList &items) const
{
    const Condition w = where();
    // By the row ids alone: an index of a condition (the register's) would walk the whole register.
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + fromSql(false, true) + QStringLiteral(" WHERE ")
           + (w.isEmpty() ? QString() : u'(' + w.sql + QStringLiteral(") AND ")) + from
           + QStringLiteral(".rowid IN (SELECT value FROM json_each(?))");
}

QString ListQuery::pageSql(bool hasAfter, const QVariantList &after, int limit, db::Params &params) const
{
    Read read;
    read.hasAfter = hasAfter;
    read.after = after;
    read.limit = limit;
    return readSql(allItems(), read, params);
}

// The condition for the rows that come after a given one in the order, or before it when read
// backwards. `after` needs one value per order term; with another number the condition is empty
// and restricts nothing.
Condition ListQuery::seekCondition(const QVariantList &after, bool backwards) const
{
    const QList<OrderTerm> terms = orderTerms();
    Condition seek;
    if (after.size() != terms.size())
        return seek;
    // The direction each term is read in.
    const auto descending = [&](qsizetype i) { return terms.at(i).descending != backwards; };
    // The row comparison has one operator for all terms and is not true where a Null decides, so
    // it needs one direction throughout, terms that are never Null and no Null in `after`.
    bool sameDirection = true, noNulls = true;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        sameDirection = sameDirection && descending(i) == descending(0);
        noNulls = noNulls && terms.at(i).notNull && !after.at(i).isNull();
    }
    if (sameDirection && noNulls) {
        // One row comparison: the index on the order's columns seeks straight to the row.
        QStringList exprs, marks;
        for (const OrderTerm &t : terms)
            exprs << t.expression, marks << QStringLiteral("?");
        seek.sql = u'(' + exprs.join(QStringLiteral(", ")) + (descending(0) ? QStringLiteral(") < (") : QStringLiteral(") > (")) +
                   marks.join(QStringLiteral(", ")) + u')';
        seek.values = after;
        return seek;
    }
    // Null sorts first: after a Null comes any value ascending, nothing descending.
    QStringList alternatives;
    // Alternative i keeps the terms before i equal and lets term i go past its value. For a DESC,
    // b ascending, neither ever Null, after (5, 7): "(a < ?) OR (a = ? AND b > ?)" with the values
    // 5, 5, 7.
    for (qsizetype i = 0; i < terms.size(); ++i) {
        QStringList parts;
        db::Params values;
        for (qsizetype j = 0; j < i; ++j) {
            if (after.at(j).isNull()) {
                parts << terms.at(j).expression + QStringLiteral(" IS NULL");
            } else {
                parts << terms.at(j).expression + QStringLiteral(" = ?");
                values << after.at(j);
            }
        }
        const OrderTerm &t = terms.at(i);
        const QVariant &v = after.at(i);
        // Leaves out this whole alternative. Its equality values sit in the local `values` and go
        // with it, so marks and values still match.
        if (descending(i) && v.isNull())
            continue;
        if (!descending(i) && v.isNull()) {
            parts << t.expression + QStringLiteral(" IS NOT NULL");
        } else if (descending(i)) {
            // Read descending, the Nulls come after every value, so a term that may be Null must
            // let them in; "<" alone would lose those rows.
            parts << (t.notNull ? QString(t.expression + QStringLiteral(" < ?"))
                                : QString(u'(' + t.expression + QStringLiteral(" < ? OR ") + t.expression + QStringLiteral(" IS NULL)")));
            values << v;
        } else {
            parts << t.expression + QStringLiteral(" > ?");
            values << v;
        }
        alternatives << u'(' + parts.join(QStringLiteral(" AND ")) + u')';
        seek.values += values;
    }
    // No alternative means that no row follows, as after a Null in a single descending term. An
    // empty text would instead count as no condition and return the list from its start.
    seek.sql = alternatives.isEmpty() ? QStringLiteral("0") : alternatives.join(QStringLiteral(" OR "));
    return seek;
}

QString ListQuery::readSql(const QStringList &items, const Read &read, db::Params &params) const
{
    QStringList orderBy;
    // Reading backwards flips every term, so the rows nearest to the given one come first, in the
    // reverse of the list's order.
    for (const OrderTerm &t : orderTerms())
        orderBy << t.expression + (t.descending != read.backwards ? QStringLiteral(" DESC") : QString());
    QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + fromSql(read.firstTableAlone, read.byRowId);
    QList<Condition> all = conditions;
    if (read.hasAfter)
        all << seekCondition(read.after, read.backwards);
    const Condition w = allOf(all);
    if (!w.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + w.sql;
        params += w.values;
    }
    sql += QStringLiteral(" ORDER BY ") + orderBy.join(QStringLiteral(", "));
    // SQLite takes OFFSET only after a LIMIT. An offset without a limit therefore binds the
    // negative limit, which SQLite reads as no limit.
    if (read.limit >= 0 || read.offset > 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << read.limit;
    }
    if (read.offset > 0) {
        sql += QStringLiteral(" OFFSET ?");
        params << read.offset;
    }
    return sql;
}

// Tells whether the first table alone settles which rows the list has and in what order. A term
// must be a plain column of it: with t as the first table "t.name" passes, "lower(t.name)" does
// not.
bool ListQuery::placedByFirstTable() const
{
    if (!joinsKeepRows || namesJoinedTable(where()))
        return false;
    // Each term a column of the first table.
    static const QRegularExpression column(QStringLiteral("^\\w+\\.\\w+$"));
    const QString prefix = from + u'.';
    const QList<OrderTerm> terms = orderTerms();
    return std::all_of(terms.cbegin(), terms.cend(), [&](const OrderTerm &t) {
        return t.expression.startsWith(prefix, Qt::CaseInsensitive) && column.match(t.expression).hasMatch();
    });
}

QString ListQuery::sumSql(db::Params &params) const
{
    QStringList items;
    for (const ListColumn &c : columns)
        items << (c.sum.isEmpty() ? QStringLiteral("NULL") : c.sum);
    const QString where = whereSql(params);
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + fromSql(joinsNamed(items.join(u' ') + where))
           + where;
}

bool ListQuery::namesJoinedTable(const Condition &condition) const
{
    return std::any_of(joins.cbegin(), joins.cend(), [&](const QString &j) { return namesJoinedTable(condition, j); });
}

// Looks for the table's own name and a dot; an alias in the join is not considered. A join whose
// table cannot be read counts as named. The search is for plain text, so "order." is also found in
// "preorder.".
bool ListQuery::namesJoinedTable(const Condition &condition, const QString &join)
{
    static const QRegularExpression joined(QStringLiteral("\\bJOIN\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    const QString table = joined.match(join).captured(1);
    return table.isEmpty() || condition.sql.contains(table + u'.', Qt::CaseInsensitive);
}

// Adds no values: the caller appends those of `condition`. With `firstTableAlone` the condition
// must name no joined table, as the statement would then refer to a table it does not have.
QString ListQuery::countFromSql(const Condition &condition, bool firstTableAlone, bool byRowId) const
{
    const QString filter = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.sql;
    return fromSql(firstTableAlone ? QStringList() : joinsNamed(condition.sql), byRowId) + filter;
}

bool ListQuery::firstTableBounds(const Condition &condition) const
{
    return (joinsKeepRows || joinsOnlyDrop) && !namesJoinedTable(condition);
}

// Counts in the first table without its joins, which may give more than the list has when joins
// drop rows. An empty text, with `params` untouched, means that no such count can be made.
QString ListQuery::estimateSql(db::Params &params) const
{
    const Condition w = where();
    if (!firstTableBounds(w))
        return {};
    params += w.values;
    return QStringLiteral("SELECT count(*)") + countFromSql(w, true);
}

// The inner LIMIT stops the reading early: with a limit of 1000 the result is at most 1000, and
// 1000 means that many or more. Its mark is the last, so its value is added last.
QString ListQuery::estimateUpToSql(qint64 limit, db::Params &params) const
{
    const Condition w = where();
    if (!firstTableBounds(w))
        return {};
    params += w.values;
    params << limit;
    return QStringLiteral("SELECT count(*) FROM (SELECT 1") + countFromSql(w, true) + QStringLiteral(" LIMIT ?)");
}

QString ListQuery::joinedRowsSql(QList<qsizetype> &counted) const
{
    // Only the joins those conditions name: without the other joins and conditions the rows are
    // more, never fewer.
    counted.clear();
    QList<Condition> named;
    const QString firstTable = from + u'.';
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        const Condition &c = conditions.at(i);
        // Takes the conditions that rest on joined tables alone. `counted` receives their
        // positions, by which the caller can find the values to bind, in that order and before the
        // limit.
        if (!c.isEmpty() && !c.sql.contains(firstTable, Qt::CaseInsensitive) && namesJoinedTable(c)) {
            counted << i;
            named << c;
        }
    }
    if (named.isEmpty())
        return {};
    const Condition w = allOf(named);
    QString sql = QStringLiteral("SELECT ") + from + QStringLiteral(".rowid FROM ") + from;
    for (const QString &j : joins) {
        if (namesJoinedTable(w, j))
            sql += u' ' + j;
    }
    return sql + QStringLiteral(" WHERE ") + w.sql + QStringLiteral(" LIMIT ?");
}

QString ListQuery::tableCountSql() const { return QStringLiteral("SELECT count(*) FROM ") + from; }

QString ListQuery::tableEndsSql() const
{
    // Two subqueries, because SQLite goes straight to an end of the table for a lone min or max
    // but not for both in one SELECT. An empty table gives two Nulls.
    return QStringLiteral("SELECT (SELECT max(rowid) FROM %1), (SELECT min(rowid) FROM %1)").arg(from);
}

QString ListQuery::countSql(db::Params &params) const
{
    const Condition w = where();
    params += w.values;
    // An exact count may leave out the joins only when they keep all rows; joins that may drop
    // rows would make the first table's count too high.
    return QStringLiteral("SELECT count(*)") + countFromSql(w, joinsKeepRows && !namesJoinedTable(w));
}

QString ListQuery::countSql(const Condition &extra, db::Params &params) const
{
    QList<Condition> all = conditions;
    all << extra;
    const Condition w = allOf(all);
    params += w.values;
    return QStringLiteral("SELECT count(*)") + countFromSql(w, joinsKeepRows && !namesJoinedTable(w));
}

QString ListQuery::countAddedSql(const Condition &extra, qint64 rowId, db::Params &params) const
{
    QList<Condition> all = conditions;
    // Rows above `rowId`, which is itself not counted. Read by row id, the count goes over that
    // end of the table alone instead of following an index of another condition.
    all << extra << Condition{from + QStringLiteral(".rowid > ?"), {rowId}};
    const Condition w = allOf(all);
    params += w.values;
    return QStringLiteral("SELECT count(*)") + countFromSql(w, joinsKeepRows && !namesJoinedTable(w), true);
}

QString ListQuery::countSpanSql(const Condition &extra, bool firstTableAlone, db::Params &params) const
{
    QList<Condition> all = conditions;
    // The lower bound is outside the span and the upper one inside, so neighbouring spans such as
    // 0 to 1000 and 1000 to 2000 count no row twice. The two bounds are the last values; left at 0
    // and 0 they match nothing.
    all << extra << Condition{QStringLiteral("%1.rowid > ? AND %1.rowid <= ?").arg(from), {0, 0}};
    const Condition w = allOf(all);
    params += w.values;
    return QStringLiteral("SELECT count(*)")
           + countFromSql(w, firstTableAlone || (joinsKeepRows && !namesJoinedTable(w)), true);
}

// Gives the condition and joins that countSpanSql() would use, without the span and the SQL. The
// choice of joins must stay the same in both. Where the rows are not the first table's there is no
// result, and `joinsRead` is left as it was.
std::optional<Condition> ListQuery::countCondition(const Condition &extra, bool firstTableAlone, QStringList &joinsRead) const
{
    if (!rowsAreFirstTableRows())
        return std::nullopt;
    QList<Condition> all = conditions;
    all << extra;
    const Condition w = allOf(all);
    const bool alone = firstTableAlone || (joinsKeepRows && !namesJoinedTable(w));
    joinsRead = alone ? QStringList() : joinsNamed(w.sql);
    return w;
}

// Gives the order that follows from choosing a column. `column` counts from 0, the order text from
// 1. Unless the selection is exactly this one column, the order stays as it is.
QString GridSort(const QString &order, int column, int selectionStart, int selectionEnd, bool ctrl, int defaultColumn,
                 const QString &defaultOrder)
{
    if (selectionStart != column || selectionEnd != column)
        return order;
    const QString n = QString::number(column + 1);
    const QString &d = defaultOrder;
    const QString a = ascendingForm(defaultOrder);
    const QStringList entries = orderEntries(order, defaultOrder);
    const auto hasEntry = [&](const QString &entry) { return entries.contains(entry); };
    const auto replaceEntry = [&](const QString &from, const QString &to) {
        QStringList out;
        // Entries standing for the default order are written out again as their text, since the
        // markers must not end up in an order.
        for (const QString &e : entries)
            out << (e == from ? to : e == u"\x01" "D" ? d.trimmed() : e == u"\x01" "A" ? a.trimmed() : e);
        return out.join(QStringLiteral(", "));
    };
    if (!ctrl) {
        if (column != defaultColumn) {
            const bool columnSorted = hasEntry(n) || hasEntry(n + QStringLiteral(" ASC")) || hasEntry(n + QStringLiteral(" DESC"));
            // Without ctrl the column becomes the whole order and alternates: "3 ASC" gives "3
            // DESC", then "3 ASC" again. A DESC anywhere in the old order leads to ASC, so "3 ASC,
            // 4 DESC" gives "3 ASC".
            return n + (columnSorted && !order.contains(kDesc) ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
        return order.contains(kDesc) ? a : d;
    }
    if (column != defaultColumn) {
        // With ctrl the other entries keep their places: "1 ASC, 3 ASC" becomes "1 ASC, 3 DESC"
        // for the third column, and a column not yet in the order is added at its end.
        if (hasEntry(n + QStringLiteral(" DESC")))
            return replaceEntry(n + QStringLiteral(" DESC"), n + QStringLiteral(" ASC"));
        if (hasEntry(n + QStringLiteral(" ASC")))
            return replaceEntry(n + QStringLiteral(" ASC"), n + QStringLiteral(" DESC"));
        return order + QStringLiteral(", ") + n + QStringLiteral(" ASC");
    }
    // The test for empty matters: every text contains the empty string, and replacing it would
    // insert the other form between all characters.
    if (!d.isEmpty() && order.contains(d))
        return QString(order).replace(d, a);
    if (!a.isEmpty() && order.contains(a))
        return QString(order).replace(a, d);
    return order + QStringLiteral(", ") + d;
}

}  // namespace kv::grid
