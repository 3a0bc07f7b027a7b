#pragma once

// The rules of every write of a contractor (swkon) and a representative (swpko), and the
// contractor list's query, without widgets. The windows gather their controls into the records
// below and call these functions; the questions go through the dialog service.

#include "core/clock.h"
#include "lists/records.h"
#include "lists/row_version.h"
#include "platform/grid/list_query.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::contractors {

// What a write needs of the program.
struct StoreServices {
    db::Database &database;
    ui::DialogService &dialogs;
    QString userSymbol;  // the current user's symbol, stamped into Indoso
    const core::Clock *clock = &core::kSystemClock;  // stamped into Datazap
    // The window's caption: errors are reported under caption + ":KarZapisz" and the like.
    QString caption = QStringLiteral("Kontrahent");
};

// A contractor as the editor shows it; an invalid QVariant is "no value".
struct ContractorRecord {
    qint32 indkon = 0;  // 0 for a new contractor
    QString symbol;
    bool aktywny = true;
    QVariant indgko;
    int poziom = 0;
    QVariant indfpl;
    QVariant symIde;
    QString numIde;
    QString nazwa;
    QString skrot;
    QString kod;
    QString miejscowosc;
    QString ulica;
    QString nrdomu;
    QString bank;
    QString rachLk;
    QString rachBank;
    QString rachunek;
    QString terDni;  // the payment-term combo's text ("14 dni")
    QString terPlat = QStringLiteral("[data]");
    QString numZew;
    QString telefon;
    QString faks;
    QString www;
    QString email;
    QString uwagi;
    // The stored contractor as the editor loaded it (readContractorVersion), with the user's Yes
    // to writing over another user's save since where given (lists::askWriteOver).
    lists::RowVersion loaded;
};

struct RepresentativeRecord {
    qint32 indpko = 0;  // 0 for a new representative
    qint32 indkon = 0;  // 0: no contractor
    QVariant indgpk;
    QString imie;
    QString nazwisko;
    QString stanowisko;
    QString telefon;
    QString email;
    QString uwagi;
    lists::RowVersion loaded;  // as ContractorRecord::loaded (readRepresentativeVersion)
};

// The payment term in days: the number the leading digits form, 0 when there are none.
qint32 paymentDaysOf(const QString &text);
// "Od kiedy" of the payment term: the text cut to 30 characters; empty stays empty.
QString paymentTermOf(const QString &text);

// The fields every write of a contractor stores, in the table's order: empty texts as Null, the
// payment term's days from its text, the user's symbol and the time stamp ("yyyy-MM-dd HH:mm:ss").
lists::FieldValues contractorFields(const ContractorRecord &record, const QString &userSymbol, const QString &stamp);
// Adds a contractor inside the caller's transaction, with neither questions nor checks; gives
// its key. Database errors are thrown.
qint32 insertContractor(db::Database &database, const lists::FieldValues &fields);

enum class SaveOutcome {
    Saved,
    NoGroup,   // the group is missing: the question was asked, nothing written
    // A duplicate question, or whether to write over another user's save, was answered No; or
    // the user cancelled a save that another user's write lock held up.
    Declined,
    Refused,   // the table's definition refused the record (already told)
    Failed,    // a database error (already reported)
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    qint32 id = 0;  // the written row's key
    // The version the editor holds from here on: the row written, or (nothing written) the
    // record's `loaded`, with the user's Yes to writing over another user's save kept.
    lists::RowVersion loaded;
    // A correction of a row deleted meanwhile, written again as a new row under `id` when the
    // user agreed.
    bool savedAsNew = false;
    // The representative saved with its contractor (saveContractor given one): the written row's
    // key, and the version of it the editor holds from here on, as `loaded` above.
    qint32 representativeId = 0;
    lists::RowVersion representativeLoaded = {};
    bool saved() const { return outcome == SaveOutcome::Saved; }
};

// The entry boxes of the inline list: first name, surname, title, telephone, e-mail.
struct InlineRepresentative {
    QString imie;
    QString nazwisko;
    QString stanowisko;
    QString telefon;
    QString email;
};

// The representative the contractor editor's boxes hold, to be written with the contractor.
struct InlineWrite {
    qint32 indpko = 0;  // 0: a new representative of the contractor
    InlineRepresentative entry;
    // The stored representative as the boxes were filled (readRepresentativeVersion).
    lists::RowVersion loaded;
};

// Writes a contractor in its own transaction. Without a group the user is asked whether to edit
// the group dictionary (`openGroups` runs on Yes) and nothing is written. A new contractor whose
// identification number, then name, another contractor already has is written only when the
// user confirms. A correction of a contractor that another user saved since the editor loaded it
// writes nothing until the user agrees to write over that user's save.
// With `representative`, the same transaction writes it too: a new one belongs to the contractor;
// of a stored one the five fields of the boxes are written (its contractor, group and notes
// stay), checked as the representative editor's save checks them: one another user saved or
// deleted since is written over, or saved again as a new one, only when the user agrees, and an
// answer No writes nothing, the contractor included.
SaveResult saveContractor(const StoreServices &services, const ContractorRecord &record,
                          const std::function<void()> &openGroups = {},
                          const std::optional<InlineWrite> &representative = std::nullopt);

// Writes a representative, asking as saveContractor does when another user saved it since the
// editor loaded it; errors are reported under caption + `procedure`.
SaveResult saveRepresentative(const StoreServices &services, const RepresentativeRecord &record,
                              const QString &procedure = QStringLiteral(":KarZapisz"));

// The stored contractor and representative; nothing when the row is gone. A Null Indkon reads
// as 0. Database errors are thrown.
std::optional<ContractorRecord> readContractor(db::Database &database, qint32 indkon);
std::optional<RepresentativeRecord> readRepresentative(db::Database &database, qint32 indpko);
// Their versions, which an editor keeps when it loads the record (before its fields); null when
// the row is gone. Database errors are thrown.
lists::RowVersion readContractorVersion(db::Database &database, qint32 indkon);
lists::RowVersion readRepresentativeVersion(db::Database &database, qint32 indpko);

// ---- the representatives inside the contractor editor ----

enum class InlineOutcome {
    Written,
    Dropped,  // neither first name nor surname: nothing written
    Waiting,  // a new entry of a contractor not yet saved: kept until the contractor has an id
    Refused,  // refused by the table's definition (already told)
    Failed,   // a database error (already reported)
};

struct InlineResult {
    InlineOutcome outcome = InlineOutcome::Failed;
    qint32 id = 0;  // the written row's key
};

// Writes the entry as a new representative of the contractor `indkon`. Errors are reported
// under caption + ":ZapiszPrzed".
InlineResult saveInlineRepresentative(const StoreServices &services, qint32 indkon, const InlineRepresentative &entry);

// The inline list's rows: key and "surname first-name", by surname.
QString inlineListSql();

// Deletes a representative at once (the inline list), where it is stored as the boxes showed it
// (`loaded`, readRepresentativeVersion), offering "Ponów" while another user holds the write lock;
// one another user deleted or saved since is told in the editors' words and not deleted. Errors
// are reported under caption + `procedure`; true when this deleted the row.
bool deleteRepresentativeNow(const StoreServices &services, qint32 indpko, const lists::RowVersion &loaded,
                             const QString &procedure);

// What a list's delete did.
enum class DeleteOutcome {
    Deleted,
    Kept,     // declined, refused or failed (the user told)
    Gone,     // the row was deleted by another user since: the user told, nothing deleted
    Changed,  // another user saved it while the question waited: the user told, nothing deleted
    Refused,  // kept by a rule read in the delete's transaction (used inside the store)
};

// Asks whether to delete the representative (No by default), naming it as stored, then deletes it
// in one transaction where it is still stored as asked about; another user's write lock offers
// "Ponów".
DeleteOutcome deleteRepresentative(const StoreServices &services, qint32 indpko);

// Asks whether to delete the contractor (No by default), naming it as stored, and deletes it in
// one transaction where it is still stored as asked about. A contractor that a document refers to
// stays, and the user is told so; another user's write lock offers "Ponów".
DeleteOutcome deleteContractor(const StoreServices &services, qint32 indkon);

// Before an editor opens on the contractor (representative) a list showed: true where it is
// stored still (its number is never given again); else the user is told, in the list's words, that
// it was deleted, and false. A database failure is thrown.
bool contractorToOpen(const StoreServices &services, qint32 indkon);
bool representativeToOpen(const StoreServices &services, qint32 indpko);

// The tables other than the contractors' own that hold a contractor's id in "Indkon".
QStringList tablesReferringToContractors(db::Database &database);

// ---- the contractor list ----

// The list of contractors with their groups; only a listed group's contractors appear.
// `activeOnly` keeps the inactive ones out (the picker).
grid::ListQuery contractorListQuery(bool activeOnly);

// The filter bar of the contractor list and picker.
struct ContractorFilter {
    QVariant group;      // Indgko, invalid for none
    QString groupName;   // as the group combo shows it
    QString symbol;
    QString name;        // a name, or an identification number when it starts with a digit
    QString town;
    QString street;
};

// One filled field of the filter bar: its label and value for the description, its condition.
struct BarCondition {
    QString label;
    QString value;
    grid::Condition condition;
};

// The conditions of the filled fields, in bar order; every text is a prefix match.
QList<BarCondition> contractorFilterConditions(const ContractorFilter &filter);

// ---- the representative list ----

// Every representative with its group and its contractor (both may be missing).
grid::ListQuery representativeListQuery();

struct RepresentativeFilter {
    QVariant group;  // Indgpk, invalid for none
    QString groupName;
    QString jobTitle;
    QString surname;  // the beginning of "surname first-name"
    QString name;     // the contractor's name
    QString notes;    // the picker's notes box
};

// The conditions of the filled fields, in bar order; every text is a prefix match.
QList<BarCondition> representativeFilterConditions(const RepresentativeFilter &filter);

}  // namespace kv::contractors
