#include "shell/gridselection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace kv::shell {

SqlCondition GridSelectedList(const QStringList &selectedKeys, const QString &column)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    SqlCondition condition;
    if (selectedKeys.isEmpty() || !identifier.match(column).hasMatch())
        return condition;
    // One bound JSON array rather than one placeholder per row: a selection of any size fits in
    // a statement, which takes at most some tens of thousands of bound values.
    QSet<QString> seen;
    QJsonArray keys;
    for (const QString &key : selectedKeys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        keys.append(key);
    }
    condition.sql = column + QStringLiteral(" IN (SELECT value FROM json_each(?))");
    condition.values = {QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact))};
    return condition;
}

}  // namespace kv::shell
