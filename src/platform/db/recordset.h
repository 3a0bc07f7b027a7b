#pragma once

#include "platform/db/money.h"
#include "platform/db/table_def.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace kv::db {

class Database;

enum class RecordsetType {
    Snapshot,     // read-only, all rows read at open, free to move in any direction
    Dynaset,      // updatable rows of one table
    ForwardOnly,  // read-only, rows read as the cursor moves; for long scans
};

// One value read from a row, with the conversions callers need. Null stays apart from "".
class Field {
public:
    Field() = default;
    Field(QString name, QVariant value, const ColumnDef *def) : m_name(std::move(name)), m_value(std::move(value)), m_def(def) {}

    QString name() const { return m_name; }
    const QVariant &value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    const ColumnDef *def() const { return m_def; }

    QString toString() const;      // Null gives ""
    qint64 toLongLong() const;     // Null gives 0
    int toInt() const { return int(toLongLong()); }
    double toDouble() const;
    bool toBool() const;           // any value but 0 is true
    QDate toDate() const;          // from 'YYYY-MM-DD' or a date-time
    QDateTime toDateTime() const;
    QTime toTime() const;
    Money toMoney() const;         // a Currency column holds ten-thousandths
    QByteArray toBytes() const;
    // A piece of a long binary field.
    QByteArray chunk(qsizetype offset, qsizetype size) const { return toBytes().mid(offset, size); }

private:
    QString m_name;
    QVariant m_value;
    const ColumnDef *m_def = nullptr;
};

// A date and a time stamp as the database keeps them: 'YYYY-MM-DD' and 'YYYY-MM-DD HH:MM:SS'
// (years past 9999 or before year 1 as Qt writes them). Empty for an invalid value.
QString storedDate(const QDate &date);
QString storedDateTime(const QDateTime &stamp);
// The date of text written 'YYYY-MM-DD' in ASCII digits, read without the general format parser
// (invalid for a day that does not exist); nothing for text in any other form.
std::optional<QDate> storedDateOf(QStringView text);

// The rows of a query, with a current row. Opened through Database; see RecordsetType.
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;

    bool isOpen() const;
    void close();
    RecordsetType type() const;
    bool updatable() const { return type() == RecordsetType::Dynaset; }

    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return bof() && eof(); }
    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();
    // Rows read so far (all rows for a snapshot or dynaset, less deleted ones).
    int recordCount() const;
    int absolutePosition() const;
    void setAbsolutePosition(int position);
    // Moves to the first row, from the current one on, for which the predicate holds.
    template<typename Pred>
    bool findFirst(Pred pred)
    {
        for (moveFirst(); !eof(); moveNext())
            if (pred(*this))
                return true;
        return false;
    }

    int fieldCount() const;
    QString fieldName(int index) const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;  // -1 when missing
    Field field(const QString &name) const;
    Field field(int index) const;
    Field operator[](const QString &name) const { return field(name); }
    QVariant value(const QString &name) const { return field(name).value(); }
    bool isNull(const QString &name) const { return field(name).isNull(); }

    // Changes of a dynaset. addNew and edit open a buffer that update writes and
    // cancelUpdate drops; remove deletes the current row, which stays current but unreadable
    // until the cursor moves.
    void addNew();
    void edit();
    void setValue(const QString &name, const QVariant &value);
    void setNull(const QString &name) { setValue(name, QVariant()); }
    void update();
    void cancelUpdate();
    void remove();
    bool editing() const;
    // The row id of the row last added or changed (its counter in a table with one).
    qint64 lastModified() const;
    void moveToLastModified();

    // Reads the rows again.
    void requery();

    // The values of the rows from the current one to the last, read at once, each row's as
    // value() gives them; the record set is left at its end, a forward-only one with its
    // statement done.
    QList<QList<QVariant>> takeRows();

private:
    friend class Database;
    struct Impl;
    explicit Recordset(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

}  // namespace kv::db
