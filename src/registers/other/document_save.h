#pragma once

// Saving an other document: the checks that need no question, then one transaction that takes the
// write lock first (BEGIN IMMEDIATE), reads the number, the closed month and the stored row
// again, deletes the corrected row, writes the document under its number and rewrites its
// attachment rows. Nothing of the save remains unless all of it was written; the questions are
// the window's, asked before the save begins.

#include "registers/common/document_delete.h"
#include "registers/other/document.h"
#include "shell/attachments.h"
#include "shell/numbering.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// The editor's box that takes the focus after a refusal.
enum class UpoField { None, Number, Date };

// Why the document was not saved, and what the user is told.
struct UpoRefusal {
    enum class Kind {
        Information,  // a message with the information icon
        Exclamation,  // a message with the exclamation icon
        Told,         // the user was told already (the period check, the record check)
        Reported,     // an error was reported (numbering, attachments)
        // Another user deleted the register since the editor took it, or made another under its
        // id, or saved it: `text` says so, with the information icon, and the register choosers
        // are to offer the registers as stored.
        RegisterDeleted,
    };
    Kind kind = Kind::Information;
    QString text;
    UpoField field = UpoField::None;
};

QString upoEmptyNumberMessage();
QString upoEmptyDateMessage();
QString upoNotOwnMessage();
QString upoNoTemplateQuestion();
QString upoEarlierDateQuestion(const QDate &last);
QString upoReplaceContentQuestion();

// What the save is given.
struct UpoSaveInput {
    qint32 Indrup = 0;
    QString registerName;  // the Kartoteka of the attachment rows
    QByteArray registerStored = {};  // the register's row as the editor took it (shell::readRegisterVersion)
    bool isNew = true;     // a new document (also a duplicate); otherwise a correction
    QString staryNumer;    // the number of the corrected row
    // The corrected row as the editor loaded it (readUpoDocumentVersion), with the user's Yes to
    // writing over another user's save since where given (lists::askWriteOver).
    lists::RowVersion loaded;
    UpoDocument doc;       // Indoso: the user who saves
    // While false the content is stored as given; while true its "@" fields are filled first,
    // with the number the document is saved under.
    bool fillContent = false;
    PlaceholderValues placeholders;
    shell::AttachmentList files;
    bool editOwnOnly = false;
    bool readOnly = true;  // the user may only view the register: nothing is written, and the refusal says why
    QDateTime now;
    // A new document dated before the register's last one: the last date the user agreed to save
    // before. A later last document found at the save is asked about again.
    QDate earlierAgreed;
};

// The checks that ask nothing, in their order: the register still stored, the number, the date,
// its accounting period (the period check tells the user itself), the register's closed month.
// Nothing when the save may go on.
std::optional<UpoRefusal> checkUpoDocument(db::Database &database, ui::DialogService &dialogs, const UpoSaveInput &in,
                                           const shell::NumberingReport &report = {});

// For a new document: the date of the register's last document of its numbering period when the
// document's date is earlier and later than the date the user agreed to, so the user is asked.
// Nothing otherwise.
std::optional<QDate> earlierThanLast(db::Database &database, const UpoSaveInput &in,
                                     const shell::NumberingReport &report = {});

struct UpoSaveResult {
    bool saved = false;
    std::optional<UpoRefusal> refusal;
    QString path;   // "Nowy" for a document that had no stored row, "Popraw" for a correction
    QString number;  // the number the document was saved under (a new number taken at the save)
    // Nothing written: another user's document dated after this one came since the question (or
    // since no question was needed), and the user is asked again about this last date.
    QDate askEarlier;
    // Nothing written: another user saved the corrected document since `loaded`, and the user is
    // asked whether to write over that save, which this is the version of (lists::askWriteOver).
    lists::RowVersion askWriteOver;
    // Nothing written: the corrected document was deleted since `loaded`, and the user is asked
    // whether to save it again as a new document (saved so with `loaded` null); `numberTaken`:
    // another document is stored under its number now, which the question says.
    bool askDeleted = false;
    bool numberTaken = false;
    // Nothing written: the corrected document was moved into another register, or given another
    // number, since `loaded`; where it is now, which the user is told.
    std::optional<lists::RowPlace> movedTo;
    lists::RowVersion version;  // saved: the document written
};

// Saves the document; for a user who may only view the register it writes nothing, and its
// refusal says why; nor where another user deleted the register (read first under the write
// lock). A correction of a document that another user saved since `loaded` writes
// nothing and gives that save's version in `askWriteOver`, unless the user's Yes kept with
// `loaded` covers it. A database failure rolls everything
// back and is thrown as db::Error.
UpoSaveResult saveUpoDocument(db::Database &database, ui::DialogService &dialogs, const UpoSaveInput &in,
                              const shell::NumberingReport &report = {});

// ---- deleting a document from the list ----

// The question offering a correction of a document that is not the register's last.
QString upoDeleteNotLastQuestion();

struct UpoDeleteServices {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    bool readOnly = true;          // the user may only view the register: told so, nothing is deleted
    bool numbersEditable = false;  // users may edit the register's numbers
    bool editOwnOnly = false;      // the user may delete only the documents he saved
    QString userSymbol;
};

// Deletes the document the list showed and its attachment rows (registers/common/document_delete.h).
// Fails (db::Error) on a database error of its transaction, with nothing deleted.
DocumentDeleteOutcome deleteUpoDocument(const UpoDeleteServices &services, const lists::ShownRow &shown);

}  // namespace kv::registers
