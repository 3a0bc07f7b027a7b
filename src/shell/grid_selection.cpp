#include "shell/grid_selection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace kv::shell {

namespace {

// A name of the program's own: letters, digits and "_", optionally with a table prefix.
bool plainColumn(const QString &column)
{
    // Anchored at the very end: "$" alone would also let a name through with a final line break.
    static const QRegularExpression identifier(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?")));
    return identifier.match(column).hasMatch();
}

// One bound JSON array rather than one placeholder per row: a selection of any size fits in a
// statement, which takes at most some tens of thousands of bound values. The engine reads a JSON
// text only up to a NUL character, so such a key would select another row; no row of the program
// has one, so it selects none.
QString jsonArray(const QStringList &values)
{
    QSet<QString> seen;
    QJsonArray array;
    for (const QString &value : values) {
        if (seen.contains(value) || value.contains(QChar(0)))
            continue;
        seen.insert(value);
        array.append(value);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

}  // namespace

SqlCondition GridSelectedList(const QStringList &selectedKeys, const QString &column)
{
    SqlCondition condition;
    if (selectedKeys.isEmpty() || !plainColumn(column))
        return condition;
    condition.sql = column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    condition.values = {jsonArray(selectedKeys)};
    return condition;
}

SqlCondition GridSelectedShown(const QList<MarkedRow> &rows, const QString &column, const QString &identityColumn)
{
    SqlCondition condition;
    if (rows.isEmpty() || !plainColumn(column) || !plainColumn(identityColumn))
        return condition;
    QStringList numbers, identities, unknown;
    for (const MarkedRow &row : rows) {
        numbers << row.text;
        if (row.identity)
            identities << QString::number(*row.identity);
        else
            unknown << row.text;
    }
    // The identities go as texts: a JSON number is read as a double, which holds no 64-bit value.
    condition.sql = column + QStringLiteral(" IN (SELECT value FROM json_each(?)) AND (CAST(") + identityColumn
                    + QStringLiteral(" AS TEXT) IN (SELECT value FROM json_each(?)) OR ") + column
                    + QStringLiteral(" IN (SELECT value FROM json_each(?)))");
    condition.values = {jsonArray(numbers), jsonArray(identities), jsonArray(unknown)};
    return condition;
}

}  // namespace kv::shell
