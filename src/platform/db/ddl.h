#pragma once

#include "platform/db/table_def.h"

#include <QString>
#include <QStringList>

namespace kv::db {

// The SQL that creates a table, one of its columns (for ALTER TABLE ... ADD COLUMN) and its
// indexes. Every text column takes the Polish collation; sizes, empty texts and validation
// rules become named CHECK constraints, so the engine refuses a bad value from any statement.
// createAs, when given, names the table created instead (a rebuild's temporary copy); the
// constraints keep the definition's own table name.
QString createTableSql(const TableDef &table, const QString &createAs = {});
QString columnSql(const TableDef &table, const ColumnDef &column);
QStringList createIndexSql(const TableDef &table);
QString createIndexSql(const TableDef &table, const IndexDef &index);
// The triggers that give a row of a table with a Version column a new version at its insert and
// at every write of its versioned columns; none for a table without one.
struct TriggerDef {
    QString name;
    QString sql;
};
QList<TriggerDef> versionTriggers(const TableDef &table);
QString quoteIdentifier(const QString &identifier);
QString sqlLiteral(const QVariant &value);

}  // namespace kv::db
