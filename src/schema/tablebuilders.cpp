/*
 * Builds index and foreign key definitions from the table and column names passed in, keeping no
 * state.
 */
#include "schema/tablebuilders.h"

namespace kv::schema {

QList<db::IndexDef> documentIndexes(const QString &table, const QString &registerColumn, const QString &numberColumn)
{
    // Orders by numeric value: descending, "10" comes before "9", which text order would reverse.
    const QString number = QStringLiteral("val(%1) DESC").arg(numberColumn);
    return {
        {table + QStringLiteral("_num"), {registerColumn, QStringLiteral("Rok"), QStringLiteral("Miesiac"), number}, false},
        {table + QStringLiteral("_rok"), {registerColumn, QStringLiteral("Rok"), number}, false},
        {table + QStringLiteral("_data"), {QStringLiteral("Data")}, false},
    };
}

db::ForeignKeyDef registerReference(const QString &registerColumn, const QString &registerTable)
{
    // One name serves both sides, so the register's key column must be named as in the document
    // table.
    return {{registerColumn}, registerTable, {registerColumn}, db::ForeignKeyDef::OnDelete::Restrict};
}

db::IndexDef uniqueRegisterName(const QString &table)
{
    return {table + QStringLiteral("_nazwa"), {QStringLiteral("nazwa")}, true};
}

}  // namespace kv::schema
