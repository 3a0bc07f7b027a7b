/*
 * Turns the filters a user saves for a list into SQL conditions, and keeps them in the registry as
 * numbered entries. The columns that can be filtered come from the list's query: its select list
 * is written out as text and split again, which gives each column the lower-case field text that
 * ties a stored condition to it. The encode functions build the stored form of a value, and the
 * decode and Opis functions turn it back for editing or display. FilterStore reads and writes the
 * conditions, and buildFilter matches them to columns by field, checks them and returns SQL text
 * with bound values, throwing FilterError on a condition it can't translate.
 */
#include "lists/saved_filter.h"

#include "platform/db/table_def.h"
#include "platform/settings/registry.h"
#include "platform/ui/formats.h"

#include <QRegularExpression>

#include <algorithm>

namespace kv::lists {

namespace {

// Used for writing, reading back and checking dates, so changing it makes stored date values
// unreadable.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateValue = QStringLiteral("DateValue(");

// Cuts the alias of an item written with a bracketed name.
QString withoutAlias(QString item)
{
    item = item.trimmed();
    // An item without a square bracket keeps its alias. The search for " as" relies on the caller
    // having lower-cased the text: "d.kwota as [kwota brutto]" becomes "d.kwota".
    if (item.contains(u'[')) {
        const qsizetype as = item.indexOf(QStringLiteral(" as"));
        if (as >= 0)
            item = item.left(as).trimmed();
    }
    return item;
}

// Time counts as text, so it gets the text operators and quoted values. Types not named here,
// Currency among them, fall to Number, and filterColumns marks the money ones separately.
FieldKind kindOfType(db::ColumnType type)
{
    switch (type) {
    case db::ColumnType::YesNo: return FieldKind::Boolean;
    case db::ColumnType::Date:
    case db::ColumnType::DateTime: return FieldKind::Date;
    case db::ColumnType::Text:
    case db::ColumnType::Memo:
    case db::ColumnType::Time: return FieldKind::Text;
    default: return FieldKind::Number;
    }
}

// Matches the codes "> Date()", "= Date()" and "< Date()", which carry their own operand and so
// store no value.
bool isDateToday(const QString &code) { return code.endsWith(QStringLiteral(" Date()")); }

}  // namespace

// Splits the select list, the text before the first FROM, into lower-case items without SELECT.
// The order is kept because filterColumns pairs items with columns by position. Text without FROM
// gives an empty list.
QStringList RozbierzZapytanie(const QString &recordSource)
{
    const QString upper = recordSource.toUpper();
    const qsizetype from = upper.indexOf(QStringLiteral("FROM"));
    if (from < 0)
        return {};
    QString rest = upper.left(from).remove(QStringLiteral("SELECT")).toLower();
    QStringList items;
    while (true) {
        qsizetype comma = rest.indexOf(u',');
        if (comma < 0)
            break;
        QString item = rest.left(comma);
        // A comma inside round brackets belongs to its item, so the item grows to the next comma
        // until the brackets balance. In "round(a.x, 2), b.y" the first cut "round(a.x" has one
        // open bracket and none closed, so it is extended to "round(a.x, 2)".
        while (item.count(u'(') != item.count(u')')) {
            comma = rest.indexOf(u',', comma + 1);
            if (comma < 0)
                return items;  // brackets that never balance: the later items have no field
            item = rest.left(comma);
        }
        items << withoutAlias(item);
        rest = rest.mid(comma + 1);
    }
    if (!rest.trimmed().isEmpty())
        items << withoutAlias(rest);
    return items;
}

QString recordSourceText(const grid::ListQuery &query)
{
    QStringList items;
    for (const grid::ListColumn &c : query.columns)
        items << c.expression;
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + query.from;
}

// A column whose expression is a bare "alias.field" known to the catalog takes its kind from the
// column's type. Otherwise the display format decides, and a format not listed leaves the defaults
// of FilterColumn. Without a catalog the format alone decides.
QList<FilterColumn> filterColumns(const grid::ListQuery &query, const db::Catalog *catalog)
{
    static const QRegularExpression plainField(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    const QStringList fields = RozbierzZapytanie(recordSourceText(query));
    QList<FilterColumn> out;
    for (qsizetype i = 0; i < query.columns.size(); ++i) {
        const grid::ListColumn &c = query.columns.at(i);
        FilterColumn f;
        f.caption = c.caption;
        // The split can yield fewer items than there are columns. A column left without a field
        // can't be matched by buildFilter.
        f.field = i < fields.size() ? fields.at(i) : QString();
        f.expression = c.expression;
        const QRegularExpressionMatch m = plainField.match(c.expression);
        const db::ColumnDef *def = m.hasMatch() && catalog ? catalog->column(m.captured(1), m.captured(2)) : nullptr;
        if (def) {
            f.kind = kindOfType(def->type);
            f.money = def->type == db::ColumnType::Currency;
        } else if (c.format == u"dd.MM.yyyy") {
            f.kind = FieldKind::Date;
        } else if (c.format == u"#,##0.00") {
            f.kind = FieldKind::Number;
            f.money = true;
        } else if (c.format == u"0") {
            f.kind = FieldKind::Number;
        }
        out << f;
    }
    return out;
}

// This list is both what is offered for a kind and what conditionOf accepts for it, so dropping a
// code here makes stored filters that use it fail with FilterError.
QList<FilterOperator> operatorsFor(FieldKind kind)
{
    const auto plain = [](std::initializer_list<const char16_t *> codes) {
        QList<FilterOperator> ops;
        for (const char16_t *c : codes)
            ops << FilterOperator{QString::fromUtf16(c), QString::fromUtf16(c)};
        return ops;
    };
    const QList<FilterOperator> nulls = {{QStringLiteral("pusta"), QStringLiteral("Is Null")},
                                         {QStringLiteral("niepusta"), QStringLiteral("Is Not Null")}};
    switch (kind) {
    case FieldKind::Boolean: return plain({u"="});
    case FieldKind::Date:
        return plain({u"=", u">", u">=", u"<", u"<=", u"<>"}) + nulls +
               QList<FilterOperator>{{QStringLiteral("> dzisiaj"), QStringLiteral("> Date()")},
                                     {QStringLiteral("= dzisiaj"), QStringLiteral("= Date()")},
                                     {QStringLiteral("< dzisiaj"), QStringLiteral("< Date()")}};
    case FieldKind::Text:
        return plain({u"="}) +
               QList<FilterOperator>{{QStringLiteral("podobna do"), QStringLiteral("LIKE")},
                                     {QStringLiteral("niepodobna do"), QStringLiteral("NOT LIKE")}} +
               nulls;
    case FieldKind::Number: break;
    }
    return plain({u"=", u">", u">=", u"<", u"<=", u"<>"}) + nulls;
}

// Searching the Date and Text lists is enough, as between them they hold each display text that
// differs from its code. An unknown code is returned as it is.
QString OpisOperatora(const QString &code)
{
    for (FieldKind kind : {FieldKind::Date, FieldKind::Text}) {
        for (const FilterOperator &op : operatorsFor(kind)) {
            if (op.code == code)
                return op.display;
        }
    }
    return code;
}

QString OpisWartosci(const QString &stored)
{
    if (stored == u"True")
        return QStringLiteral("Tak");
    if (stored == u"False")
        return QStringLiteral("Nie");
    // "DateValue('05.03.2024')" is shown as 05.03.2024.
    if (stored.startsWith(kDateValue))
        return QString(stored).remove(kDateValue).remove(u')').remove(u'\'');
    QString shown = stored;
    // The stars encodeText adds are hidden but the quotes stay: "'*abc*'" is shown as "'abc'".
    if (shown.startsWith(QStringLiteral("'*")))
        shown.remove(1, 1);
    if (shown.endsWith(QStringLiteral("*'")))
        shown.remove(shown.size() - 2, 1);
    return shown;
}

// Expects the display text of an operator, not its code: "pusta" gives true, "Is Null" gives
// false.
bool operatorTakesNoValue(const QString &display)
{
    return display == u"< dzisiaj" || display == u"= dzisiaj" || display == u"> dzisiaj" || display == u"niepusta" ||
           display == u"pusta";
}

// For the two LIKE operators "abc" becomes "'*abc*'", a match anywhere. Text typed with a star at
// its end is kept as typed, so "abc*" becomes "'abc*'". An apostrophe inside the text is not
// doubled, since conditionOf strips just the outer pair and binds the rest.
QString encodeText(const QString &operatorCode, const QString &typed)
{
    if (operatorCode == u"Is Null" || operatorCode == u"Is Not Null")
        return {};
    const QString quoted = u'\'' + typed + u'\'';
    if ((operatorCode == u"LIKE" || operatorCode == u"NOT LIKE") && !quoted.endsWith(QStringLiteral("*'")))
        return QStringLiteral("'*") + typed + QStringLiteral("*'");
    return quoted;
}

// An invalid date is stored as "DateValue('')", which conditionOf later rejects.
QString encodeDate(const QString &operatorCode, const QDate &date)
{
    if (isDateToday(operatorCode) || operatorCode == u"Is Null" || operatorCode == u"Is Not Null")
        return {};
    return QStringLiteral("DateValue('") + date.toString(kDateFormat) + QStringLiteral("')");
}

// An empty entry counts as zero, and a decimal comma is stored as a point: "12,5" becomes "12.5".
QString encodeNumber(const QString &shown)
{
    const QString text = shown.trimmed();
    return text.isEmpty() ? QStringLiteral("0") : QString(text).replace(u',', u'.');
}

QString decodeText(const QString &stored)
{
    QString text = stored;
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        text = text.mid(1, text.size() - 2);
    if (text.startsWith(u'*'))
        text.remove(0, 1);
    if (text.endsWith(u'*'))
        text.chop(1);
    return text;
}

QDate decodeDate(const QString &stored)
{
    const QString text = QString(stored).remove(QStringLiteral("DateValue('")).remove(u')').remove(u'\'');
    return QDate::fromString(text, kDateFormat);
}

// The result is in ten-thousandths, so 12.5 gives 125000; conditionOf scales it back for columns
// that are not money.
std::optional<qint64> decodeNumber(const QString &stored) { return ui::parseMoney(QString(stored).remove(u'\'')); }

// Position 2 with Or, column Kwota, operator > and value 100 gives "2.", a tab, then "lub
// Kolumna[Kwota] > 100".
QString conditionEntryText(int position, const FiltrWarunek &condition)
{
    const QString head = QString::number(position) + QStringLiteral(".\t");
    if (condition.isBlank())
        return head + QStringLiteral("Nowy warunek...");
    return head + (condition.logicalOperator == u"Or" ? QStringLiteral("lub ") : QStringLiteral("i ")) +
           QStringLiteral("Kolumna[") + condition.column + QStringLiteral("] ") + OpisOperatora(condition.comparison) +
           u' ' + OpisWartosci(condition.value);
}

// The name becomes one segment of a registry key path. A backslash would address a deeper key, and
// an empty name would leave the path ending at the section.
bool validFilterName(const QString &name) { return !name.isEmpty() && name.size() <= 50 && !name.contains(u'\\'); }

// ---- the store ----

namespace {

// These names are the stored format. Under a changed name, values already saved would be read as
// empty strings.
const QString kColumnKey = QStringLiteral("Kolumna");
const QString kComparisonKey = QStringLiteral("Operator porownania");
const QString kDescriptiveOperatorKey = QStringLiteral("Operator opisowy");
const QString kValueKey = QStringLiteral("Wartosc");
const QString kFieldKey = QStringLiteral("Pole");
const QString kLogicalOperatorKey = QStringLiteral("Operator logiczny");

}  // namespace

FilterStore::FilterStore(settings::Registry &registry, QString filtersKey) : m_registry(registry), m_filtersKey(std::move(filtersKey)) {}

// A filter lies under the filters key, then the section, then its name, with one numbered subkey
// for each condition.
QString FilterStore::sectionKey(const QString &section) const { return m_filtersKey + u'\\' + section; }

QStringList FilterStore::names(const QString &section) const { return m_registry.subkeys(sectionKey(section)); }

bool FilterStore::exists(const QString &section, const QString &name) const
{
    return validFilterName(name) && m_registry.keyExists(sectionKey(section) + u'\\' + name);
}

// An invalid name gives an empty list, the same as a filter without conditions. Subkeys whose
// names are not numbers are passed over, and a missing value reads as an empty string.
QList<FiltrWarunek> FilterStore::read(const QString &section, const QString &name) const
{
    if (!validFilterName(name))
        return {};
    const QString key = sectionKey(section) + u'\\' + name;
    QList<std::pair<int, QString>> numbered;
    for (const QString &sub : m_registry.subkeys(key)) {
        bool ok = false;
        const int n = sub.toInt(&ok);
        if (ok)
            numbered.append({n, sub});
    }
    // Sorted as numbers, because as text "10" would come before "2". The order matters: each
    // condition's logical operator joins it to the one before.
    std::sort(numbered.begin(), numbered.end());
    QList<FiltrWarunek> out;
    for (const auto &[n, sub] : numbered) {
        const QString k = key + u'\\' + sub;
        FiltrWarunek c;
        c.column = m_registry.value(k, kColumnKey, QString());
        c.comparison = m_registry.value(k, kComparisonKey, QString());
        c.descriptiveOperator = m_registry.value(k, kDescriptiveOperatorKey, QString());
        c.value = m_registry.value(k, kValueKey, QString());
        c.field = m_registry.value(k, kFieldKey, QString());
        c.logicalOperator = m_registry.value(k, kLogicalOperatorKey, QString());
        out << c;
    }
    return out;
}

bool FilterStore::write(const QString &section, const QString &name, const QList<FiltrWarunek> &conditions)
{
    if (!validFilterName(name))
        return false;
    QList<settings::Registry::Subkey> keys;
    for (const FiltrWarunek &c : conditions) {
        if (c.isBlank())
            continue;
        // Numbered by what has been kept so far, so blank conditions leave no gaps: of three with
        // the second blank, the others become 1 and 2. The descriptive operator is worked out
        // again from the code, not taken from the condition.
        keys << settings::Registry::Subkey{QString::number(keys.size() + 1),
                                           {{kColumnKey, c.column},
                                            {kComparisonKey, c.comparison},
                                            {kDescriptiveOperatorKey, OpisOperatora(c.comparison)},
                                            {kValueKey, c.value},
                                            {kFieldKey, c.field},
                                            {kLogicalOperatorKey, c.logicalOperator}}};
    }
    return m_registry.replaceKey(sectionKey(section) + u'\\' + name, keys);
}

bool FilterStore::remove(const QString &section, const QString &name)
{
    return validFilterName(name) && m_registry.deleteKey(sectionKey(section) + u'\\' + name);
}

// ---- translation ----

namespace {

// The condition of one stored condition on its column.
grid::Condition conditionOf(const FiltrWarunek &w, const FilterColumn &column, const QDate &today)
{
    const QString &op = w.comparison;
    const QList<FilterOperator> offered = operatorsFor(column.kind);
    // The operator is put into the SQL text itself, unlike typed values, which are bound. It must
    // therefore be one of the codes listed for this column's kind.
    const bool known = std::any_of(offered.cbegin(), offered.cend(), [&op](const FilterOperator &o) { return o.code == op; });
    if (!known)
        throw FilterError("operator");
    const QString &e = column.expression;
    if (op == u"Is Null")
        return {e + QStringLiteral(" IS NULL"), {}};
    if (op == u"Is Not Null")
        return {e + QStringLiteral(" IS NOT NULL"), {}};
    // The part before the blank is the SQL operator: "> Date()" gives "> ?". The caller's date is
    // bound when the filter is built, so a filter kept past midnight still compares with the
    // earlier day.
    if (isDateToday(op))
        return {e + u' ' + op.left(op.indexOf(u' ')) + QStringLiteral(" ?"), {today.toString(Qt::ISODate)}};
    const QString &v = w.value;
    switch (column.kind) {
    case FieldKind::Boolean:
        // Any non-zero value counts as yes. A NULL matches neither True nor False.
        if (v == u"True")
            return {e + QStringLiteral(" <> 0"), {}};
        if (v == u"False")
            return {e + QStringLiteral(" = 0"), {}};
        throw FilterError("value");
    case FieldKind::Date: {
        static const QRegularExpression dateValue(QStringLiteral("^DateValue\\('(\\d\\d\\.\\d\\d\\.\\d\\d\\d\\d)'\\)$"));
        const QRegularExpressionMatch m = dateValue.match(v);
        const QDate date = m.hasMatch() ? QDate::fromString(m.captured(1), kDateFormat) : QDate();
        // The pattern checks just the shape, so 31.02.2024 gets through it and is caught here as
        // no real date. A valid date is bound in ISO form: 05.03.2024 as 2024-03-05.
        if (!date.isValid())
            throw FilterError("value");
        return {e + u' ' + op + QStringLiteral(" ?"), {date.toString(Qt::ISODate)}};
    }
    case FieldKind::Text: {
        // The length check matters for a lone quote, which both starts and ends with one.
        if (v.size() < 2 || !v.startsWith(u'\'') || !v.endsWith(u'\''))
            throw FilterError("value");
        const QString text = v.mid(1, v.size() - 2);
        if (op == u"LIKE")
            return grid::likeCondition(e, text);
        // Rows where the column is NULL don't match, as NOT LIKE on NULL is not true in SQL.
        if (op == u"NOT LIKE")
            return {e + QStringLiteral(" NOT LIKE ? ESCAPE '\\'"), {grid::likePattern(text)}};
        return {e + QStringLiteral(" = ?"), {text}};
    }
    case FieldKind::Number: break;
    }
    const std::optional<qint64> number = decodeNumber(v);
    if (!number)
        throw FilterError("value");
    QVariant bound;
    // Money is compared in ten-thousandths, so 12.5 is bound as 125000. For other numbers 120000
    // is bound as the integer 12 and 125000 as the double 12.5.
    if (column.money)
        bound = *number;
    else if (*number % 10000 == 0)
        bound = *number / 10000;
    else
        bound = double(*number) / 10000.0;
    return {e + u' ' + op + QStringLiteral(" ?"), {bound}};
}

}  // namespace

// Returns nothing when no condition applies, either because the list is empty or because all were
// skipped. One bad condition throws and gives up the whole filter, so a part of it is never
// applied.
std::optional<AppliedFilter> buildFilter(const QList<FiltrWarunek> &conditions, const QList<FilterColumn> &columns,
                                         const QDate &today)
{
    AppliedFilter out;
    bool first = true;
    for (const FiltrWarunek &w : conditions) {
        // Conditions on sums are left out without an error. If the first is skipped, the next one
        // takes its place and its logical operator is ignored.
        if (w.field.contains(QStringLiteral("sum(")))
            continue;
        // Compared exactly, and column fields are lower case, so a stored field must be lower case
        // too. The caption plays no part in the match.
        const auto column = std::find_if(columns.cbegin(), columns.cend(),
                                         [&w](const FilterColumn &c) { return !c.field.isEmpty() && c.field == w.field; });
        if (column == columns.cend())
            throw FilterError("field");
        const grid::Condition c = conditionOf(w, *column, today);
        if (!first) {
            if (w.logicalOperator.compare(QStringLiteral("And"), Qt::CaseInsensitive) == 0)
                out.condition.sql += QStringLiteral(" AND ");
            else if (w.logicalOperator.compare(QStringLiteral("Or"), Qt::CaseInsensitive) == 0)
                out.condition.sql += QStringLiteral(" OR ");
            else
                throw FilterError("logical operator");
        }
        first = false;
        out.condition.sql += c.sql;
        // Appended in step with the SQL, so the values stay in the order of their question marks.
        out.condition.values += c.values;
        out.description += w.column + u' ' + w.descriptiveOperator + u' ' + w.value + QStringLiteral("; ");
    }
    if (first)
        return std::nullopt;
    // The outer brackets let the filter be joined to other conditions without its OR reaching
    // them. Inside there are none, so AND binds first: A OR B AND C means A OR (B AND C).
    out.condition.sql = u'(' + out.condition.sql + u')';
    // The description is built from raw stored values, so "= True" is turned into "= Tak" here.
    out.description.replace(QStringLiteral(" True"), QStringLiteral(" Tak")).replace(QStringLiteral(" False"), QStringLiteral(" Nie"));
    return out;
}

}  // namespace kv::lists
