#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::db {

// Storage kinds of a column. The comment gives how each is kept in the file.
enum class ColumnType {
    Counter,   // INTEGER PRIMARY KEY AUTOINCREMENT; never reused
    Long,      // INTEGER (32-bit whole number)
    Integer,   // INTEGER (16-bit whole number)
    Byte,      // INTEGER 0..255
    YesNo,     // INTEGER -1 (true) or 0 (false), never Null
    Currency,  // INTEGER ten-thousandths (kv::Money)
    Double,    // REAL
    Single,    // REAL
    Text,      // TEXT, at most `size` characters
    Memo,      // TEXT without a size limit
    Date,      // TEXT 'YYYY-MM-DD'
    DateTime,  // TEXT 'YYYY-MM-DD HH:MM:SS'
    Time,      // TEXT 'HH:MM:SS'
    Binary,    // BLOB (long binary)
    // INTEGER, never Null: a random 64-bit number the engine gives each row as it is inserted and
    // a save of the row carries over, so that a row stored since under a number (or a rowid) that
    // came back after a delete is told apart from the row deleted. Not a key: nothing looks rows
    // up by it.
    Identity,
    // INTEGER, never Null: a random 64-bit number the engine gives each row as it is inserted and
    // again at every write of the row's other stored columns but those its table leaves out
    // (TableDef::unversioned), whatever program writes it (triggers of the table); 0 in a row
    // stored before the column came, until it is first written. Two reads find the same number
    // only where nobody wrote the row in between; nothing else writes it.
    Version,
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;                 // characters, for Text
    bool required = false;        // NOT NULL
    bool allowZeroLength = true;  // an empty text may be stored
    QVariant defaultValue;        // null: no default
    QString validationRule;       // SQL expression over the column, empty: none
    QString validationText;       // message shown when the rule fails
    // An expression over the row's other columns: the engine computes the value (never
    // stored, never written by a statement) and an index may be built on it.
    QString generatedAs;

    bool isGenerated() const { return !generatedAs.isEmpty(); }
};

struct IndexDef {
    QString name;
    // Column names, optionally followed by " DESC"; an item may be an expression such as
    // "val(Numer) DESC" for the numbering and list orders.
    QStringList columns;
    bool unique = false;
    // A partial index: the condition of the rows it holds (the program's own text); empty for
    // every row.
    QString where = {};
};

struct ForeignKeyDef {
    enum class OnDelete { Restrict, Cascade, SetNull };
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    OnDelete onDelete = OnDelete::Restrict;
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;  // empty when the table's Counter column is its key
    QList<IndexDef> indexes;
    QList<ForeignKeyDef> foreignKeys;
    // The columns whose write leaves the row's version (a Version column) as it was: those that
    // writes of other rows keep up to date (links between rows, the closing mark of a month).
    QStringList unversioned = {};
    // Owned by another program of the suite: this program only reads it, but creates it in
    // a new database so that its queries run.
    bool foreign = false;

    const ColumnDef *column(const QString &columnName) const;
};

// Short builders so that table definitions read as a table.
namespace col {
ColumnDef counter(const QString &name);
ColumnDef longInt(const QString &name, bool required = false);
ColumnDef integer(const QString &name, bool required = false);
ColumnDef byte(const QString &name, bool required = false);
ColumnDef yesNo(const QString &name);  // required, default 0
ColumnDef currency(const QString &name, bool required = false);
ColumnDef dbl(const QString &name, bool required = false);
ColumnDef single(const QString &name, bool required = false);
ColumnDef text(const QString &name, int size, bool required = false, bool allowZeroLength = true);
ColumnDef memo(const QString &name, bool required = false, bool allowZeroLength = true);
ColumnDef date(const QString &name, bool required = false);
ColumnDef dateTime(const QString &name, bool required = false);
ColumnDef time(const QString &name, bool required = false);
ColumnDef binary(const QString &name);
ColumnDef identity(const QString &name);
ColumnDef version(const QString &name);
ColumnDef withDefault(ColumnDef c, const QVariant &value);
ColumnDef withRule(ColumnDef c, const QString &rule, const QString &text);
// A whole number computed from an expression of the program's own.
ColumnDef generatedInteger(const QString &name, const QString &expression);
}  // namespace col

// The set of table definitions a database is checked against (RstCheck, the layer's error
// texts). Lookups ignore case, as the original engine's names do.
class Catalog {
public:
    Catalog() = default;
    explicit Catalog(QList<TableDef> tables);

    const TableDef *table(const QString &name) const;
    const ColumnDef *column(const QString &table, const QString &column) const;
    const QList<TableDef> &tables() const { return m_tables; }

private:
    QList<TableDef> m_tables;
    QHash<QString, qsizetype> m_byName;  // the tables' places by their exact names
};

}  // namespace kv::db
