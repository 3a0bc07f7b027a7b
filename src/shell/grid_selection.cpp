#include "shell/grid_selection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace kv::shell {

SqlCondition GridSelectedList(const QStringList &selectedKeys, const QString &column)
{
    // Anchored at the very end: "$" alone would also let a name through with a final line break.
    static const QRegularExpression identifier(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?")));
    SqlCondition condition;
    if (selectedKeys.isEmpty() || !identifier.match(column).hasMatch())
        return condition;
    // One bound JSON array rather than one placeholder per row: a selection of any size fits in
    // a statement, which takes at most some tens of thousands of bound values.
    QSet<QString> seen;
    QJsonArray keys;
    for (const QString &key : selectedKeys) {
        // The engine reads a JSON text only up to a NUL character, so such a key would select
        // another row; no row of the program has one, so it selects none.
        if (seen.contains(key) || key.contains(QChar(0)))
            continue;
        seen.insert(key);
        keys.append(key);
    }
    condition.sql = column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    condition.values = {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))};
    return condition;
}

}  // namespace kv::shell
