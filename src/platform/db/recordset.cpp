/*
 * Runs a query and walks its rows with a cursor, and for a dynaset writes changes back by rowid. A
 * forward-only set owns its statement and holds one row at a time; the other kinds are read whole
 * into memory and moved over by index. Changes gather in a buffer between addNew() or edit() and
 * update(), which writes the fields that were set and reads the row back. The conversions between
 * Qt values and stored ones stand beside this: dates are kept as text, money as whole
 * ten-thousandths.
 */
#include "platform/db/recordset.h"

#include "platform/db/ddl.h"
#include "platform/db/error.h"
#include "platform/db/recordset_impl.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <utility>

namespace kv::db {

namespace {
Error noCurrent() { return Error(ErrorCode::NoCurrentRecord, QStringLiteral("Brak bieżącego rekordu.")); }
Error notUpdatable() { return Error(ErrorCode::NotUpdatable, QStringLiteral("Ten zbiór rekordów jest tylko do odczytu.")); }
Error closed() { return Error(ErrorCode::Other, QStringLiteral("Zbiór rekordów jest zamknięty.")); }
}  // namespace

// --- values ------------------------------------------------------------------------------

namespace detail {

namespace {

// Qt 6 calls a variant null only when it holds nothing; a null byte array, an invalid date and the
// like inside a variant are Null for the database too (a null text is told apart where texts are
// bound).
bool heldValueIsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return false;
    }
}

// Text bound with the engine's own copy: a short text of ASCII characters alone without a
// converted copy of ours.
int bindCopiedText(sqlite3_stmt *stmt, int index, const QString &text)
{
    constexpr qsizetype kShort = 256;
    const qsizetype size = text.size();
    if (size <= kShort) {
        char ascii[kShort];
        const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
        qsizetype i = 0;
        while (i < size && in[i] < 0x80) {
            ascii[i] = char(in[i]);
            ++i;
        }
        // The loop stops early at the first character outside ASCII, and the text is then
        // converted whole below. The engine must copy here, since the array ends with this block.
        if (i == size)
            return sqlite3_bind_text64(stmt, index, ascii, sqlite3_uint64(size), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    const QByteArray bytes = text.toUtf8();
    return sqlite3_bind_text64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

int bindText(sqlite3_stmt *stmt, int index, const QString &text, RunTexts *texts)
{
    qsizetype bytes = 0;
    // SQLITE_STATIC makes the engine keep the pointer alone, so the buffer of `texts` must live
    // unchanged for as long as the statement may read this binding. Without `texts`, or when
    // place() refuses the text, the engine makes its own copy.
    if (const char *placed = texts ? texts->place(text, bytes) : nullptr)
        return sqlite3_bind_text64(stmt, index, placed, sqlite3_uint64(bytes), SQLITE_STATIC, SQLITE_UTF8);
    return bindCopiedText(stmt, index, text);
}

int bindOtherValue(sqlite3_stmt *stmt, int index, const QVariant &value, RunTexts *texts)
{
    if (heldValueIsNull(value))
        return sqlite3_bind_null(stmt, index);
    // Money is a type of the program's own with no case in the switch; without this test it would
    // be bound as text by the default branch.
    if (value.metaType() == QMetaType::fromType<Money>())
        return sqlite3_bind_int64(stmt, index, value.value<Money>().raw());
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True is stored as -1, so SQL that compares such a column with 1 misses it;
        // Field::toBool() takes any number but zero as true.
        return sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // An empty array that is not null has a valid pointer, so it is stored as a blob of no
        // bytes and not as NULL; null arrays were dealt with above.
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate:
        // Dates and times go in as text of fixed width with the largest unit first, so for years
        // up to 9999 comparing the texts compares the moments. Parts of a second are dropped.
        return bindValue(stmt, index, storedDate(value.toDate()), texts);
    case QMetaType::QDateTime:
        return bindValue(stmt, index, storedDateTime(value.toDateTime()), texts);
    case QMetaType::QTime:
        return bindValue(stmt, index, value.toTime().toString(QStringLiteral("HH:mm:ss")), texts);
    default:
        return bindText(stmt, index, value.toString(), texts);
    }
}

// Writes the text as UTF-8 behind the texts placed before and returns its start, or null when it
// might not fit or cannot be converted here. `m_used` moves on only at success, so the next text
// overwrites whatever a refused one left. The space is judged by the worst case: with 100 bytes
// free, a text of 34 units is refused even if it is all ASCII.
const char *RunTexts::place(const QString &text, qsizetype &bytes)
{
    const qsizetype size = text.size();
    // Three bytes at most for each UTF-16 unit (a surrogate pair's four for its two).
    if (size > (kCapacity - m_used) / 3)
        return nullptr;
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = in + size;
    char *const start = m_buffer + m_used;
    char *out = start;
    while (in != end) {
        // Runs of ASCII characters four at a time: no unit of the four has a bit above 0x7F.
        while (end - in >= 4) {
            // memcpy reads the four units whatever their alignment. The mask repeats the same 16
            // bits for each unit, so the test does not depend on the byte order.
            quint64 four;
            std::memcpy(&four, in, sizeof four);
            if (four & 0xFF80FF80FF80FF80ULL)
                break;
            out[0] = char(in[0]);
            out[1] = char(in[1]);
            out[2] = char(in[2]);
            out[3] = char(in[3]);
            in += 4;
            out += 4;
        }
        if (in == end)
            break;
        const char32_t c = *in++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xDC00 && in != end && *in >= 0xDC00 && *in <= 0xDFFF) {
            // Joins the two halves, ten bits from each: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600, written as F0 9F 98 80. The second half is consumed here as well.
            const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*in++) - 0xDC00);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            return nullptr;  // a lone surrogate: Qt's conversion decides what it becomes
        }
    }
    bytes = out - start;
    m_used += bytes;
    return start;
}

QVariant columnValue(sqlite3_stmt *stmt, int column)
{
    // The type is that of the value in this row, not the one the column was declared with, so one
    // column may give a number in one row and a text in the next. The conversions of Field
    // therefore look at the value held.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt, column)));
    }
    default: return QVariant();
    }
}

}  // namespace detail

QVariant columnValue(sqlite3_stmt *stmt, int column) { return detail::columnValue(stmt, column); }

// --- Field -----------------------------------------------------------------------------------

QString Field::toString() const
{
    if (m_value.isNull())
        return QString();
    // An integer of a currency column counts ten-thousandths: 123400 becomes "12.3400". A real in
    // such a column falls through to the variant's own text.
    if (m_def && m_def->type == ColumnType::Currency && m_value.typeId() == QMetaType::LongLong)
        return QString::number(toMoney().toDouble(), 'f', 4);
    return m_value.toString();
}

qint64 Field::toLongLong() const
{
    if (m_value.isNull())
        return 0;
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (m_value.typeId() == QMetaType::Double)
        return qint64(m_value.toDouble());
    return m_value.toLongLong();
}

double Field::toDouble() const
{
    if (m_def && m_def->type == ColumnType::Currency)
        return toMoney().toDouble();
    return m_value.isNull() ? 0.0 : m_value.toDouble();
}

bool Field::toBool() const
{
    if (m_value.isNull())
        return false;
    // A text is true only when it is a whole number other than zero: " -1 " is true, while "0",
    // "0.5" and "abc" are false, the last two because they do not parse and so give 0.
    if (m_value.typeId() == QMetaType::QString)
        return m_value.toString().trimmed().toLongLong() != 0;
    return m_value.toDouble() != 0.0;
}

namespace {

// Two decimal digits of a value below 100.
void putTwoDigits(char16_t *out, int value)
{
    out[0] = char16_t(u'0' + value / 10);
    out[1] = char16_t(u'0' + value % 10);
}

// 'YYYY-MM-DD' of a date of the years 1 to 9999; false for any other date, an invalid one too.
bool putDate(char16_t *out, const QDate &date)
{
    int year = 0, month = 0, day = 0;
    // An invalid date gives zero for all three parts, so the test of the year turns it away too.
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return false;
    putTwoDigits(out, year / 100);
    putTwoDigits(out + 2, year % 100);
    out[4] = u'-';
    putTwoDigits(out + 5, month);
    out[7] = u'-';
    putTwoDigits(out + 8, day);
    return true;
}

QString textOf(const char16_t *units, qsizetype size) { return QString(reinterpret_cast<const QChar *>(units), size); }

}  // namespace

QString storedDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    // The same few days are mostly written again and again (a document's dates, its payment
    // term): the texts of the last two days written are shared.
    struct Written {
        qint64 day = 0;
        QString text;
    };
    // Each thread has its own pair, so no lock is needed.
    thread_local std::array<Written, 2> written;
    thread_local size_t older = 0;
    const qint64 day = date.toJulianDay();
    for (const Written &w : written) {
        // An unused slot holds day 0 and a null text; the null test keeps it from answering for
        // the real Julian day 0.
        if (w.day == day && !w.text.isNull())
            return w.text;
    }
    char16_t units[10];
    Written &w = written[older];
    w = {day, putDate(units, date) ? textOf(units, 10) : date.toString(QStringLiteral("yyyy-MM-dd"))};
    // The slots are filled in turn, and a hit does not change the turn: after days A and B, a
    // third day C replaces A even if A was the last one asked for.
    older = 1 - older;
    return w.text;
}

QString storedDateTime(const QDateTime &stamp)
{
    if (!stamp.isValid())
        return {};
    char16_t text[19];
    if (!putDate(text, stamp.date()))
        return stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // For 13:05:09 this is 47109: 47109 / 3600 = 13, 47109 / 60 % 60 = 785 % 60 = 5 and 47109 % 60
    // = 9. The date and time are the stamp's own; its time zone is not written.
    const int seconds = stamp.time().msecsSinceStartOfDay() / 1000;
    text[10] = u' ';
    putTwoDigits(text + 11, seconds / 3600);
    text[13] = u':';
    putTwoDigits(text + 14, seconds / 60 % 60);
    text[16] = u':';
    putTwoDigits(text + 17, seconds % 60);
    return textOf(text, 19);
}

// Nothing is returned when the text is not of the form YYYY-MM-DD, which lets the caller try
// another way. A text of the right form that names no real day, as 2023-02-30, gives an invalid
// date instead.
std::optional<QDate> storedDateOf(QStringView text)
{
    if (text.size() != 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return std::nullopt;
    const auto digits = [text](qsizetype from, qsizetype count) {
        int n = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    return QDate(year, month, day);
}

QDate Field::toDate() const
{
    if (m_value.isNull())
        return QDate();
    const QString s = m_value.toString();
    // The first ten characters are enough, so a stored date with a time behind it gives its date.
    if (s.size() >= 10)
        if (const std::optional<QDate> date = storedDateOf(QStringView(s).left(10)))
            return *date;
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime Field::toDateTime() const
{
    if (m_value.isNull())
        return QDateTime();
    const QString s = m_value.toString();
    // A date without a time is taken as midnight of that day. Longer texts are cut to 19
    // characters below, which drops a fraction of a second.
    if (s.size() <= 10)
        return QDateTime(toDate(), QTime(0, 0));
    return QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QTime Field::toTime() const
{
    if (m_value.isNull())
        return QTime();
    const QString s = m_value.toString();
    // Takes the time from the end, so "14:30:00" and "2024-03-05 14:30:00" both give 14:30.
    return QTime::fromString(s.size() > 8 ? s.right(8) : s, QStringLiteral("HH:mm:ss"));
}

Money Field::toMoney() const
{
    // Currency columns and their sums hold ten-thousandths; a computed real is an amount in units.
    if (m_value.isNull())
        return Money();
    if (m_value.typeId() == QMetaType::Double)
        return Money::fromDouble(m_value.toDouble());
    return Money::fromRaw(m_value.toLongLong());
}

QByteArray Field::toBytes() const { return m_value.isNull() ? QByteArray() : m_value.toByteArray(); }

// --- Impl --------------------------------------------------------------------------------------

Recordset::Impl::Impl(Database &database, QString sqlText, Params parameters, RecordsetType kind, QString tableName)
    : db(&database), sql(std::move(sqlText)), params(std::move(parameters)), type(kind), table(std::move(tableName))
{
    // The query of a dynaset must give the rowid as its first column: readColumns() and readRow()
    // take column 0 for it and leave it out of the fields.
    hasRowId = type == RecordsetType::Dynaset;
    if (hasRowId && db->isReadOnly()) {
        // A dynaset on a read-only database reads as usual; its writes fail in the engine.
    }
    if (db->catalog() && !table.isEmpty())
        tableDef = db->catalog()->table(table);
    load();
}

Recordset::Impl::~Impl()
{
    if (forward)
        sqlite3_finalize(forward);
}

const ColumnDef *Recordset::Impl::columnDef(sqlite3_stmt *stmt, int column, const QString &name) const
{
    if (tableDef)
        return tableDef->column(name);
    // A column read straight from a table of the catalogue keeps its definition, also in a query
    // over several tables; computed columns have none.
    const Catalog *catalog = db->catalog();
    // These are the names in the table itself, so a column renamed by the query still finds its
    // definition. The engine gives null for an expression.
    const char *origin = sqlite3_column_origin_name(stmt, column);
    const char *source = sqlite3_column_table_name(stmt, column);
    if (catalog == nullptr || origin == nullptr || source == nullptr)
        return nullptr;
    return catalog->column(QString::fromUtf8(source), QString::fromUtf8(origin));
}

void Recordset::Impl::readColumns(sqlite3_stmt *stmt)
{
    names.clear();
    byName.clear();
    defs.clear();
    const int count = sqlite3_column_count(stmt);
    for (int i = hasRowId ? 1 : 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        // Names are looked up without regard to case. When two columns have the same name, as in a
        // join, the name finds the later one; the earlier is still reached by its index.
        byName.insert(name.toLower(), int(names.size()));
        names << name;
        defs << columnDef(stmt, i, name);
    }
}

Recordset::Impl::Row Recordset::Impl::readRow(sqlite3_stmt *stmt) const
{
    Row row;
    const int first = hasRowId ? 1 : 0;
    if (hasRowId)
        row.rowid = sqlite3_column_int64(stmt, 0);
    row.values.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        row.values << detail::columnValue(stmt, first + i);
    return row;
}

// Reads the set anew with the SQL and parameters it was made with, for the constructor and for
// requery(). An edit in progress is dropped and the cursor goes to the start; `lastModified`
// stays.
void Recordset::Impl::load()
{
    rows.clear();
    pos = 0;
    mode = EditMode::None;
    if (type == RecordsetType::ForwardOnly) {
        if (forward)
            sqlite3_finalize(forward);
        forward = nullptr;
        forwardDone = false;
        const QByteArray text = sql.toUtf8();
        // The scan stays open between calls, so this statement belongs to the set, which finalizes
        // it. The one from db->prepare() further down is only reset after use.
        const int rc = sqlite3_prepare_v2(db->handle(), text.constData(), int(text.size()), &forward, nullptr);
        if (rc != SQLITE_OK)
            db->fail(rc);
        try {
            db->bind(forward, params);
            readColumns(forward);
            fetchForward();
        } catch (...) {
            // A failure here may come from the constructor, whose destructor never runs.
            sqlite3_finalize(forward);
            forward = nullptr;
            throw;
        }
        return;
    }
    sqlite3_stmt *stmt = db->prepare(sql);
    db->bind(stmt, params);
    readColumns(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows << readRow(stmt);
    // Reset comes before the error is raised, so a failed read does not leave the statement in the
    // middle of its scan.
    sqlite3_reset(stmt);
    live = int(rows.size());
    if (rc != SQLITE_DONE)
        db->fail(rc);
}

// Replaces the row held by the next one, with `pos` staying 0. `live` counts just the row held, so
// recordCount() of a forward-only set is 1 or 0, not the number of rows the query gives.
bool Recordset::Impl::fetchForward()
{
    rows.clear();
    pos = 0;
    // Stepping a finished statement would start it again from its first row, so the end is
    // remembered. The flag is set before an error is raised, so a failed scan is not stepped again
    // either.
    if (forwardDone)
        return false;
    const int rc = sqlite3_step(forward);
    if (rc == SQLITE_ROW) {
        rows << readRow(forward);
        live = 1;
        return true;
    }
    live = 0;
    forwardDone = true;
    if (rc != SQLITE_DONE)
        db->fail(rc);
    return false;
}

// Deleted rows keep their place in `rows`, so each move has to step over them. Forward this may
// end at rows.size(), which is the end; backward at -1, which is before the beginning.
void Recordset::Impl::skipDeletedForward()
{
    while (pos >= 0 && pos < rows.size() && rows[pos].deleted)
        ++pos;
}

void Recordset::Impl::skipDeletedBackward()
{
    while (pos >= 0 && pos < rows.size() && rows[pos].deleted)
        --pos;
}

// After remove() the cursor still stands on the deleted row, so reading it throws until the cursor
// is moved.
const Recordset::Impl::Row &Recordset::Impl::currentRow() const
{
    if (pos < 0 || pos >= rows.size() || rows[pos].deleted)
        throw noCurrent();
    return rows[pos];
}

int Recordset::Impl::requireField(const QString &name) const
{
    const auto it = byName.constFind(name.toLower());
    if (it == byName.constEnd())
        throw Error(ErrorCode::NoSuchField, QStringLiteral("Brak pola %1 w zbiorze rekordów.").arg(name));
    return *it;
}

// Brings the row to what the database now holds, with defaults the engine filled in and changes
// made by triggers. When no row has this rowid, `row` stays as it was.
void Recordset::Impl::rereadRow(Row &row)
{
    QStringList cols;
    for (const QString &n : std::as_const(names))
        cols << quoteIdentifier(n);
    // The rowid comes first and the fields follow in the order of `names`, as readRow() expects
    // them.
    sqlite3_stmt *stmt = db->prepare(QStringLiteral("SELECT rowid, ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                                     quoteIdentifier(table) + QStringLiteral(" WHERE rowid = ?"));
    db->bind(stmt, {row.rowid});
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        row = readRow(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        db->fail(rc);
}

// --- Recordset ----------------------------------------------------------------------------------

Recordset::Recordset() = default;
Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset &&) noexcept = default;
Recordset &Recordset::operator=(Recordset &&) noexcept = default;

bool Recordset::isOpen() const { return d != nullptr; }
void Recordset::close() { d.reset(); }

RecordsetType Recordset::type() const
{
    if (!d)
        throw closed();
    return d->type;
}

bool Recordset::eof() const
{
    if (!d)
        throw closed();
    // When every row is deleted the set is at its end and at its beginning at once, wherever `pos`
    // is, hence the test of the count.
    return d->pos >= d->rows.size() || recordCount() == 0;
}

bool Recordset::bof() const
{
    if (!d)
        throw closed();
    if (d->type == RecordsetType::ForwardOnly)
        return d->rows.isEmpty() && d->forwardDone;
    return d->pos < 0 || recordCount() == 0;
}

void Recordset::moveNext()
{
    if (!d)
        throw closed();
    if (d->mode != Impl::EditMode::None)
        cancelUpdate();
    if (d->type == RecordsetType::ForwardOnly) {
        if (d->rows.isEmpty())
            throw noCurrent();
        d->fetchForward();
        return;
    }
    // Stepping from the last row to the end is allowed; a step from the end is an error.
    if (d->pos >= d->rows.size())
        throw noCurrent();
    ++d->pos;
    d->skipDeletedForward();
}

void Recordset::movePrevious()
{
    if (!d)
        throw closed();
    if (d->type == RecordsetType::ForwardOnly)
        throw Error(ErrorCode::Other, QStringLiteral("Zbiór rekordów pozwala tylko na ruch do przodu."));
    if (d->mode != Impl::EditMode::None)
        cancelUpdate();
    if (d->pos < 0)
        throw noCurrent();
    --d->pos;
    d->skipDeletedBackward();
}

void Recordset::moveFirst()
{
    if (!d)
        throw closed();
    if (d->type == RecordsetType::ForwardOnly) {
        // Starts the scan again unless it is still on its first row.
        requery();
        return;
    }
    d->mode = Impl::EditMode::None;
    d->pos = 0;
    d->skipDeletedForward();
}

void Recordset::moveLast()
{
    if (!d)
        throw closed();
    if (d->type == RecordsetType::ForwardOnly) {
        while (!eof())
            moveNext();
        throw noCurrent();
    }
    d->mode = Impl::EditMode::None;
    d->pos = d->rows.size() - 1;
    d->skipDeletedBackward();
    // The way back ended at -1, so no live row is left. The cursor goes to the end, where
    // moveFirst() leaves it in that case.
    if (d->pos < 0)
        d->pos = d->rows.size();
}

int Recordset::recordCount() const
{
    if (!d)
        throw closed();
    return d->live;
}

int Recordset::absolutePosition() const
{
    if (!d)
        throw closed();
    if (d->pos < 0 || d->pos >= d->rows.size())
        return -1;
    // Counts live rows only: with row 1 of five deleted, `pos` 3 is position 2. The count walks
    // all rows before the cursor.
    int n = 0;
    for (qsizetype i = 0; i < d->pos; ++i)
        n += d->rows[i].deleted ? 0 : 1;
    return n;
}

// Positions count live rows from 0, as absolutePosition() does; a negative one gives the first
// row, and one past the last throws. For a forward-only set moveFirst() runs the query again, so
// each call costs a new scan.
void Recordset::setAbsolutePosition(int position)
{
    moveFirst();
    for (int i = 0; i < position && !eof(); ++i)
        moveNext();
    if (eof())
        throw noCurrent();
}

// The calls from here to fieldIndex() answer for a closed set with 0, an empty result or -1
// instead of throwing.
int Recordset::fieldCount() const { return d ? int(d->names.size()) : 0; }

QString Recordset::fieldName(int index) const { return d ? d->names.value(index) : QString(); }

QStringList Recordset::fieldNames() const { return d ? d->names : QStringList(); }

int Recordset::fieldIndex(const QString &name) const
{
    if (!d)
        return -1;
    return d->byName.value(name.toLower(), -1);
}

Field Recordset::field(int index) const
{
    if (!d)
        throw closed();
    if (index < 0 || index >= d->names.size())
        throw Error(ErrorCode::NoSuchField, QStringLiteral("Brak pola o numerze %1 w zbiorze rekordów.").arg(index));
    // During an edit the fields come from the buffer, so values just set are seen at once, and a
    // record being added can be read although no row stands behind it.
    if (d->mode != Impl::EditMode::None)
        return Field(d->names[index], d->buffer[index], d->defs[index]);
    return Field(d->names[index], d->currentRow().values[index], d->defs[index]);
}

Field Recordset::field(const QString &name) const
{
    if (!d)
        throw closed();
    return field(d->requireField(name));
}

void Recordset::addNew()
{
    if (!d)
        throw closed();
    if (d->type != RecordsetType::Dynaset)
        throw notUpdatable();
    d->mode = Impl::EditMode::Adding;
    d->buffer.clear();
    d->dirty.clear();
    // The defaults are only shown to the reader of the buffer. They are not marked dirty, so
    // update() leaves them out and the engine applies its own.
    for (const ColumnDef *def : std::as_const(d->defs))
        d->buffer << (def ? def->defaultValue : QVariant());
    d->dirty.fill(false, d->names.size());
}

void Recordset::edit()
{
    if (!d)
        throw closed();
    if (d->type != RecordsetType::Dynaset)
        throw notUpdatable();
    // currentRow() may throw, so the mode changes last and a refused edit opens nothing. The
    // values are those read earlier, not fetched again from the database.
    d->buffer = d->currentRow().values;
    d->dirty.fill(false, d->names.size());
    d->mode = Impl::EditMode::Editing;
}

bool Recordset::editing() const { return d && d->mode != Impl::EditMode::None; }

void Recordset::setValue(const QString &name, const QVariant &value)
{
    if (!d)
        throw closed();
    if (d->mode == Impl::EditMode::None)
        throw Error(ErrorCode::Other, QStringLiteral("Zmiana pola %1 bez rozpoczęcia edycji rekordu.").arg(name));
    const int i = d->requireField(name);
    d->buffer[i] = value;
    // Marked even when the value is the same as before, so update() writes it.
    d->dirty[i] = true;
}

void Recordset::update()
{
    if (!d)
        throw closed();
    if (d->mode == Impl::EditMode::None)
        throw Error(ErrorCode::Other, QStringLiteral("Zapis rekordu bez rozpoczęcia edycji."));
    QStringList cols;
    Params values;
    // Only the fields that were set are written, so a change another user made meanwhile to other
    // fields of the row is kept.
    for (int i = 0; i < d->names.size(); ++i) {
        if (d->dirty[i]) {
            cols << quoteIdentifier(d->names[i]);
            values << d->buffer[i];
        }
    }
    const QString table = quoteIdentifier(d->table);
    if (d->mode == Impl::EditMode::Adding) {
        QString sql;
        // An empty column list is not valid SQL, so a record with no field set takes this form.
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList marks;
            marks.fill(QStringLiteral("?"), cols.size());
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
        }
        d->db->execute(sql, values);
        Impl::Row row;
        // Must directly follow the insert, before another one changes the id.
        row.rowid = d->db->lastInsertId();
        d->rereadRow(row);
        // The new row goes to the end, whatever the order of the query, and `pos` does not move: a
        // cursor on row 0 of three stays there, while one at the end (3) now stands on the new
        // row. moveToLastModified() goes to it.
        d->rows << row;
        ++d->live;
        d->lastModified = row.rowid;
    } else {
        Impl::Row &row = d->rows[d->pos];
        if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString &c : std::as_const(cols))
                sets << c + QStringLiteral(" = ?");
            // Last among the values, for the last mark of the statement, in its WHERE.
            values << row.rowid;
            if (d->db->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                                   QStringLiteral(" WHERE rowid = ?"),
                               values) == 0)
                throw Error(ErrorCode::NoCurrentRecord, QStringLiteral("Rekord został w międzyczasie usunięty przez innego użytkownika."));
            d->rereadRow(row);
        }
        d->lastModified = row.rowid;
    }
    // Reached only when nothing was thrown: after a failed statement the edit stays open with its
    // buffer, to be corrected and tried again or cancelled.
    d->mode = Impl::EditMode::None;
}

void Recordset::cancelUpdate()
{
    if (!d)
        throw closed();
    d->mode = Impl::EditMode::None;
    d->buffer.clear();
    d->dirty.clear();
}

void Recordset::remove()
{
    if (!d)
        throw closed();
    if (d->type != RecordsetType::Dynaset)
        throw notUpdatable();
    d->mode = Impl::EditMode::None;
    const Impl::Row &row = d->currentRow();
    d->db->execute(QStringLiteral("DELETE FROM ") + quoteIdentifier(d->table) + QStringLiteral(" WHERE rowid = ?"), {row.rowid});
    // The row is marked, not taken out, so the indices of the others hold. This comes after the
    // DELETE, so a failed one leaves the row in the set. A row that was already gone from the
    // table is marked as well.
    d->rows[d->pos].deleted = true;
    --d->live;
}

qint64 Recordset::lastModified() const { return d ? d->lastModified : 0; }

void Recordset::moveToLastModified()
{
    if (!d)
        throw closed();
    // Looks for the rowid rather than a remembered index, since a requery may have put the row
    // elsewhere; when it is no longer in the set, the call throws.
    for (qsizetype i = 0; i < d->rows.size(); ++i) {
        if (!d->rows[i].deleted && d->rows[i].rowid == d->lastModified) {
            d->pos = i;
            return;
        }
    }
    throw noCurrent();
}

void Recordset::requery()
{
    if (!d)
        throw closed();
    d->load();
}

// Gives the rows from the cursor to the end, the current one included, and leaves the set at its
// end.
QList<QList<QVariant>> Recordset::takeRows()
{
    if (!d)
        throw closed();
    if (d->mode != Impl::EditMode::None)
        cancelUpdate();
    QList<QList<QVariant>> out;
    if (d->type != RecordsetType::ForwardOnly) {
        for (; !eof(); moveNext())
            out.append(d->currentRow().values);
        return out;
    }
    // This row was already fetched from the statement, so it must go out first; stepping on would
    // lose it.
    if (!d->rows.isEmpty())
        out.append(std::move(d->rows.first().values));
    d->rows.clear();
    d->pos = 0;
    d->live = 0;
    if (d->forwardDone)
        return out;
    // Straight from the statement, without a row of the record set's own between.
    const int columns = int(d->names.size());
    int rc;
    while ((rc = sqlite3_step(d->forward)) == SQLITE_ROW) {
        QList<QVariant> row;
        row.reserve(columns);
        // Fields start at column 0 here, as only a dynaset has a rowid before them.
        for (int i = 0; i < columns; ++i)
            row.append(detail::columnValue(d->forward, i));
        out.append(std::move(row));
    }
    // Set before an error is raised, so the statement is not stepped again after it.
    d->forwardDone = true;
    if (rc != SQLITE_DONE)
        d->db->fail(rc);
    return out;
}

}  // namespace kv::db
