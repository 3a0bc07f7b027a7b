#pragma once

// The inside of a record set, shared by database.cpp and recordset.cpp only.

#include "platform/db/database.h"
#include "platform/db/recordset.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

namespace kv::db {

namespace detail {

// The UTF-8 texts of one run of a statement, bound without the engine's own copy. The engine
// reads a bound text only while the statement runs, so the run must end (the statement be
// reset) before this goes; the statement keeps pointing here after that, harmlessly, since every
// run binds all of its parameters again first. A text that does not fit is bound with a copy.
class RunTexts {
public:
    RunTexts() = default;
    RunTexts(const RunTexts &) = delete;
    RunTexts &operator=(const RunTexts &) = delete;

    // The text's UTF-8 kept here; null when it does not fit or holds a lone surrogate.
    const char *place(const QString &text, qsizetype &bytes);

private:
    static constexpr qsizetype kCapacity = 4096;
    char m_buffer[kCapacity];
    qsizetype m_used = 0;
};

// Text bound as UTF-8: into the run's own buffer when there is one and the text fits; else with
// the engine's copy.
int bindText(sqlite3_stmt *stmt, int index, const QString &text, RunTexts *texts);
// The kinds of value a statement seldom gets: Null held inside a variant, amounts, yes/no, other
// numbers, binary data, dates and times.
int bindOtherValue(sqlite3_stmt *stmt, int index, const QVariant &value, RunTexts *texts);

// Binds a value; a text goes into `texts` when given and it fits, otherwise the engine copies it.
// Inline: a statement's values are bound in a loop.
inline int bindValue(sqlite3_stmt *stmt, int index, const QVariant &value, RunTexts *texts = nullptr)
{
    // The kinds a statement's values mostly are, read in place.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(stmt, index);
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        return text.isNull() ? sqlite3_bind_null(stmt, index) : bindText(stmt, index, text, texts);
    }
    case QMetaType::Int:
        return sqlite3_bind_int64(stmt, index, *static_cast<const int *>(value.constData()));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, *static_cast<const qlonglong *>(value.constData()));
    default:
        return bindOtherValue(stmt, index, value, texts);
    }
}
QVariant columnValue(sqlite3_stmt *stmt, int column);
}  // namespace detail

struct Recordset::Impl {
    Impl(Database &database, QString sqlText, Params parameters, RecordsetType kind, QString tableName);
    ~Impl();

    struct Row {
        qint64 rowid = 0;
        QList<QVariant> values;
        bool deleted = false;
    };
    enum class EditMode { None, Adding, Editing };

    void load();
    void readColumns(sqlite3_stmt *stmt);
    const ColumnDef *columnDef(sqlite3_stmt *stmt, int column, const QString &name) const;
    Row readRow(sqlite3_stmt *stmt) const;
    bool fetchForward();
    void skipDeletedForward();
    void skipDeletedBackward();
    const Row &currentRow() const;
    int requireField(const QString &name) const;
    void rereadRow(Row &row);

    Database *db;
    QString sql;
    Params params;
    RecordsetType type;
    QString table;
    const TableDef *tableDef = nullptr;
    bool hasRowId = false;  // the first result column is the row id (dynasets)
    QStringList names;
    QHash<QString, int> byName;  // lower-case name → index
    QList<const ColumnDef *> defs;

    QList<Row> rows;
    int live = 0;       // rows not deleted
    qsizetype pos = 0;  // -1 before the first row, rows.size() after the last
    sqlite3_stmt *forward = nullptr;
    bool forwardDone = false;

    EditMode mode = EditMode::None;
    QList<QVariant> buffer;
    QList<bool> dirty;
    qint64 lastModified = 0;
};

}  // namespace kv::db
