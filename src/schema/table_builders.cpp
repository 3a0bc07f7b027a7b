#include "schema/table_builders.h"

namespace kv::schema {

db::ColumnDef rowIdentity() { return db::col::identity(QString::fromUtf16(kRowIdentity)); }

db::ColumnDef rowVersion() { return db::col::version(QString::fromUtf16(kRowVersion)); }

db::IndexDef identityIndex(const QString &table)
{
    // Not unique: the identities are drawn at random, and a repeat must not refuse a save.
    return {table + QStringLiteral("_ident"), {QString::fromUtf16(kRowIdentity)}, false};
}

db::ColumnDef numberValue() { return db::col::generatedInteger(QString::fromUtf16(kNumberValue), QStringLiteral("val(Numer)")); }

QList<db::IndexDef> documentIndexes(const QString &table, const QString &registerColumn)
{
    const QString number = QString::fromUtf16(kNumberValue) + QStringLiteral(" DESC");
    return {
        {table + QStringLiteral("_lista"),
         {registerColumn, QStringLiteral("Rok DESC"), QStringLiteral("Miesiac DESC"), number, QStringLiteral("Numer DESC")},
         false},
        {table + QStringLiteral("_rokval"), {registerColumn, QStringLiteral("Rok"), number}, false},
        // The highest number of a whole register: the next number when the template leaves out the year.
        {table + QStringLiteral("_val"), {registerColumn, number}, false},
        {table + QStringLiteral("_data"), {QStringLiteral("Data")}, false},
        // The closed documents alone, a small part of a register: whether a register's month is
        // closed (asked by every save) is answered without reading the month's rows.
        {table + QStringLiteral("_zamk"), {registerColumn, QStringLiteral("Rok"), QStringLiteral("Miesiac")}, false,
         QStringLiteral("wskzam <> 0")},
    };
}

db::IndexDef numberOrderIndex(const QString &table, const QString &registerColumn)
{
    return {table + QStringLiteral("_numer"), {registerColumn, QString::fromUtf16(kNumberValue), QStringLiteral("Numer")}, false};
}

QList<db::IndexDef> dateOrderIndexes(const QString &table, const QString &registerColumn)
{
    const QString value = QString::fromUtf16(kNumberValue);
    return {
        {table + QStringLiteral("_datanum"), {registerColumn, QStringLiteral("Data"), value, QStringLiteral("Numer")}, false},
        {table + QStringLiteral("_miesdata"),
         {registerColumn, QStringLiteral("Rok"), QStringLiteral("Miesiac"), QStringLiteral("Data"), value, QStringLiteral("Numer")},
         false},
    };
}

db::ForeignKeyDef registerReference(const QString &registerColumn, const QString &registerTable)
{
    return {{registerColumn}, registerTable, {registerColumn}, db::ForeignKeyDef::OnDelete::Restrict};
}

db::IndexDef uniqueRegisterName(const QString &table)
{
    return {table + QStringLiteral("_nazwa"), {QStringLiteral("nazwa")}, true};
}

}  // namespace kv::schema
