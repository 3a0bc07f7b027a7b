#pragma once

// A command acts on the row its user saw: every command that writes, opens or prints a row a list,
// picker, calendar or window showed (delete, move, copy, status, date, settle, "Popraw",
// "Duplikuj", the marked rows' printout, a dictionary's or the users window's save and delete).
//
// The window keeps the row as it showed it (ShownRow): its key, its identity and its version as
// read with it. A list reads the version with its page (shownVersionExpression, carried by the
// list's query); the calendar keeps the row's whole version; a window that showed one row keeps
// the version it read. The command reads the row stored under the key now, with what its
// questions and rules need of it, in one statement (readShownRow), and goes on only where it is
// the row shown in the version shown (an opener: the row shown, in whatever version). Its write
// reads it so again in the transaction that takes the write lock (writeShownRow, or tryShownRow
// for a caller that tells by itself), hands the stored row to the rules, and writes only where
// they allow; another user's write lock offers "Ponów". A row deleted, replaced, moved or saved
// since is not acted on: the user is told what became of it in the editors' words (rowFateMessage)
// and the window reads its rows again. No widgets here.

#include "lists/row_version.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace kv::ui {
class DialogService;
}

namespace kv::lists {

// The row a user saw, as the window showed it.
struct ShownRow {
    // Its table: rows by their key (a register and a number, a counter) or, in a table whose rows
    // keep no identity and whose codes come back (a dictionary, the users), by their rowid
    // (`key` {"rowid"}, its value the rowid read with the row).
    const VersionedTable *table = nullptr;
    RowKind kind = RowKind::Document;  // what the messages call it
    db::Params key;                    // the values of the table's key, as shown
    QString number;                    // what the messages name it by: its number, code or symbol
    // Its identity as read with it, where its table keeps one: a row stored under its key since
    // is another row. Empty: the row under the key is taken for it.
    std::optional<qint64> identity = {};
    // Its version as a list read it with its page: the value of `versionExpression`
    // (shownVersionExpression of its table, as the list's query carried it). Null where none was
    // read.
    QVariant version = {};
    QString versionExpression = {};
    // Its whole version as the window read it (the calendar, a window of one row); a command's
    // first read fills it where it is null, and its write then finds the row so.
    RowVersion seen = {};
};

// A document or note shown by its register and number (`table` keyed so), as the list read it.
ShownRow shownInRegister(const VersionedTable &table, RowKind kind, qint32 registerId, const QString &number,
                         std::optional<qint64> identity = {}, const QVariant &version = {},
                         const QString &versionExpression = {});

// The row of `table` (keyed by {"rowid"}: a dictionary, the users) that "WHERE ..." (`where`, the
// program's own text, its values in `params`) finds first, as a window that shows one row keeps
// it: its rowid and its whole version, read in one statement; nothing where it finds none. Read
// before the window reads the fields it shows: a save between the two reads is told once too
// often, never missed. Database errors are thrown.
std::optional<ShownRow> readRowToShow(db::Database &database, const VersionedTable &table, RowKind kind, const QString &where,
                                      const db::Params &params);

// The SQL expression of a row's version that a list reads with each row (ListQuery::carried): the
// table's version column of `alias` ("kvter.Wersja"), which the engine gives a new number at every
// write of the row's columns but those the table leaves out (its definition's `unversioned`, the
// columns the table's versions leave out), whatever program writes it. Two reads give the same
// value only where nobody wrote the row in between. A table without one is refused.
QString shownVersionExpression(const VersionedTable &table, const QString &alias);
// Whether a list's carried expression is one.
bool isShownVersionExpression(const QString &expression);

// The row stored under the shown row's key now, judged against the shown row.
struct StoredRow {
    RowFate fate;
    RowVersion version;   // as stored; null where no row is stored under the key
    QVariantList values;  // the columns the command reads with it (ShownRowCommand::read)
    QVariant digest;      // its shownVersionExpression, where the shown row carries a version
};

// What a command needs to read, check and tell.
struct ShownRowCommand {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    QString title;                   // of what is told ("Komunikat")
    SeenIn seenIn = SeenIn::List;    // where the row was shown, as the messages say
    QString notDone;                 // what is said was not done: "Nic nie zostało usunięte."
    QString userSymbol;              // whose save since is told as one from another window
    // The columns read with the stored row for the command's questions and rules (the program's
    // own expressions: "Data", "IFNULL(wskzam, 0)", "Indoso"): StoredRow::values, in order.
    QStringList read = {};
    // An opener ("Popraw", "Duplikuj", a printout): the row shown in whatever version it is stored
    // now; only a row deleted, replaced or moved is told.
    bool anyVersion = false;
};

// Reads the row stored under the shown row's key now, with the command's columns, in one
// statement (in the caller's transaction where there is one), and judges it: AsSeen, Deleted or
// Replaced (not yet looked up: lookUpShownRow), or Saved (another version than shown). Database
// errors are thrown.
StoredRow readShownRow(const ShownRowCommand &command, const ShownRow &shown);
// Where the shown row went, once it is gone from its key: looked up by its identity with a plain
// read (a seek on the identity's index), after the command's transaction has ended, so that no
// other user's save waits for it. Moved, or left Deleted or Replaced; nullopt where it is stored
// under its key again (moved away and back): the caller reads it again. Database errors are thrown.
std::optional<RowFate> lookUpShownRow(db::Database &database, const ShownRow &shown, const StoredRow &stored);

// The message for the shown row's fate (rowFateMessage with the command's words).
QString shownRowMessage(const ShownRowCommand &command, const ShownRow &shown, const StoredRow &stored);

// The command of an opener ("Popraw", "Duplikuj", a printout of marked rows): the row shown in
// whatever version it is stored now, told as one seen where `seenIn` says, with `notDone`.
ShownRowCommand openerCommand(db::Database &database, ui::DialogService &dialogs, SeenIn seenIn = SeenIn::List,
                              const QString &notDone = QStringLiteral("Nic nie zostało otwarte."));

// Reads the row stored under the shown row's key (readShownRow) and, where it is the row shown
// (in the version shown, for any but an opener), runs `load` on it in one read transaction with
// that read: whatever `load` reads sees the row the read found, however other users write
// meanwhile (an editor's load of the row its opener showed). `load` asks nothing. A row gone is
// looked up once the read has ended (lookUpShownRow), and read again where it came back.
// Database errors are thrown.
StoredRow loadShownRow(const ShownRowCommand &command, const ShownRow &shown,
                       const std::function<void(const StoredRow &stored)> &load);

// The row as stored now where it is the row shown, in the version shown (any version for an
// opener), `load` run on it as loadShownRow runs it, where given; `shown.seen` then holds its
// version, which the write must still find. Elsewhere the user is told what became of it
// (information icon), nothing is loaded and nothing is given: the window reads its rows again.
// Database errors are thrown.
std::optional<StoredRow> checkShownRow(const ShownRowCommand &command, ShownRow &shown,
                                       const std::function<void(const StoredRow &stored)> &load = {});

// One try of a write on the shown row, with no message: begins a transaction with the write lock,
// reads the stored row (readShownRow) and, where it is as shown (and as `shown.seen` holds it),
// runs `write` on it: true commits, false writes nothing (a rule read from the stored row
// refused: it notes why). Returns the stored row, its fate looked up once the transaction ended
// where it is gone. Another user's write lock and other database errors are thrown, with nothing
// written.
struct ShownRowTry {
    StoredRow stored;
    bool written = false;
};
ShownRowTry tryShownRow(const ShownRowCommand &command, const ShownRow &shown,
                        const std::function<bool(const StoredRow &stored)> &write);

enum class ShownRowWrite {
    Written,  // `write` wrote, and the transaction was committed
    Refused,  // `write` refused: nothing written
    Changed,  // the row is not stored as shown: told, nothing written
    GaveUp,   // another user held the write lock and the user gave up: nothing written
};

// tryShownRow, offering "Ponów" while another user holds the write lock, and telling the user
// what became of a row not stored as shown. Other database errors are thrown.
ShownRowWrite writeShownRow(const ShownRowCommand &command, const ShownRow &shown,
                            const std::function<bool(const StoredRow &stored)> &write);

}  // namespace kv::lists
