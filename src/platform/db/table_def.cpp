/*
 * Builds column definitions and finds tables and columns by name. The builders return a ColumnDef
 * by value, and withDefault and withRule change a copy of one, so the calls nest. A Catalog takes
 * over a finished list of tables and indexes their exact names once, in its constructor; lookups
 * try the exact name first and then ignore case. A lookup returns a pointer into the list it
 * searched, null for an unknown name, so the result holds only while that list lives unchanged.
 */
#include "platform/db/table_def.h"

#include <utility>

namespace kv::db {

const ColumnDef *TableDef::column(const QString &columnName) const
{
    // The program names columns as they are defined: the exact name is found without folding
    // case (names that differ only in case never name two columns).
    for (const ColumnDef &c : columns) {
        if (c.name == columnName)
            return &c;
    }
    for (const ColumnDef &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace col {

namespace {
// Fields not passed here keep the defaults of ColumnDef: no default value, no rule, zero-length
// text allowed. The size stays 0 unless the text builder passes one.
ColumnDef make(const QString &name, ColumnType type, bool required, int size = 0)
{
    ColumnDef c;
    c.name = name;
    c.type = type;
    c.required = required;
    c.size = size;
    return c;
}
}  // namespace

ColumnDef counter(const QString &name) { return make(name, ColumnType::Counter, true); }
ColumnDef longInt(const QString &name, bool required) { return make(name, ColumnType::Long, required); }
ColumnDef integer(const QString &name, bool required) { return make(name, ColumnType::Integer, required); }
ColumnDef byte(const QString &name, bool required) { return make(name, ColumnType::Byte, required); }
ColumnDef yesNo(const QString &name)
{
    ColumnDef c = make(name, ColumnType::YesNo, true);
    // The 0 is a non-null QVariant, so it counts as a default, namely false.
    c.defaultValue = 0;
    return c;
}
ColumnDef currency(const QString &name, bool required) { return make(name, ColumnType::Currency, required); }
ColumnDef dbl(const QString &name, bool required) { return make(name, ColumnType::Double, required); }
ColumnDef single(const QString &name, bool required) { return make(name, ColumnType::Single, required); }
ColumnDef text(const QString &name, int size, bool required, bool allowZeroLength)
{
    ColumnDef c = make(name, ColumnType::Text, required, size);
    c.allowZeroLength = allowZeroLength;
    return c;
}
ColumnDef memo(const QString &name, bool required, bool allowZeroLength)
{
    ColumnDef c = make(name, ColumnType::Memo, required);
    c.allowZeroLength = allowZeroLength;
    return c;
}
ColumnDef date(const QString &name, bool required) { return make(name, ColumnType::Date, required); }
ColumnDef dateTime(const QString &name, bool required) { return make(name, ColumnType::DateTime, required); }
ColumnDef time(const QString &name, bool required) { return make(name, ColumnType::Time, required); }
ColumnDef binary(const QString &name) { return make(name, ColumnType::Binary, false); }
ColumnDef identity(const QString &name) { return make(name, ColumnType::Identity, false); }
ColumnDef version(const QString &name) { return make(name, ColumnType::Version, false); }
ColumnDef withDefault(ColumnDef c, const QVariant &value)
{
    c.defaultValue = value;
    return c;
}
ColumnDef withRule(ColumnDef c, const QString &rule, const QString &text)
{
    c.validationRule = rule;
    c.validationText = text;
    return c;
}
ColumnDef generatedInteger(const QString &name, const QString &expression)
{
    ColumnDef c = make(name, ColumnType::Long, false);
    // A non-empty expression is what makes isGenerated() true; with an empty one this is a plain
    // Long column.
    c.generatedAs = expression;
    return c;
}

}  // namespace col

Catalog::Catalog(QList<TableDef> tables) : m_tables(std::move(tables))
{
    // Room to spare: a name is mostly found at its first place, not after others of its length.
    m_byName.reserve(m_tables.size() * 4);
    // Places are kept instead of pointers, so the index of a copied Catalog refers to the copy's
    // own tables. Of two tables with the same exact name the first keeps the entry, the one a scan
    // from the front would find too.
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        if (!m_byName.contains(m_tables.at(i).name))
            m_byName.insert(m_tables.at(i).name, i);
    }
}

const TableDef *Catalog::table(const QString &name) const
{
    if (const auto found = m_byName.constFind(name); found != m_byName.constEnd())
        return &m_tables.at(*found);
    // Reached for a name written in another case, but also for every unknown name, which costs a
    // pass over all tables.
    for (const TableDef &t : m_tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const ColumnDef *Catalog::column(const QString &tableName, const QString &columnName) const
{
    const TableDef *t = table(tableName);
    return t ? t->column(columnName) : nullptr;
}

}  // namespace kv::db
