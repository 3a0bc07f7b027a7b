#pragma once

// Two users can hold one stored row in two editors. The editor keeps the version of the row it
// loaded; its save reads the row's version again inside its transaction and, when another user
// saved the row since, writes nothing, ends the transaction and asks whether to write over the
// other user's changes. A Yes is kept with the loaded version and covers the stored version it
// was asked about and what the question said: the save, and any later save of the editor (after
// one that failed or was cancelled), writes without asking while the row is still stored so and
// the question would say the same, and asks again otherwise. A row moved into another register
// (or given another number) since it was loaded is found by its identity, once the save's
// transaction has ended, and named. No widgets here.

#include "platform/db/database.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

namespace kv::ui {
class DialogService;
}

namespace kv::lists {

// The user's Yes to the question about another user's save of a row, as the editor keeps it
// with the version it loaded: the stored version asked about, and the question answered.
struct Agreement {
    QByteArray fingerprint;
    std::optional<qint64> identity;
    QString question;
};

// A stored row as it was read: its values as the file holds them, and who saved it last and
// when, as far as the table keeps them.
struct RowVersion {
    // Empty: no stored row (a new record, or a row gone). Else the row's own values, then those it
    // shares with its settlement, then those of its settlement, then the saver and the moment of
    // the last save.
    QByteArray fingerprint;
    QString savedBy;  // the user's symbol as the row holds it; empty where it holds none
    QString stamp;    // the moment of that save as the row holds it; empty where it holds none
    // The row's identity (schema::kRowIdentity), where its table keeps one: given at the row's
    // insert and never to another row, where a number can come back after a delete.
    std::optional<qint64> identity = {};
    // Held in place of a version once the user agreed to save again, as a new row, the row
    // deleted since it was loaded (savedAgainAsNew): the save writes a new row under a new number
    // of its register, whatever is stored under the loaded number.
    bool againAsNew = false;
    // Held with the version loaded once the user agreed to write over another user's save of the
    // row since (askWriteOver); cleared by a save that wrote.
    std::optional<Agreement> agreed = {};
    qsizetype ownSize = 0;         // the bytes of the row's own values, first in the fingerprint
    qsizetype sharedSize = 0;      // the bytes of the values shared with the settlement, after them
    qsizetype settlementSize = 0;  // the bytes of the settlement's values, after those
    bool isNull() const { return fingerprint.isEmpty(); }
    // The moment of the save read from the stamp; invalid where there is none or it reads as no
    // moment. Read when asked for: a save that finds nothing to ask about never reads it.
    QDateTime savedAt() const;
    QByteArrayView own() const { return QByteArrayView(fingerprint).first(ownSize); }
    QByteArrayView shared() const { return QByteArrayView(fingerprint).sliced(ownSize, sharedSize); }
    QByteArrayView settlement() const { return QByteArrayView(fingerprint).sliced(ownSize + sharedSize, settlementSize); }
};

// How a table's rows are told apart for this.
struct VersionedTable {
    QString table;
    QStringList key;  // the key's columns, whose values are given in this order
    QString savedBy;  // the column of the user who saved the row last; empty when the table has none
    QString savedAt;  // the column of the moment of that save; empty for none
    // Columns left out of the fingerprint: kept up to date by the writes of other rows (links
    // between rows), and carried over from the stored row by the row's own save.
    QStringList leftOut;
    // The columns of the row's settlement (what was paid, and when), written by the settlement
    // alone and carried over by the row's own save as they stand when it writes. Another user's
    // settlement since the row was loaded is asked about as such.
    QStringList settlement = {};
    // Columns the row's own save and its settlement both write (a remark), kept apart from the
    // row's other values: a settlement that wrote them is still a settlement alone.
    QStringList shared = {};
    // The table of the registers the key's first column names, where rows move between registers
    // (and their numbers change) keeping their identity; empty where rows never move.
    QString registers = {};
};

// The stored row's version, read in one statement; a null version when there is no such row.
// An editor reads it before it reads the row's fields: a save by another user between the two
// reads is then asked about once too often, never missed. Database errors are thrown.
RowVersion readRowVersion(db::Database &database, const VersionedTable &table, const db::Params &key);
// The same for the row of that rowid, as a save reads the row it has just inserted, without a
// lookup by its key.
RowVersion readRowVersionAt(db::Database &database, const VersionedTable &table, qint64 rowid);
// The rows `sql` finds with `params`, each with the values of its first `values` columns (as
// db::Database::forEachRow gives them) and the version of the table's row it stands on, read from
// all the columns after those: `sql` selects the values, then the row's every column (`alias.*`).
// A window that shows many rows reads their versions so in the statement that reads the rows,
// each byte for byte the version readRowVersion reads of the row as stored then. Database errors
// are thrown.
void forEachRowWithVersion(db::Database &database, const VersionedTable &table, const QString &sql, const db::Params &params,
                           int values, const std::function<void(const QList<QVariant> &values, RowVersion &&version)> &row);

// True when the row stored now is the one `loaded` was read from, changed: another user saved it
// since. Nothing was loaded (a new record), nothing is stored (a row gone), or another row is
// stored under its key (anotherRow), is no such case.
bool savedSince(const RowVersion &loaded, const RowVersion &stored);

// True when another user settled the row since `loaded` was read.
bool settledSince(const RowVersion &loaded, const RowVersion &stored);

// What the question calls the row: a document, a note, a contractor or a representative by its
// number, a dictionary's entry by its code, a program user by his symbol, a register by its name.
enum class RowKind { Document, Note, Contractor, Representative, Entry, User, Register };

// The question asked when another user saved the row since it was loaded, naming the row by its
// number (a document's or note's number, a contractor's or representative's key, as its editor
// shows them) and, where the row holds them and they moved since it was loaded, that user and
// the moment of the save. A save under `userSymbol`, the symbol of the user asked, is told as a
// save from another window (or by the same user elsewhere). A settlement made meanwhile is named,
// and that the save keeps it; `keepsShared` tells whether the save keeps with it the shared values
// (the remark) as the settlement left them, or writes its own over them.
QString savedSinceQuestion(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored,
                           const QString &userSymbol, bool keepsShared = true);

// True when the user's Yes kept with `loaded` covers `question` about the row stored as `stored`:
// asked about that very version, in the same words.
bool agreedTo(const RowVersion &loaded, const RowVersion &stored, const QString &question);
// Keeps the user's Yes to `question` about the row stored as `stored` with `loaded`.
void keepAgreement(RowVersion &loaded, const RowVersion &stored, const QString &question);

// True when a save must ask before it writes over the row stored as `stored`: another user saved
// it since `loaded` was read, and no Yes kept with `loaded` covers the question due now.
bool mustAskWriteOver(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored,
                      const QString &userSymbol, bool keepsShared = true);

// Asks it (question icon, Yes and No, No the default) unless a Yes kept with `loaded` covers it;
// a Yes is kept there. True for Yes: the save may write over `stored`.
bool askWriteOver(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number,
                  RowVersion &loaded, const RowVersion &stored, const QString &userSymbol, bool keepsShared = true);

// How another user wrote a document since it was loaded: "został zapisany", "został rozliczony",
// or both where the settlement came with other changes.
QStringView documentWrittenSince(const RowVersion &loaded, const RowVersion &stored);

// The question's first sentence, for a question of its own: the row, how it was written since it
// was loaded (`written`, "został rozliczony"), by whom and when, ending in a blank. `byUser` tells
// whether it was written under `userSymbol`.
QString savedSinceStatement(RowKind kind, const QString &number, const RowVersion &loaded, const RowVersion &stored,
                            const QString &userSymbol, QStringView written, bool *byUser = nullptr);

// True when the row stored now under the key `loaded` was read by is another row: the loaded one
// was deleted, and its number given to a new row, since. Told by the rows' identities.
bool anotherRow(const RowVersion &loaded, const RowVersion &stored);

// True when a stored row was loaded and it is stored no more under its key: none is stored there
// now, or another row is. It may have been moved (findGoneRow).
bool deletedSince(const RowVersion &loaded, const RowVersion &stored);

// What the editor holds once its user agreed to save the deleted row again as a new one.
RowVersion savedAgainAsNew();

// The question asked when the row was deleted since it was loaded (by whom and when the tables do
// not keep): whether to save it again as a new row. `replaced`: another row is stored under its
// number (or code) now, which the question says.
QString deletedSinceQuestion(RowKind kind, const QString &number, bool replaced = false);
// Its first sentence, for a message of its own, ending in a blank.
QString deletedSinceStatement(RowKind kind, const QString &number);

// What is told after the deleted row was saved again as a new one under `number`, where it
// differs from the number it was loaded under.
QString savedAgainMessage(RowKind kind, const QString &loadedNumber, const QString &number);
// Tells it (information icon) where the numbers differ.
void tellSavedAgain(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &loadedNumber,
                    const QString &number);

// Where a row is stored now, found by its identity: its register and number.
struct RowPlace {
    qint32 registerId = 0;
    QString registerName;
    QString number;
};

// What became of a row since its user saw it.
struct RowFate {
    enum class Kind {
        AsSeen,    // stored as seen
        Deleted,   // no row holds it any more
        Replaced,  // deleted, and another row stored under its number (or code) since
        Moved,     // stored under another register or number: `place`
        Saved,     // stored where it was, saved by another user (or in another window) since
    };
    Kind kind = Kind::AsSeen;
    RowPlace place = {};
};

// Where the user saw the row, which what is told of it names: opened in an editor or a window of
// its own ("po otwarciu go w tym oknie"), in a list or a picker ("po odczytaniu listy"), or in the
// calendar ("po odczytaniu kalendarza").
enum class SeenIn { Window, List, Calendar };

// What is told of a row that is not stored as its user saw it, in the editors' words, ending in a
// blank: "Dokument nr 12 został usunięty (przez innego użytkownika lub w innym oknie) po
// odczytaniu listy, a pod jego numerem zapisano inny dokument. ". A save since names who saved
// and when where both versions are known (`seen` as the user saw the row, `stored` as it is
// stored) and the stamps of the save moved, a save under `userSymbol` as one from another window;
// `written` says how it was written ("został rozliczony"), empty for the kind's own word.
QString rowFateStatement(RowKind kind, const QString &number, const RowFate &fate, SeenIn seenIn,
                         const RowVersion &seen = {}, const RowVersion &stored = {}, const QString &userSymbol = {},
                         QStringView written = {});
// The whole message: the statement, then `notDone` (what the command left undone: "Nic nie
// zostało usunięte."), then, for a list or the calendar, that it shows the rows as stored now.
QString rowFateMessage(RowKind kind, const QString &number, const RowFate &fate, SeenIn seenIn, QStringView notDone,
                       const RowVersion &seen = {}, const RowVersion &stored = {}, const QString &userSymbol = {});

// The row `loaded` was read from, found by its identity once it is no longer stored under the key
// it was read by: moved into another register, or given another number, since. Nothing where no
// row holds that identity (the row was deleted), or where the table's rows never move. Looked up
// only when the loaded key holds it no more. Database errors are thrown.
std::optional<RowPlace> findMovedRow(db::Database &database, const VersionedTable &table, const RowVersion &loaded);

// What is told when the row was moved since it was loaded: where it is now, and that nothing of
// the window was saved.
QString movedSinceMessage(RowKind kind, const QString &number, const RowPlace &place);
// Its first sentence, for a message of its own, ending in a blank.
QString movedSinceStatement(RowKind kind, const QString &number, const RowPlace &place);
// Tells it (information icon).
void tellMovedSince(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number,
                    const RowPlace &place);

// Asks it (question icon, Yes and No, No the default): true for Yes.
bool askSaveDeleted(ui::DialogService &dialogs, const QString &title, RowKind kind, const QString &number,
                    bool replaced = false);

// What became of the row `loaded` was read from, once a save found it gone from the key it was
// loaded by.
struct GoneRow {
    enum class Fate {
        Deleted,  // no row holds its identity
        Moved,    // it is stored under another register or number: `place`
        Back,     // it is stored under the key it was loaded by again (moved away and back)
    };
    Fate fate = Fate::Deleted;
    RowPlace place;  // Moved: where it is now
};

// A save that finds the row it corrects gone from the key it was loaded by (`key`, the values of
// the table's key) writes nothing and ends its transaction, as it does for a question; this looks
// the row up by its identity then, with a plain read, and the save tells where it went, asks
// whether to save it again as a new one, or (Back) tries again. The lookup seeks the identity's
// index; it is still made with the write lock given back, so that no other user's save waits for
// a read the save does not need. Database errors are thrown.
GoneRow findGoneRow(db::Database &database, const VersionedTable &table, const RowVersion &loaded, const db::Params &key);

}  // namespace kv::lists
