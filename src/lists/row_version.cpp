#include "lists/row_version.h"

#include "platform/db/recordset.h"
#include "platform/ui/dialogs.h"
#include "schema/table_builders.h"

#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace kv::lists {

namespace {

// Whether a column the engine names, `length` bytes long, is the table's column `name`, told
// apart as SQLite tells names apart (ASCII letters in either case). Most names differ in length.
bool named(const char *column, qsizetype length, QStringView name)
{
    if (name.size() != length)
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
    for (qsizetype i = 0; i < length; ++i) {
        if (lower(char16_t(uchar(column[i]))) != lower(name.at(i).unicode()))
            return false;
    }
    return true;
}

bool among(const char *column, qsizetype length, const QStringList &names)
{
    return std::any_of(names.begin(), names.end(), [column, length](const QString &name) { return named(column, length, name); });
}

// Column values written one after another as the file holds them, each with its type and length.
// Kept for all the rows of a statement: each version takes a copy of its own bytes.
struct ValueBytes {
    QByteArray bytes = QByteArray(1024, Qt::Uninitialized);
    qsizetype used = 0;

    void append(const void *data, qsizetype size)
    {
        if (used + size > bytes.size())
            bytes.resize(std::max(2 * bytes.size(), used + size));
        std::memcpy(bytes.data() + used, data, size_t(size));
        used += size;
    }
    // Appends the column's value; its type is given back.
    int put(sqlite3_stmt *stmt, int column)
    {
        const int type = sqlite3_column_type(stmt, column);
        const char kind = char(type);
        append(&kind, 1);
        if (type == SQLITE_INTEGER) {
            const qint64 n = sqlite3_column_int64(stmt, column);
            append(&n, sizeof n);
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(stmt, column);
            append(&d, sizeof d);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void *data = type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_column_text(stmt, column))
                                                   : sqlite3_column_blob(stmt, column);
            const qint32 size = sqlite3_column_bytes(stmt, column);
            append(&size, sizeof size);
            if (size > 0)
                append(data, size);
        }
        return type;
    }
};

QString columnText(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
}

struct KindWords {
    const char16_t *subject;  // "Dokument nr", "Kontrahent nr"; "Wpis", "Użytkownik" for a row named by its code
    const char16_t *saved;    // "został zapisany"
    const char16_t *it;       // "go", "jej"
    const char16_t *object;   // "dokument", the object of "Zapisać"
    const char16_t *deleted;  // "został usunięty"
    const char16_t *itAgain;  // "go", "ją": the object of "Zapisać … ponownie"
    const char16_t *asNew;    // "nowy dokument"
    const char16_t *newOne;   // "nowy", "nowa": saved again as what
    const char16_t *moved;    // "został przeniesiony"
    const char16_t *asWhat;   // "dokumentem", "notatką": what it is now
    const char16_t *its;      // "jego", "jej"
    const char16_t *keyWord;  // "numerem", "kodem", "symbolem": under what another row was stored
    const char16_t *another;  // "inny dokument", "inną notatkę": what was stored under it
    const char16_t *listed;   // "dokumenty takie, jakie są zapisane": how a list shows them now
};

KindWords wordsOf(RowKind kind)
{
    switch (kind) {
    case RowKind::Note:
        return {u"Notatka nr",   u"została zapisana", u"jej", u"notatkę",  u"została usunięta", u"ją", u"nową notatkę", u"nowa",
                u"została przeniesiona", u"notatką", u"jej", u"numerem", u"inną notatkę", u"notatki takie, jakie są zapisane"};
    case RowKind::Contractor:
        return {u"Kontrahent nr", u"został zapisany", u"go", u"kontrahenta", u"został usunięty", u"go", u"nowego kontrahenta",
                u"nowy", u"został przeniesiony", u"kontrahentem", u"jego", u"numerem", u"innego kontrahenta",
                u"kontrahentów takich, jacy są zapisani"};
    case RowKind::Representative:
        return {u"Przedstawiciel nr", u"został zapisany", u"go", u"przedstawiciela", u"został usunięty", u"go",
                u"nowego przedstawiciela", u"nowy", u"został przeniesiony", u"przedstawicielem", u"jego", u"numerem",
                u"innego przedstawiciela", u"przedstawicieli takich, jacy są zapisani"};
    case RowKind::Entry:
        return {u"Wpis", u"został zapisany", u"go", u"wpis", u"został usunięty", u"go", u"nowy wpis", u"nowy", u"został przeniesiony",
                u"wpisem", u"jego", u"kodem", u"inny wpis", u"wpisy takie, jakie są zapisane"};
    case RowKind::User:
        return {u"Użytkownik", u"został zapisany", u"go", u"użytkownika", u"został usunięty", u"go", u"nowego użytkownika", u"nowy",
                u"został przeniesiony", u"użytkownikiem", u"jego", u"symbolem", u"innego użytkownika",
                u"użytkowników takich, jacy są zapisani"};
    case RowKind::Register:
        return {u"Rejestr", u"został zapisany", u"go", u"rejestr", u"został usunięty", u"go", u"nowy rejestr", u"nowy",
                u"został przeniesiony", u"rejestrem", u"jego", u"nazwą", u"inny rejestr", u"rejestry takie, jakie są zapisane"};
    case RowKind::Document:
        break;
    }
    return {u"Dokument nr", u"został zapisany", u"go", u"dokument", u"został usunięty", u"go", u"nowy dokument", u"nowy",
            u"został przeniesiony", u"dokumentem", u"jego", u"numerem", u"inny dokument", u"dokumenty takie, jakie są zapisane"};
}

// When the user saw the row: "po odczytaniu listy", "po otwarciu go w tym oknie".
QString sinceText(const KindWords &w, SeenIn seenIn)
{
    switch (seenIn) {
    case SeenIn::List: return QStringLiteral("po odczytaniu listy");
    case SeenIn::Calendar: return QStringLiteral("po odczytaniu kalendarza");
    case SeenIn::Window: break;
    }
    return QStringLiteral("po otwarciu ") + QString::fromUtf16(w.it) + QStringLiteral(" w tym oknie");
}

QString subjectText(const KindWords &w, const QString &number) { return QString::fromUtf16(w.subject) + u' ' + number + u' '; }

const QString kByAnyone = QStringLiteral(" (przez innego użytkownika lub w innym oknie) ");

// Another user's save since the row was seen, by whom and when where the versions tell it.
QString savedStatement(const KindWords &w, const QString &number, const RowVersion &seen, const RowVersion &stored,
                       const QString &userSymbol, QStringView written, SeenIn seenIn, bool *byUser)
{
    // Who saved it and when, as far as the row holds them: a write that left them as they were
    // (a status changed from a list) has no saver or moment of its own in the row. A row seen by
    // its version alone (a list's digest), or one that keeps neither, tells nothing of them.
    const bool known = !seen.isNull() && !stored.isNull()
                       && !(seen.savedBy.isEmpty() && seen.stamp.isEmpty() && stored.savedBy.isEmpty() && stored.stamp.isEmpty());
    const bool moved = known && (stored.savedBy != seen.savedBy || stored.stamp != seen.stamp);
    // The user's own symbol (compared as the database compares symbols, whatever their case):
    // another window of this program, or the same user at another desk.
    const bool own = moved && !userSymbol.isEmpty() && stored.savedBy.compare(userSymbol, Qt::CaseInsensitive) == 0;
    if (byUser)
        *byUser = own;
    QString text = subjectText(w, number) + written.toString()
                   + (own     ? QStringLiteral(" w innym oknie (lub przez Ciebie na innym stanowisku)")
                      : known ? QStringLiteral(" przez innego użytkownika")
                              : QStringLiteral(" przez innego użytkownika (lub w innym oknie)"));
    QString details;
    if (moved) {
        if (!stored.savedBy.isEmpty() && !own)
            details += QStringLiteral(" (") + stored.savedBy + u')';
        if (const QDateTime at = stored.savedAt(); at.isValid())
            details += QStringLiteral(" dnia ") + at.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" o godz. ")
                       + at.toString(QStringLiteral("HH:mm"));
    }
    if (!details.isEmpty())
        text += details + u',';
    return text + u' ' + sinceText(w, seenIn) + QStringLiteral(". ");
}

// Where the columns of a statement go in a row's version, told by their names once for all the
// rows it finds.
struct VersionColumns {
    int identity = -1;
    // Each value as the file holds it, with its type and length, in the order of the table's
    // columns: no two rows give the same bytes, and nothing is converted on the way. The bytes are
    // kept as they are: a row of a few hundred bytes is compared faster than it is hashed. The
    // settlement's values and the stamps of the last save go after the row's own values, so that
    // the question can tell which of them changed.
    QVarLengthArray<int, 32> own;
    QVarLengthArray<int, 2> shared;   // the columns shared with the settlement
    QVarLengthArray<int, 4> settled;  // the settlement's
    // Those of who saved the row (true) and when (false), written last.
    QVarLengthArray<std::pair<int, bool>, 2> stamps;
};

// The statement's columns from `first` to before `end` as the table's row.
VersionColumns versionColumns(sqlite3_stmt *stmt, const VersionedTable &table, int first, int end)
{
    VersionColumns columns;
    for (int i = first; i < end; ++i) {
        const char *column = sqlite3_column_name(stmt, i);
        const qsizetype length = qsizetype(std::strlen(column));
        // The identity tells the row from another, not one save of it from another: kept apart.
        if (named(column, length, schema::kRowIdentity)) {
            columns.identity = i;
            continue;
        }
        // The row's version tells that it was written, not what: what a save since changed is
        // told by the values themselves (a settlement alone, or a save).
        if (named(column, length, schema::kRowVersion))
            continue;
        if (among(column, length, table.leftOut))
            continue;
        const bool by = !table.savedBy.isEmpty() && named(column, length, table.savedBy);
        const bool at = !by && !table.savedAt.isEmpty() && named(column, length, table.savedAt);
        if (by || at)
            columns.stamps.append({i, by});
        else if (among(column, length, table.settlement))
            columns.settled.append(i);
        else if (among(column, length, table.shared))
            columns.shared.append(i);
        else
            columns.own.append(i);
    }
    return columns;
}

// The version of the row the statement stands on; `bytes` is worked in.
RowVersion versionOfRow(sqlite3_stmt *stmt, const VersionColumns &columns, ValueBytes &bytes)
{
    RowVersion version;
    if (columns.identity >= 0 && sqlite3_column_type(stmt, columns.identity) == SQLITE_INTEGER)
        version.identity = sqlite3_column_int64(stmt, columns.identity);
    bytes.used = 0;
    for (const int i : columns.own)
        bytes.put(stmt, i);
    version.ownSize = bytes.used;
    for (const int i : columns.shared)
        bytes.put(stmt, i);
    version.sharedSize = bytes.used - version.ownSize;
    for (const int i : columns.settled)
        bytes.put(stmt, i);
    version.settlementSize = bytes.used - version.ownSize - version.sharedSize;
    for (const auto &[i, by] : columns.stamps) {
        // As text too, once the value is in the fingerprint as the file holds it.
        if (bytes.put(stmt, i) != SQLITE_NULL)
            (by ? version.savedBy : version.stamp) = columnText(stmt, i);
    }
    version.fingerprint = QByteArray(bytes.bytes.constData(), bytes.used);
    return version;
}

// Steps through the rows the statement text finds with `params`; `row` returns false to stop.
void stepRows(db::Database &database, const QString &sql, const db::Params &params, const std::function<bool(sqlite3_stmt *)> &row)
{
    sqlite3_stmt *stmt = database.prepare(sql);
    // Left reset, so that the statement holds nothing between two reads.
    const struct Reset {
        sqlite3_stmt *s;
        ~Reset() { sqlite3_reset(s); }
    } reset{stmt};
    database.bind(stmt, params);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            database.fail(rc);
        if (!row(stmt))
            return;
    }
}

// The version of the row the statement text finds with `params`.
RowVersion versionOf(db::Database &database, const VersionedTable &table, const QString &sql, const db::Params &params)
{
    RowVersion version;
    stepRows(database, sql, params, [&](sqlite3_stmt *stmt) {
        ValueBytes bytes;
        version = versionOfRow(stmt, versionColumns(stmt, table, 0, sqlite3_column_count(stmt)), bytes);
        return false;
    });
    return version;
}

}  // namespace

RowVersion readRowVersion(db::Database &database, const VersionedTable &table, const db::Params &key)
{
    // The table and its columns are the program's own names. The database keeps the statement
    // prepared for the next save.
    QString sql;
    sql.reserve(64);
    sql += u"SELECT * FROM ";
    sql += table.table;
    for (qsizetype i = 0; i < table.key.size(); ++i) {
        sql += i > 0 ? u" AND " : u" WHERE ";
        sql += table.key.at(i);
        sql += u" = ?";
    }
    return versionOf(database, table, sql, key);
}

RowVersion readRowVersionAt(db::Database &database, const VersionedTable &table, qint64 rowid)
{
    return versionOf(database, table, QStringLiteral("SELECT * FROM ") + table.table + QStringLiteral(" WHERE rowid = ?"), {rowid});
}

void forEachRowWithVersion(db::Database &database, const VersionedTable &table, const QString &sql, const db::Params &params,
                           int values, const std::function<void(const QList<QVariant> &values, RowVersion &&version)> &row)
{
    std::optional<VersionColumns> columns;
    ValueBytes bytes;
    QList<QVariant> read;
    stepRows(database, sql, params, [&](sqlite3_stmt *stmt) {
        if (!columns)
            columns = versionColumns(stmt, table, values, sqlite3_column_count(stmt));
        read.clear();
        read.reserve(values);
        for (int i = 0; i < values; ++i)
            read << db::columnValue(stmt, i);
        row(read, versionOfRow(stmt, *columns, bytes));
        return true;
    });
}

QDateTime RowVersion::savedAt() const
{
    return stamp.isEmpty() ? QDateTime() : db::Field(QString(), stamp, nullptr).toDateTime();
}

bool anotherRow(const RowVersion &loaded, const RowVersion &stored)
{
    return !loaded.isNull() && !stored.isNull() && loaded.identity != stored.identity;
}

bool savedSince(const RowVersion &loaded, const RowVersion &stored)
{
    return !loaded.isNull() && !stored.isNull() && !anotherRow(loaded, stored) && loaded.fingerprint != stored.fingerprint;
}

bool settledSince(const RowVersion &loaded, const RowVersion &stored)
{
    return !loaded.isNull() && !stored.isNull() && !anotherRow(loaded, stored) && loaded.settlement() != stored.settlement();
}

QString savedSinceStatement(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored,
                            const QString &userSymbol, QStringView written, bool *byUser)
{
    return savedStatement(wordsOf(kind), number, loaded, stored, userSymbol, written, SeenIn::Window, byUser);
}

QString rowFateStatement(RowKind kind, const QString &number, const RowFate &fate, SeenIn seenIn, const RowVersion &seen,
                         const RowVersion &stored, const QString &userSymbol, QStringView written)
{
    const KindWords w = wordsOf(kind);
    const QString since = sinceText(w, seenIn);
    switch (fate.kind) {
    case RowFate::Kind::AsSeen: return {};
    case RowFate::Kind::Deleted: return subjectText(w, number) + QString::fromUtf16(w.deleted) + kByAnyone + since + QStringLiteral(". ");
    case RowFate::Kind::Replaced:
        return subjectText(w, number) + QString::fromUtf16(w.deleted) + kByAnyone + since + QStringLiteral(", a pod ")
               + QString::fromUtf16(w.its) + u' ' + QString::fromUtf16(w.keyWord) + QStringLiteral(" zapisano ")
               + QString::fromUtf16(w.another) + QStringLiteral(". ");
    case RowFate::Kind::Moved:
        return subjectText(w, number) + QString::fromUtf16(w.moved) + kByAnyone + since + QStringLiteral(" i jest teraz ")
               + QString::fromUtf16(w.asWhat) + QStringLiteral(" nr ") + fate.place.number + QStringLiteral(" w rejestrze „")
               + fate.place.registerName + QStringLiteral("”. ");
    case RowFate::Kind::Saved: break;
    }
    return savedStatement(w, number, seen, stored, userSymbol, written.isEmpty() ? QStringView(w.saved) : written, seenIn,
                          nullptr);
}

QString rowFateMessage(RowKind kind, const QString &number, const RowFate &fate, SeenIn seenIn, QStringView notDone,
                       const RowVersion &seen, const RowVersion &stored, const QString &userSymbol)
{
    const QString text = QString(rowFateStatement(kind, number, fate, seenIn, seen, stored, userSymbol) + notDone).trimmed();
    if (seenIn == SeenIn::Window)
        return text;
    return text + (seenIn == SeenIn::List ? QStringLiteral(" Lista pokazuje teraz ") : QStringLiteral(" Kalendarz pokazuje teraz "))
           + QString::fromUtf16(wordsOf(kind).listed) + u'.';
}

QStringView documentWrittenSince(const RowVersion &loaded, const RowVersion &stored)
{
    if (!settledSince(loaded, stored))
        return u"został zapisany";
    return loaded.own() != stored.own() ? u"został zapisany i rozliczony" : u"został rozliczony";
}

QString savedSinceQuestion(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored,
                           const QString &userSymbol, bool keepsShared)
{
    const KindWords w = wordsOf(kind);
    // Only documents are settled (purchase documents): what the settlement wrote meanwhile stays,
    // and the question says so. A settlement that wrote a remark besides the payment is still a
    // settlement alone; the save keeps that remark unless its user wrote one of his own.
    const bool settled = kind == RowKind::Document && settledSince(loaded, stored);
    const bool ownChanged = loaded.own() != stored.own();
    const bool sharedReplaced = !keepsShared && loaded.shared() != stored.shared();
    const QStringView saved = kind == RowKind::Document ? documentWrittenSince(loaded, stored) : QStringView(w.saved);
    bool own = false;
    const QString text = savedSinceStatement(kind, number, loaded, stored, userSymbol, saved, &own);
    if (settled && !ownChanged) {
        return text + (sharedReplaced ? QString::fromUtf16(u"Zapis zachowa kwotę i datę zapłaty z tego rozliczenia, a jego uwagi "
                                                           u"zastąpi uwagami z tego okna. ")
                                      : QStringLiteral("Zapis zachowa to rozliczenie. "))
               + QStringLiteral("Zapisać dokument?");
    }
    const QString changes = settled ? QStringLiteral("pozostałe zmiany") : QStringLiteral("zmiany");
    return text + (settled ? QStringLiteral("Zapis zachowa to rozliczenie. ") : QString()) + QStringLiteral("Zapisać ")
           + QString::fromUtf16(w.object) + QStringLiteral(" i zastąpić ")
           + (own ? (settled ? changes : QStringLiteral("tamte zmiany")) : changes + QStringLiteral(" tego użytkownika")) + u'?';
}

bool agreedTo(const RowVersion &loaded, const RowVersion &stored, const QString &question)
{
    return loaded.agreed && !stored.isNull() && loaded.agreed->identity == stored.identity
           && loaded.agreed->fingerprint == stored.fingerprint && loaded.agreed->question == question;
}

void keepAgreement(RowVersion &loaded, const RowVersion &stored, const QString &question)
{
    loaded.agreed = Agreement{stored.fingerprint, stored.identity, question};
}

bool mustAskWriteOver(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored,
                      const QString &userSymbol, bool keepsShared)
{
    // The question's words are made only where a Yes is kept to be compared with.
    return savedSince(loaded, stored)
           && !(loaded.agreed && agreedTo(loaded, stored, savedSinceQuestion(kind, number, loaded, stored, userSymbol, keepsShared)));
}

bool askWriteOver(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number, RowVersion &loaded,
                  const RowVersion &stored, const QString &userSymbol, bool keepsShared)
{
    const QString question = savedSinceQuestion(kind, number, loaded, stored, userSymbol, keepsShared);
    if (agreedTo(loaded, stored, question))
        return true;
    if (dialogs.message(question, title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
        return false;
    keepAgreement(loaded, stored, question);
    return true;
}

bool deletedSince(const RowVersion &loaded, const RowVersion &stored)
{
    return !loaded.isNull() && (stored.isNull() || anotherRow(loaded, stored));
}

RowVersion savedAgainAsNew()
{
    RowVersion version;
    version.againAsNew = true;
    return version;
}

QString deletedSinceStatement(RowKind kind, const QString &number)
{
    return rowFateStatement(kind, number, {RowFate::Kind::Deleted}, SeenIn::Window);
}

QString deletedSinceQuestion(RowKind kind, const QString &number, bool replaced)
{
    const KindWords w = wordsOf(kind);
    const RowFate fate{replaced ? RowFate::Kind::Replaced : RowFate::Kind::Deleted};
    return rowFateStatement(kind, number, fate, SeenIn::Window) + QStringLiteral("Zapisać ") + QString::fromUtf16(w.itAgain)
           + QStringLiteral(" ponownie jako ") + QString::fromUtf16(w.asNew) + u'?';
}

QString savedAgainMessage(RowKind kind, const QString &loadedNumber, const QString &number)
{
    const KindWords w = wordsOf(kind);
    return QString::fromUtf16(w.subject) + u' ' + loadedNumber + u' ' + QString::fromUtf16(w.saved)
           + QStringLiteral(" ponownie jako ") + QString::fromUtf16(w.newOne) + QStringLiteral(" pod numerem ") + number + u'.';
}

void tellSavedAgain(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &loadedNumber,
                    const QString &number)
{
    if (number != loadedNumber)
        dialogs.message(savedAgainMessage(kind, loadedNumber, number), title, ui::Buttons::Ok, ui::Icon::Information);
}

std::optional<RowPlace> findMovedRow(db::Database &database, const VersionedTable &table, const RowVersion &loaded)
{
    if (table.registers.isEmpty() || table.key.size() < 2 || !loaded.identity)
        return std::nullopt;
    // The table, the registers and their columns are the program's own names. The identity's index
    // finds the row by one seek (a file without the index is brought up to the structure before
    // the program works on it). Runs only for a row gone from its key, after the save's
    // transaction (findGoneRow).
    const QString &reg = table.key.at(0);
    const QString sql = QStringLiteral("SELECT d.%1, d.%2, r.nazwa FROM %3 d LEFT JOIN %4 r ON r.%1 = d.%1 WHERE d.%5 = ? LIMIT 1")
                            .arg(reg, table.key.at(1), table.table, table.registers, QString::fromUtf16(schema::kRowIdentity));
    std::optional<RowPlace> place;
    database.forEachRow(sql, {*loaded.identity}, [&place](const QVariantList &row) {
        place = RowPlace{row.at(0).toInt(), row.at(2).toString(), row.at(1).toString()};
        return false;
    });
    return place;
}

GoneRow findGoneRow(db::Database &database, const VersionedTable &table, const RowVersion &loaded, const db::Params &key)
{
    GoneRow gone;
    const std::optional<RowPlace> place = findMovedRow(database, table, loaded);
    if (!place)
        return gone;
    const bool back = key.size() >= 2 && place->registerId == key.at(0).toInt() && place->number == key.at(1).toString();
    gone.fate = back ? GoneRow::Fate::Back : GoneRow::Fate::Moved;
    gone.place = *place;
    return gone;
}

QString movedSinceStatement(RowKind kind, const QString &number, const RowPlace &place)
{
    return rowFateStatement(kind, number, {RowFate::Kind::Moved, place}, SeenIn::Window);
}

QString movedSinceMessage(RowKind kind, const QString &number, const RowPlace &place)
{
    const KindWords w = wordsOf(kind);
    return movedSinceStatement(kind, number, place) + QStringLiteral("Zmiany z tego okna nie zostały zapisane: otwórz ")
           + QString::fromUtf16(w.itAgain) + QStringLiteral(" tam i wprowadź je ponownie.");
}

void tellMovedSince(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number,
                    const RowPlace &place)
{
    dialogs.message(movedSinceMessage(kind, number, place), title, ui::Buttons::Ok, ui::Icon::Information);
}

bool askSaveDeleted(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number, bool replaced)
{
    return dialogs.message(deletedSinceQuestion(kind, number, replaced), title, ui::Buttons::YesNo, ui::Icon::Question,
                           ui::Button::No)
           == ui::Button::Yes;
}

}  // namespace kv::lists
