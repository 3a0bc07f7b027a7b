#pragma once

// Saved filters of the list windows: how a filter is kept in the settings store, what the
// filter editor offers for a column, how a typed value is stored, and how a stored filter turns
// into a condition of the list's query. A stored condition is only ever read as data: its field
// must be one of the list's own columns, its operator one of ours, its value read by the
// column's type and bound; nothing of it is spliced into SQL.

#include "platform/grid/list_query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace kv::db {
class Catalog;
}
namespace kv::settings {
class Registry;
}

namespace kv::lists {

// What a column holds, as far as a filter cares.
enum class FieldKind { Boolean, Date, Text, Number };

// A column of a list window as the filters see it.
struct FilterColumn {
    QString caption;
    // The field expression stored with a condition: item i of the list's SELECT list, lower case.
    QString field;
    // The column's own SQL, used in the condition.
    QString expression;
    FieldKind kind = FieldKind::Text;
    // A number held in ten-thousandths (an amount).
    bool money = false;
};

// The items of the SELECT list of a record source text, in lower case; an item holding "[" is cut
// before its " as" (its alias). Parsing ends at an item whose brackets do not balance.
QStringList RozbierzZapytanie(const QString &recordSource);
// "SELECT <column expressions> FROM <first table>": the record source text of a list query.
QString recordSourceText(const grid::ListQuery &query);
// The list's columns with their field expressions and kinds; the kind comes from the catalog for
// a "table.column" expression, else from the column's display format.
QList<FilterColumn> filterColumns(const grid::ListQuery &query, const db::Catalog *catalog);

struct FilterOperator {
    QString display;
    QString code;
};
// The operators offered for a column of that kind, in their order.
QList<FilterOperator> operatorsFor(FieldKind kind);
// The display text of an operator code: "Is Null" is "pusta", "LIKE" "podobna do", ...
QString OpisOperatora(const QString &code);
// The display text of a stored value: "True" "Tak", a date value the date alone, a LIKE text
// without its "*"s; any other value as stored.
QString OpisWartosci(const QString &stored);
// Whether the operator takes no typed value ("pusta", "niepusta" and the "dzisiaj" ones).
bool operatorTakesNoValue(const QString &display);

// The stored form of a value typed for an operator code.
QString encodeText(const QString &operatorCode, const QString &typed);
QString encodeDate(const QString &operatorCode, const QDate &date);
// "12,5" is stored "12.5"; an empty number "0".
QString encodeNumber(const QString &shown);
// What the value controls show of a stored value.
QString decodeText(const QString &stored);
QDate decodeDate(const QString &stored);
// A stored number as an amount in ten-thousandths; nothing when it is no number.
std::optional<qint64> decodeNumber(const QString &stored);

// One condition of a filter, with its six stored values.
struct FiltrWarunek {
    QString column;
    QString comparison;
    QString descriptiveOperator;
    QString value;
    QString field;
    QString logicalOperator = QStringLiteral("And");

    // A condition appended in the editor and never stored holds no column.
    bool isBlank() const { return column.isEmpty() && field.isEmpty(); }
    bool operator==(const FiltrWarunek &) const = default;
};

// The text of a condition in the editor's list: "1.\ti Kolumna[Wartość] > 100.5".
QString conditionEntryText(int position, const FiltrWarunek &condition);

// A name a filter may be kept under: 1 to 50 characters, no "\" (which would nest keys).
bool validFilterName(const QString &name);

// The saved filters in the settings store: under `filtersKey`, one key per section, one per
// filter, one per condition numbered from "1".
class FilterStore {
public:
    FilterStore(settings::Registry &registry, QString filtersKey);

    // The filter names of a section in the store's order.
    QStringList names(const QString &section) const;
    bool exists(const QString &section, const QString &name) const;
    // The conditions of a filter in the numeric order of their keys (1, 2, ... 10); a value
    // missing from a key reads as empty.
    QList<FiltrWarunek> read(const QString &section, const QString &name) const;
    // Writes the filter whole under the name in one change, replacing what the name held: a
    // failed write leaves the stored filter as it was. Blank conditions are not written.
    bool write(const QString &section, const QString &name, const QList<FiltrWarunek> &conditions);
    bool remove(const QString &section, const QString &name);

private:
    QString sectionKey(const QString &section) const;

    settings::Registry &m_registry;
    QString m_filtersKey;
};

// A stored condition that cannot be applied: its field is none of the list's columns, its
// operator or its value does not fit the column, or its logical operator is unknown.
class FilterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A filter as the list applies it.
struct AppliedFilter {
    grid::Condition condition;
    QString description;
};

// The condition and description of a stored filter over the list's columns. Conditions on an
// aggregate ("sum(" in the field) are left out: a list has no group condition. Nothing when no
// condition is left; FilterError when one cannot be applied. "And" binds before "Or"; the first
// condition's logical operator is not used. `today` is the date of the "dzisiaj" operators.
std::optional<AppliedFilter> buildFilter(const QList<FiltrWarunek> &conditions, const QList<FilterColumn> &columns,
                                         const QDate &today);

}  // namespace kv::lists
