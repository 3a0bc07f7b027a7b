#include "shell/gridselection.h"

#include <QRegularExpression>
#include <QSet>

namespace kv::shell {

SqlCondition GridSelectedList(const QStringList &selectedKeys, const QString &column)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
    SqlCondition condition;
    if (selectedKeys.isEmpty() || !identifier.match(column).hasMatch())
        return condition;
    QSet<QString> seen;
    QStringList marks;
    for (const QString &key : selectedKeys) {
        if (seen.contains(key))
            continue;
        seen.insert(key);
        marks.append(QStringLiteral("?"));
        condition.values.append(key);
    }
    condition.sql = column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    return condition;
}

}  // namespace kv::shell
