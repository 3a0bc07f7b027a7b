#pragma once

// A scheduler note as its editor gathers it, and the editor's rules that need no window: who may
// change what, the texts a chosen contractor or representative adds to the remarks, and how they
// fit the remarks.

#include "lists/row_version.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// How the editor was opened. A copy is a new note of the user who makes it.
enum class NoteMode { New, Correction, Copy };

// A note of the table kvter as the editor hands it to the save.
struct Note {
    NoteMode mode = NoteMode::New;
    qint32 indrte = 0;          // the register
    QString registerName = {};  // as the editor took it
    QByteArray registerStored = {};  // its row as the editor took it (shell::readRegisterVersion)
    QString numer;              // the number box
    QString loadedNumber;      // the number a corrected note is stored under
    QDate data;
    QString godz;               // "hh:mm", or empty for no hour
    std::optional<float> czasTrw;
    std::optional<qint32> indstt;
    std::optional<qint32> indrnt;
    QString tresc;
    QString uwagi;
    QString opis;
    QVariant owner;        // the owner written (Indoso); null for none
    // A recurring entry: one note per date of the series.
    bool recurring = false;
    QDate dateFrom;
    QDate dateTo;
    std::optional<int> dayCode;
    // The corrected note as the editor loaded it (readNoteVersion), with the user's Yes to writing
    // over another user's save since where given (lists::askWriteOver).
    lists::RowVersion loaded;
};

// How notes' versions are read: by register and number, moving between registers with their
// identity.
const lists::VersionedTable &noteVersions();

// The stored note's version, which the editor keeps when it loads the note for correction (before
// its fields); null when there is none. Throws db::Error.
lists::RowVersion readNoteVersion(db::Database &database, qint32 indrte, const QString &numer);
// What became of the note `loaded` was read from, gone since from the register and number it was
// loaded by (moved into another register from the calendar, given another number, or deleted;
// lists::findGoneRow): run after the save's transaction. Throws db::Error.
lists::GoneRow findGoneNote(db::Database &database, const lists::RowVersion &loaded, qint32 indrte, const QString &numer);
// The notes `sql` reads with `params`, each with the values of its first `values` columns and the
// version of its note, which `sql` selects after them as `kvter.*`: the notes a window shows with
// their versions read in one statement, as readNoteVersion reads them. Throws db::Error.
void forEachNoteWithVersion(db::Database &database, const QString &sql, const db::Params &params, int values,
                            const std::function<void(const QList<QVariant> &values, lists::RowVersion &&version)> &note);

// The note of another user is locked for a user who is no administrator: only its status, kind,
// remarks and number may change, and it keeps its owner. A copy is never locked.
bool noteLocked(NoteMode mode, const QVariant &owner, const QString &userSymbol,
                        bool administrator);

// The owner a save writes: the stored one for a locked note, otherwise the user.
QVariant ownerToSave(bool locked, const QVariant &storedOwner, const QString &userSymbol);

// The author label: the user's symbol for a new note; the moment of the last save and the owner
// for a stored one ("05.03.2024 14:07 AB").
QString authorLabel(const QDateTime &datazap, const QVariant &owner);

// The text a contractor (swkon) or a representative (swpko) adds to the remarks. Missing rows
// give nothing.
std::optional<QString> contractorData(db::Database &database, qint32 indkon);
std::optional<QString> representativeData(db::Database &database, qint32 indpko);

// The longest remarks that take appended data.
inline constexpr int kLongestRemarks = 254;

// The remarks with the data appended on a line of their own (lines end with "\n", as the text
// boxes keep them); nothing when they do not fit and the
// user has to be asked first.
std::optional<QString> appendToRemarks(const QString &uwagi, const QString &data);
// The answer "No" to that question: the joined text cut to what fits.
QString appendToRemarksCut(const QString &uwagi, const QString &data);

// The question asked when the data do not fit.
QString remarksQuestion(bool contractor);

}  // namespace kv::scheduler
