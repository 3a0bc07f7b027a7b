#pragma once

// The scheduler's card list as rules: what it lists (the notes of one register joined to their
// status), the conditions of its filter bar with their descriptions, the date ranges, and the
// note commands it runs on the database (delete, a new status, a new date).

#include "lists/shown_row_check.h"
#include "platform/grid/list_query.h"

#include <QDate>
#include <QDateTime>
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

// The status and date commands with no note chosen (an empty list): the note of no number is
// missing.
QString noNoteChosenMessage();

// The refusal of a delete of a row of the list, or nothing when the row may go.
std::optional<QString> deleteRefusal(bool readOnly, bool closed, const QString &author, const QString &user);

// ---- the commands on the row the list showed ----
// A command of the list acts on the note its row showed (lists/shown_row_check.h): the note stored
// under the row's number with the row's identity, in the version the list read with its page.
// Another note stored under that number since (the shown one deleted or moved, its number given
// again), or the shown note saved since, is none of the command's: the user is told, and the list
// is read again.

// The command's check and messages: in the list, title "Komunikat", `notDone` ending what is told.
lists::ShownRowCommand noteCommand(db::Database &database, ui::DialogService &dialogs, const QString &user,
                                   const QString &notDone);

// What the delete's question and rules read of the stored note, with it (noteCommand reads it).
struct StoredNote {
    QString tresc;
    QString owner;  // Indoso; empty for none
    bool closed = false;
};
StoredNote storedNote(const lists::StoredRow &stored);

enum class NoteChange {
    Done,
    Changed,  // the shown note is not stored as shown: told, nothing written
    Closed,   // its month was closed since: nothing written
    NotOwn,   // another user's note, which only its author deletes: nothing deleted
    GaveUp,   // another user held the write lock and the user gave up: nothing written
};

// Each in one transaction that takes the write lock first, writing only where the note stored
// under the shown number is the shown note as shown (its identity and version), the closed mark
// and the author read with the stored row there; another user's write lock offers "Ponów".
// Another failure of the database is thrown.
NoteChange deleteShownNote(const lists::ShownRowCommand &command, const lists::ShownRow &shown);
// The status with the save stamp `savedAt` where one is given (the reminder window's).
NoteChange setShownNoteStatus(const lists::ShownRowCommand &command, const lists::ShownRow &shown, qint32 indstt,
                              const std::optional<QDateTime> &savedAt = std::nullopt);
NoteChange setShownNoteDate(const lists::ShownRowCommand &command, const lists::ShownRow &shown, const QDate &data);

// The note statuses in name order: id and name.
struct NoteStatus {
    qint32 indstt = 0;
    QString nazwa;
};
QList<NoteStatus> noteStatuses(db::Database &database);

}  // namespace kv::scheduler
