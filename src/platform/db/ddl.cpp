/*
 * Turns table definitions into SQLite statements as text; nothing here runs them. createTableSql
 * builds its columns through columnSql and then adds the keys, while indexes and version triggers
 * come out as separate statements that need the table to exist first. Plain names pass through
 * quoteIdentifier and default values through sqlLiteral. Generated expressions, validation rules,
 * index expressions and index conditions go in exactly as given, so they must already be valid
 * SQL.
 */
#include "platform/db/ddl.h"

#include <QMetaType>

#include <algorithm>

namespace kv::db {

QString quoteIdentifier(const QString &identifier)
{
    // The replacement works in place, hence the copy. A name a"b becomes "a""b", which SQLite
    // reads back as the one name.
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString sqlLiteral(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    // True is written as -1, so a default of true fills the column with -1 and a comparison with 1
    // would miss it.
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QString::number(value.toLongLong());
    // Seventeen significant digits are enough to read back the same double: 0.1 is written as
    // 0.10000000000000001.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    // A type without a case above becomes quoted text with its apostrophes doubled: it's is
    // written as 'it''s'.
    default: return u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }
}

namespace {

QString declaredType(const ColumnDef &c)
{
    switch (c.type) {
    case ColumnType::Counter:
    // SQLite takes AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so Counter
    // cannot use BIGINT or another integer name.
    case ColumnType::Long: return QStringLiteral("INTEGER");
    case ColumnType::Integer: return QStringLiteral("SMALLINT");
    case ColumnType::Byte: return QStringLiteral("TINYINT");
    case ColumnType::YesNo: return QStringLiteral("INTEGER");
    case ColumnType::Currency: return QStringLiteral("BIGINT");
    case ColumnType::Double: return QStringLiteral("DOUBLE");
    case ColumnType::Single: return QStringLiteral("REAL");
    // SQLite does not enforce the number in VARCHAR(n); the length limit comes from the CHECK that
    // columnSql adds.
    case ColumnType::Text: return QStringLiteral("VARCHAR(%1)").arg(c.size > 0 ? c.size : 255);
    case ColumnType::Memo: return QStringLiteral("TEXT");
    case ColumnType::Date:
    case ColumnType::DateTime:
    case ColumnType::Time: return QStringLiteral("TEXT");  // text affinity: never read back as a number
    case ColumnType::Binary: return QStringLiteral("BLOB");
    case ColumnType::Identity:
    case ColumnType::Version: return QStringLiteral("BIGINT");
    }
    return QStringLiteral("TEXT");
}

bool isText(const ColumnDef &c) { return c.type == ColumnType::Text || c.type == ColumnType::Memo; }

QString indexItem(const QString &item)
{
    if (item.contains(u'('))
        return item;  // an expression such as val(Numer) DESC, written by the program
    const QString trimmed = item.trimmed();
    // The first blank ends the column name and the rest is kept: Data DESC becomes "Data" DESC.
    // Trimming first keeps a leading blank from counting as that end, and the column name itself
    // must hold no blank.
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0)
        return quoteIdentifier(trimmed);
    return quoteIdentifier(trimmed.left(blank)) + trimmed.mid(blank);
}

}  // namespace

QString columnSql(const TableDef &table, const ColumnDef &c)
{
    // Constraint names carry "table.column", so a refusal names the right column's limits.
    const QString qualified = table.name + u'.' + c.name;
    const QString name = quoteIdentifier(c.name);
    QString sql = name + u' ' + declaredType(c);
    // This makes the column the table's primary key. SQLite allows one per table, so a definition
    // with a Counter must leave primaryKey empty.
    if (c.type == ColumnType::Counter)
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    // The engine's own random numbers (a server engine has its own expression for them).
    if (c.type == ColumnType::Identity)
        return sql + QStringLiteral(" NOT NULL DEFAULT (random())");
    // The triggers give it its values (versionTriggers); a constant default lets a structure update
    // add it to a table with rows without writing them.
    if (c.type == ColumnType::Version)
        return sql + QStringLiteral(" NOT NULL DEFAULT 0");
    // Virtual, so that a structure update can add it to a table with rows.
    if (c.isGenerated())
        return sql + QStringLiteral(" GENERATED ALWAYS AS (") + c.generatedAs + QStringLiteral(") VIRTUAL");
    if (isText(c))
        sql += QStringLiteral(" COLLATE PL");
    // When the column is added by ALTER TABLE, SQLite accepts NOT NULL only together with a
    // default that is not null.
    if (c.required)
        sql += QStringLiteral(" NOT NULL");
    if (!c.defaultValue.isNull())
        sql += QStringLiteral(" DEFAULT ") + sqlLiteral(c.defaultValue);
    // SQLite counts characters here, not bytes, and a CHECK that yields NULL passes, so a null is
    // left to NOT NULL. Size 40 on column Nazwa of table Towary gives CONSTRAINT
    // "kv_len:Towary.Nazwa" CHECK (length("Nazwa") <= 40).
    if (c.type == ColumnType::Text && c.size > 0)
        sql += QStringLiteral(" CONSTRAINT ") + quoteIdentifier(QStringLiteral("kv_len:") + qualified) +
               QStringLiteral(" CHECK (length(%1) <= %2)").arg(name).arg(c.size);
    if (isText(c) && !c.allowZeroLength)
        sql += QStringLiteral(" CONSTRAINT ") + quoteIdentifier(QStringLiteral("kv_zlen:") + qualified) +
               QStringLiteral(" CHECK (%1 <> '')").arg(name);
    if (!c.validationRule.isEmpty())
        sql += QStringLiteral(" CONSTRAINT ") + quoteIdentifier(QStringLiteral("kv_rule:") + qualified) +
               QStringLiteral(" CHECK (") + c.validationRule + u')';
    return sql;
}

QString createTableSql(const TableDef &table, const QString &createAs)
{
    QStringList parts;
    for (const ColumnDef &c : table.columns)
        parts << columnSql(table, c);
    // SQLite's grammar wants table constraints after the last column, so the keys are appended
    // once the columns are done.
    if (!table.primaryKey.isEmpty()) {
        QStringList cols;
        for (const QString &c : table.primaryKey)
            cols << quoteIdentifier(c);
        parts << QStringLiteral("PRIMARY KEY (") + cols.join(QStringLiteral(", ")) + u')';
    }
    for (const ForeignKeyDef &fk : table.foreignKeys) {
        // Columns pair up by position, the first of columns with the first of refColumns, so both
        // lists need the same length and order.
        QStringList cols, refs;
        for (const QString &c : fk.columns)
            cols << quoteIdentifier(c);
        for (const QString &c : fk.refColumns)
            refs << quoteIdentifier(c);
        const QString action = fk.onDelete == ForeignKeyDef::OnDelete::Cascade   ? QStringLiteral("CASCADE")
                               : fk.onDelete == ForeignKeyDef::OnDelete::SetNull ? QStringLiteral("SET NULL")
                                                                                 : QStringLiteral("RESTRICT");
        parts << QStringLiteral("FOREIGN KEY (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") REFERENCES ") +
                     quoteIdentifier(fk.refTable) + u'(' + refs.join(QStringLiteral(", ")) + QStringLiteral(") ON DELETE ") + action +
                     QStringLiteral(" ON UPDATE CASCADE");
    }
    // Only the table's own name gives way to createAs; columnSql still receives the definition and
    // builds the constraint names from it.
    return QStringLiteral("CREATE TABLE ") + quoteIdentifier(createAs.isEmpty() ? table.name : createAs) + QStringLiteral(" (\n  ") +
           parts.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)");
}

QList<TriggerDef> versionTriggers(const TableDef &table)
{
    const auto version = std::find_if(table.columns.cbegin(), table.columns.cend(),
                                      [](const ColumnDef &c) { return c.type == ColumnType::Version; });
    if (version == table.columns.cend())
        return {};
    // The columns whose writes count as a change of the row. Names in unversioned match in any
    // letter case, as SQLite's own column names do. At least one column must remain, because
    // UPDATE OF takes no empty list.
    QStringList written;
    for (const ColumnDef &c : table.columns) {
        if (c.isGenerated() || c.type == ColumnType::Identity || c.type == ColumnType::Version
            || table.unversioned.contains(c.name, Qt::CaseInsensitive))
            continue;
        written << quoteIdentifier(c.name);
    }
    // Triggers, like indexes, use the definition's own name, so after a rebuild through createAs
    // they can be created only once the copy bears that name.
    const QString name = quoteIdentifier(table.name);
    // The triggers' own write names none of the columns they watch: it starts no trigger.
    const QString newVersion = QStringLiteral(" BEGIN UPDATE ") + name + QStringLiteral(" SET ") + quoteIdentifier(version->name)
                               + QStringLiteral(" = random() WHERE rowid = NEW.rowid; END");
    const QString inserted = table.name + QStringLiteral("_wersja_nowy");
    const QString updated = table.name + QStringLiteral("_wersja");
    // Without the insert trigger new rows would all keep the constant default 0. UPDATE OF fires
    // when a watched column is named in SET, even if its value stays the same, so such a write
    // also changes the version.
    return {{inserted, QStringLiteral("CREATE TRIGGER ") + quoteIdentifier(inserted) + QStringLiteral(" AFTER INSERT ON ") + name
                           + newVersion},
            {updated, QStringLiteral("CREATE TRIGGER ") + quoteIdentifier(updated) + QStringLiteral(" AFTER UPDATE OF ")
                          + written.join(QStringLiteral(", ")) + QStringLiteral(" ON ") + name + newVersion}};
}

QString createIndexSql(const TableDef &table, const IndexDef &index)
{
    QStringList items;
    for (const QString &c : index.columns)
        items << indexItem(c);
    // A condition makes a partial index; with UNIQUE, only the rows that meet it are then kept
    // free of duplicates.
    return QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) + QStringLiteral("INDEX ") +
           quoteIdentifier(index.name) + QStringLiteral(" ON ") + quoteIdentifier(table.name) + QStringLiteral(" (") +
           items.join(QStringLiteral(", ")) + u')' + (index.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + index.where);
}

QStringList createIndexSql(const TableDef &table)
{
    QStringList out;
    for (const IndexDef &index : table.indexes)
        out << createIndexSql(table, index);
    return out;
}

}  // namespace kv::db
