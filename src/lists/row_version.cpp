#include "lists/row_version.h"

#include "platform/db/recordset.h"
#include "platform/ui/dialogs.h"

#include <QCryptographicHash>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace kv::lists {

namespace {

// A few column names, found among the names the engine gives a statement's columns.
class ColumnNames {
public:
    explicit ColumnNames(const QStringList &names)
    {
        m_names.reserve(names.size());
        for (const QString &name : names)
            m_names << name.toUtf8();
    }
    bool has(const char *column) const
    {
        const qsizetype length = qsizetype(std::strlen(column));
        return std::any_of(m_names.begin(), m_names.end(), [column, length](const QByteArray &name) {
            return name.size() == length && qstrnicmp(name.constData(), column, length) == 0;
        });
    }

private:
    QList<QByteArray> m_names;
};

QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
}

// The moment of a save as the row holds it, 'YYYY-MM-DD HH:MM:SS', read without the general
// format parser; any other form as a date field reads it.
QDateTime storedStamp(const QString &text)
{
    if (text.size() >= 19 && text.at(10) == u' ' && text.at(13) == u':' && text.at(16) == u':') {
        if (const std::optional<QDate> date = db::storedDateOf(QStringView(text).left(10))) {
            int hms[3] = {};
            bool digits = true;
            for (int part = 0; part < 3; ++part) {
                for (qsizetype i = 11 + part * 3; i < 13 + part * 3; ++i) {
                    const char16_t c = text.at(i).unicode();
                    digits = digits && c >= u'0' && c <= u'9';
                    hms[part] = hms[part] * 10 + (c - u'0');
                }
            }
            if (digits && date->isValid() && QTime::isValid(hms[0], hms[1], hms[2]))
                return QDateTime(*date, QTime(hms[0], hms[1], hms[2]));
        }
    }
    return db::Field(QString(), text, nullptr).toDateTime();
}

struct KindWords {
    const char16_t *subject;  // "Dokument nr", "Kontrahent nr"
    const char16_t *saved;    // "został zapisany"
    const char16_t *it;       // "go", "jej"
    const char16_t *object;   // "dokument", the object of "Zapisać"
};

KindWords wordsOf(RowKind kind)
{
    switch (kind) {
    case RowKind::Note:
        return {u"Notatka nr", u"została zapisana", u"jej", u"notatkę"};
    case RowKind::Contractor:
        return {u"Kontrahent nr", u"został zapisany", u"go", u"kontrahenta"};
    case RowKind::Representative:
        return {u"Przedstawiciel nr", u"został zapisany", u"go", u"przedstawiciela"};
    case RowKind::Document:
        break;
    }
    return {u"Dokument nr", u"został zapisany", u"go", u"dokument"};
}

}  // namespace

RowVersion readRowVersion(db::Database &database, const VersionedTable &table, const db::Params &key)
{
    // The table and its columns are the program's own names. The database keeps the statement
    // prepared for the next save.
    QString sql = QStringLiteral("SELECT * FROM ") + table.table + QStringLiteral(" WHERE ");
    for (qsizetype i = 0; i < table.key.size(); ++i)
        sql += (i > 0 ? QStringLiteral(" AND ") : QString()) + table.key.at(i) + QStringLiteral(" = ?");
    sqlite3_stmt *stmt = database.prepare(sql);
    // Left reset, so that the statement holds nothing between two reads.
    const struct Reset {
        sqlite3_stmt *s;
        ~Reset() { sqlite3_reset(s); }
    } reset{stmt};
    database.bind(stmt, key);
    const int rc = sqlite3_step(stmt);
    RowVersion version;
    if (rc == SQLITE_DONE)
        return version;
    if (rc != SQLITE_ROW)
        database.fail(rc);

    const ColumnNames leftOut(table.leftOut);
    const ColumnNames savedBy(table.savedBy.isEmpty() ? QStringList() : QStringList{table.savedBy});
    const ColumnNames savedAt(table.savedAt.isEmpty() ? QStringList() : QStringList{table.savedAt});
    // Each value as the file holds it, with its type and length, in the order of the table's
    // columns: no two rows give the same bytes, and nothing is converted on the way.
    QByteArray bytes;
    bytes.reserve(1024);
    const int columns = sqlite3_column_count(stmt);
    for (int i = 0; i < columns; ++i) {
        const char *column = sqlite3_column_name(stmt, i);
        if (leftOut.has(column))
            continue;
        const int type = sqlite3_column_type(stmt, i);
        bytes.append(char(type));
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_column_int64(stmt, i);
            bytes.append(reinterpret_cast<const char *>(&n), sizeof n);
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, i);
            bytes.append(reinterpret_cast<const char *>(&d), sizeof d);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const char *data = static_cast<const char *>(type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(stmt, i))
                                                                              : sqlite3_column_blob(stmt, i));
            const qint32 size = sqlite3_column_bytes(stmt, i);
            bytes.append(reinterpret_cast<const char *>(&size), sizeof size);
            bytes.append(data, size);
            break;
        }
        default:
            break;
        }
        // Who saved the row and when, read as text once the value is in the fingerprint.
        if (type != SQLITE_NULL && savedBy.has(column))
            version.savedBy = columnText(stmt, i);
        if (type != SQLITE_NULL && savedAt.has(column))
            version.savedAt = storedStamp(columnText(stmt, i));
    }
    version.fingerprint = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return version;
}

bool savedSince(const RowVersion &loaded, const RowVersion &stored)
{
    return !loaded.isNull() && !stored.isNull() && loaded.fingerprint != stored.fingerprint;
}

QString savedSinceQuestion(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored,
                           const QString &userSymbol)
{
    const KindWords w = wordsOf(kind);
    // Who saved it and when, as far as the row holds them: a write that left them as they were
    // (a status changed from a list) has no saver or moment of its own in the row.
    const bool moved = stored.savedBy != loaded.savedBy || stored.savedAt != loaded.savedAt;
    // The user's own symbol (compared as the database compares symbols, whatever their case):
    // another window of this program, or the same user at another desk.
    const bool own = moved && !userSymbol.isEmpty() && stored.savedBy.compare(userSymbol, Qt::CaseInsensitive) == 0;
    QString text = QString::fromUtf16(w.subject) + u' ' + number + u' ' + QString::fromUtf16(w.saved)
                   + (own ? QStringLiteral(" w innym oknie (lub przez Ciebie na innym stanowisku)")
                          : QStringLiteral(" przez innego użytkownika"));
    QString details;
    if (moved) {
        if (!stored.savedBy.isEmpty() && !own)
            details += QStringLiteral(" (") + stored.savedBy + u')';
        if (stored.savedAt.isValid())
            details += QStringLiteral(" dnia ") + stored.savedAt.toString(QStringLiteral("dd.MM.yyyy"))
                       + QStringLiteral(" o godz. ") + stored.savedAt.toString(QStringLiteral("HH:mm"));
    }
    if (!details.isEmpty())
        text += details + u',';
    return text + QStringLiteral(" po otwarciu ") + QString::fromUtf16(w.it) + QStringLiteral(" w tym oknie. Zapisać ")
           + QString::fromUtf16(w.object)
           + (own ? QStringLiteral(" i zastąpić tamte zmiany?") : QStringLiteral(" i zastąpić zmiany tego użytkownika?"));
}

bool askWriteOver(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number,
                  const RowVersion &loaded, const RowVersion &stored, const QString &userSymbol)
{
    return dialogs.message(savedSinceQuestion(kind, number, loaded, stored, userSymbol), title, ui::Buttons::YesNo,
                           ui::Icon::Question, ui::Button::No)
           == ui::Button::Yes;
}

}  // namespace kv::lists
