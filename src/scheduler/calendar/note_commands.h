#pragma once

// The calendar's note commands as rules: deleting the note under the cursor, a new status, moving
// a note by drag and drop, the one-note clipboard with its copy and paste. Each takes the note's
// key read by the window before any question was asked, and leaves messages to the window.

#include "scheduler/calendar/grid.h"
#include "scheduler/notes/note_save.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// A message for the user.
struct UserMessage {
    enum class Icon { Information, Warning, Exclamation };
    QString text;
    QString title;   // empty: the program's title
    Icon icon = Icon::Information;
};

// Every command acts on the note the calendar showed: the row of the key's identity, as the key's
// version holds it. A note deleted since (another one perhaps stored under its number), moved into
// another register or saved since is left as it is; the user is told what became of it, and the
// calendar is read again (`stale`).
struct CommandResult {
    bool done = false;
    std::optional<UserMessage> message;
    bool stale = false;  // the note is not stored as shown
    // The register written into was deleted since the calendar showed it: `message` says so,
    // and the register choosers are to offer the registers as stored.
    bool registerGone = false;
};

// Whether the note may be deleted from the calendar (done): refused for a note not stored as shown,
// another user's note or a note of a closed month. Read before the user is asked.
CommandResult calendarDeleteRefusal(db::Database &database, const NoteKey &key, const QString &user);
// Deletes the note in one transaction that checks it as calendarDeleteRefusal does. A database
// failure is thrown.
CommandResult deleteFromCalendar(db::Database &database, const NoteKey &key, const QString &user);

// The note's new status, stamped with the moment, in one transaction. A database failure is thrown.
CommandResult setStatusFromCalendar(db::Database &database, const NoteKey &key, qint32 indstt, const QDateTime &now,
                                    const QString &user);

// A note moved to another day (and band, and register). `label` is the band's label, empty to
// keep the hour; `rejestr` above 0 moves the note into that register under its number.
struct NoteMove {
    NoteKey key;
    QDate data;
    QString label;
    qint32 rejestr = 0;
    QString registerName{};  // the target register's, as shown
    QByteArray registerStored{};  // its row as shown (shell::readRegisterVersion)
};
struct MoveResult {
    bool moved = false;
    std::optional<UserMessage> message;
    bool stale = false;  // the note is not stored as shown
    bool registerGone = false;  // as CommandResult's
};
// Writes the date with its month and year, the hour and the register, in one transaction.
// Refused, writing nothing: a note not stored as shown, a target register not stored as shown, a note
// of a closed month, a date outside the accounting periods, a closed month of the target register,
// a number the target register holds already.
MoveResult MoveNote(db::Database &database, const NoteMove &p, const CalendarHours &hours, const QString &user = {});

// The program's one-note clipboard of the calendar; a register id above 0 means it holds a note.
struct TerSchowek {
    qint32 Indrte = 0;
    QVariant CzasTrw;
    qint32 Indstt = 0;
    QVariant Indrnt;
    QString Tresc;
    QString Uwagi;
};

// Copies the note into the clipboard; a key of no note leaves it as it was, a note no longer
// stored (another one perhaps under its number) empties it.
void RTKopiuj(db::Database &database, const NoteKey &key, TerSchowek &clipboard);

// Where a paste goes, who pastes and when: the moment is the new note's save stamp.
struct Paste {
    QDate data;
    QString hour;     // "h:mm" of the band
    qint32 rejestr = 0;
    QString user;
    QDateTime now;
    QString registerName{};  // as shown
    QByteArray registerStored{};  // its row as shown (shell::readRegisterVersion)
};
struct PasteResult {
    bool pasted = false;
    QString numer;
    std::optional<UserMessage> message;
    bool registerGone = false;  // as CommandResult's
};
// Adds the clipboard's note as a new note of the register under its next number, in one
// transaction. Refused: a date outside the accounting periods, a closed month of the register, the
// register not stored as shown (read first under the write lock), no number to give, a row the table's
// definition refuses. A database failure is thrown.
PasteResult RTWklej(db::Database &database, const TerSchowek &clipboard, const Paste &w, const RowCheck &check = {});

// "hh:mm:ss" of an hour text ("7:30"), clamped into the day; null for no time.
QVariant hourToStore(const QString &hour);

}  // namespace kv::scheduler
