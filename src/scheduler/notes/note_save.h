#pragma once

// Saving a scheduler note: the checks of what the user entered, then one transaction that
// deletes the corrected note and writes the note, or one note per date of a recurring entry,
// each under the next free number of its date. Nothing of the save remains unless all of it
// was written.

#include "scheduler/notes/note.h"
#include "shell/numbering.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The field of the editor that takes the focus after a refusal.
enum class NoteFocus { None, Number, Date, DateFrom, DateTo, Day };

// Why a note was not saved, and what the user is told.
struct Refusal {
    enum class Rodzaj {
        Information,      // a message with the information icon
        Warning,     // a message with the warning icon
        NoPeriod,      // `data` lies in no accounting period: the period check warns, then `text` when set
        AskForStatus,  // no status: ask whether to define the statuses now
        Silent,   // a series without a date between its dates: nothing is said
        // Another user deleted the note's register since the editor took it, or made another
        // under its id, or saved it: `text` says so, and the register choosers are to offer the
        // registers as stored.
        RegisterDeleted,
    };
    Rodzaj rodzaj = Rodzaj::Information;
    QString text;
    QDate data;
    NoteFocus field = NoteFocus::None;
};

// The texts of the checks.
QString takenNumberMessage(const QString &numer);
QString statusQuestion();

// True when the month of the date has an accounting period (dboko).
bool periodDefined(db::Database &database, const QDate &data);

// The checks before anything is written, in their order: the number, the date and its period,
// the register's closed month, the series fields, the status. Nothing when the note may be saved.
std::optional<Refusal> checkNote(db::Database &database, const Note &n,
                                     const shell::NumberingReport &report = {});

// A row about to be written: its fields in the table's order.
using Row = QList<std::pair<QString, QVariant>>;
// Checks a row against the table's definition: the refusal's message, or nothing.
using RowCheck = std::function<std::optional<QString>(const QString &table, const Row &row)>;

struct SaveResult {
    bool saved = false;
    std::optional<Refusal> refusal;
    // After a save: "Nowy" for a note that had no stored row, "Popraw" for a correction, and the
    // number of the (first) note written, for the list to move to.
    QString mode;
    QString numer;
    int rows = 0;
    // The number the box shows afterwards: a new note's box takes the number the save took, also
    // when a later step refused.
    QString numberInBox;
    // Nothing written: another user saved the corrected note since `Note::loaded`, and the user is
    // asked whether to write over that save, which this is the version of (lists::askWriteOver).
    lists::RowVersion askWriteOver;
    // Nothing written: the corrected note was deleted since `Note::loaded`, and the user is asked
    // whether to save it again as a new note (saved so with `loaded` null); `numberTaken`: another
    // note is stored under its number now, which the question says.
    bool askDeleted = false;
    bool numberTaken = false;
    // Nothing written: the corrected note was moved into another register, or given another
    // number, since `Note::loaded`; where it is now, which the user is told.
    std::optional<lists::RowPlace> movedTo;
    lists::RowVersion version;  // saved: the (first) note written
};

// The user's rights on the note's register, which the save checks itself, whoever calls it.
struct SaveRights {
    bool viewOnly = true;        // the user may only view the register: nothing is written, and the refusal says why
    QString user;                // the user's symbol
    bool administrator = false;  // an administrator changes other users' notes freely
};

// Writes the note in one transaction that takes the write lock first (BEGIN IMMEDIATE). `now`
// is the moment of the save (Datazap). A user who may only view the register writes nothing and
// is told why; a register deleted since, read first under the lock, is refused
// (Refusal::Rodzaj::RegisterDeleted). The stored note of another user, for one who is no administrator, keeps its date,
// hour, duration, content, description and owner: only its status, kind, remarks and number
// change. A correction of a note that another user saved since `Note::loaded` writes nothing and
// gives that save's version in `askWriteOver`, unless the user's Yes kept with `loaded` covers it. A database failure rolls everything back and is
// thrown to the caller as db::Error.
SaveResult saveNote(db::Database &database, const Note &n, const SaveRights &rights, const QDateTime &now,
                    const RowCheck &check = {}, const shell::NumberingReport &report = {});

}  // namespace kv::scheduler
