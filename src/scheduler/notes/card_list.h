#pragma once

// The scheduler's card list as rules: what it lists (the notes of one register joined to their
// status), the conditions of its filter bar with their descriptions, the date ranges, and the
// note commands it runs on the database (delete, a new status, a new date).

#include "lists/row_version.h"
#include "platform/grid/list_query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The columns of the list, by index.
enum CardColumn {
    ColRegister,
    ColNumber,
    ColStatus,
    ColDate,
    ColDay,
    ColHour,
    ColDuration,
    ColContent,
    ColEnteredBy,
    ColRemarks,
    ColClosed,
    CardColumnCount
};

// The notes of the register `indrte` (0: none active, so nothing) whose status is in the
// dictionary; the count row under "Lp.".
grid::ListQuery cardListDefinition(qint32 indrte);

// The order of the "Lp." column.
inline constexpr const char *kDefaultOrder = "kvter.Rok DESC, kvter.Miesiac DESC, kvter.NumerVal DESC ";

// The days a range of the filter bar ("dzisiaj", "jutro", ..., "tydzien-1") covers; nothing for an
// unknown code.
struct DateRange {
    QDate from;
    QDate to;
};
std::optional<DateRange> dateRange(const QString &code, const QDate &today);

// What the filter bar holds.
struct CardFilter {
    QString range;  // the range code; empty for none
    QVariant kind;  // indrnt; null for none
    QString kindText;
    QVariant status;  // indstt; null for none
    QString statusText;
    QString tresc;
    QString uwagi;
    int month = 0;  // the active month; 0 for none
    int year = 0;
};

// One filled part of the bar: its description "label = value; " and its condition.
struct FilterPart {
    QString label;
    QString value;
    grid::Condition condition;
};

// The parts in the order of their descriptions: range, kind, status, text, remarks, month.
QList<FilterPart> filterParts(const CardFilter &filter, const QDate &today);

// The refusal of a delete of a row of the list, or nothing when the row may go.
std::optional<QString> deleteRefusal(bool readOnly, bool closed, const QString &author, const QString &user);

// ---- the commands on the row the list showed ----
// A command of the list acts on the note its row showed: the note stored under the row's number
// with the row's identity. Another note stored under that number since (the shown one deleted or
// moved, its number given again) is none of the command's.

// The note as a row of the list showed it.
struct ShownNote {
    qint32 indrte = 0;
    QString numer;
    std::optional<qint64> identity;
};

// The shown note as it is stored now, read when a command starts: its version, which the
// command's write must still find, and what the command's question and rules read of it.
struct StoredNote {
    lists::RowVersion version;
    QString tresc;
    QString owner;  // Indoso; empty for none
    bool closed = false;
};

// The shown note stored under its number now; nothing where that number holds no note or another
// note. Throws on a database error.
std::optional<StoredNote> readShownNote(db::Database &database, const ShownNote &shown);

enum class NoteChange {
    Done,
    Gone,     // the shown note is no longer stored under its number: nothing written
    Changed,  // stored there, but saved since `asked` was read: nothing written
    Closed,   // its month was closed since: nothing written
    NotOwn,   // another user's note, which only its author deletes: nothing deleted
};

// Each in one transaction that takes the write lock first, writing only where the note stored
// under the shown number is the shown note as `asked` read it (its identity and version), the
// closed mark and the author read from the stored row there. A failure of the database, the write
// lock held by another user among them, is thrown.
NoteChange deleteShownNote(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                           const QString &user);
NoteChange setShownNoteStatus(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                              qint32 indstt);
NoteChange setShownNoteDate(db::Database &database, const ShownNote &shown, const lists::RowVersion &asked,
                            const QDate &data);

// What the user is told where a command found the shown note gone from its number: moved into
// another register or to another number (looked up by its identity, after the transaction), or
// deleted. Throws on a database error.
QString shownNoteGoneMessage(db::Database &database, const ShownNote &shown);
// ... or saved by another user since the command read it.
QString shownNoteChangedMessage(const QString &numer);

// The note statuses in name order: id and name.
struct NoteStatus {
    qint32 indstt = 0;
    QString nazwa;
};
QList<NoteStatus> noteStatuses(db::Database &database);

}  // namespace kv::scheduler
