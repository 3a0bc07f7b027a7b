#pragma once

// Saving and deleting a purchase document. The save checks what the editor holds in a fixed
// order, then writes the document, its rate rows and its links in one transaction begun with the
// write lock, so two users never take one number and a failure leaves nothing behind. The delete
// removes a document with its rate rows and links under the closed-month and last-number rules.
// No widgets here: questions and messages go through the dialog service.

#include "lists/shown_row_check.h"
#include "registers/purchase/document.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}
namespace kv::core {
class Clock;
}
namespace kv::shell {
class NumberingMemo;
class OpenMonthMemo;
}

namespace kv::registers {

// The active register as the save and the delete use it.
struct ZakSaveRegister {
    qint32 Indrza = 0;
    QString nazwa;
    bool termin = false;
    bool StawkiVAT = false;
    bool wyroznik = false;
    bool wyroznik2 = false;
    bool NumAuto = false;
    bool NumEdycja = false;
    QByteArray stored = {};  // the register's row as the editor took it (shell::readRegisterVersion)
};

struct ZakSaveContext {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    QString title;  // of the questions and messages
    ZakSaveRegister reg;
    QString userSymbol;
    bool readOnly = false;     // the user may only view the register: told so, nothing is written
    bool editOwnOnly = false;  // the user may change only the documents he saved
    QDateTime now;
    // Where given, each try of the save takes the moment it writes at from it, in place of `now`:
    // a save tried again after another user's write lock is stamped when it wrote.
    const core::Clock *clock = nullptr;
    // The editor's numbering settings kept between its saves; may be null (read every time).
    shell::NumberingMemo *numbering = nullptr;
    // The month the editor's last save found defined and open, kept the same way; may be null.
    shell::OpenMonthMemo *openMonth = nullptr;
    // The dictionaries of purchase document kinds and of payment forms, offered by two checks.
    std::function<void()> openKinds;
    std::function<void()> openPaymentForms;
};

// The field the user is sent back to after a refused save.
enum class ZakField { None, Numer, Numdok, Data, Datawyst, Dotyczy, Indwal, Seller };

struct ZakSaveResult {
    bool saved = false;
    QString operation;  // "Nowy" or "Popraw"
    ZakField focus = ZakField::None;
    QString error;      // a database failure, for the error reporter; empty otherwise
    bool moved = false;  // the document was moved since it was loaded: the user was told where
    // The register was deleted or saved by another user since the editor took it: the user was
    // told, nothing written.
    bool registerGone = false;
};

// Saves the document. The number box may get a number taken afresh (a register that numbers by
// itself and lets nobody edit numbers). A new or duplicated document never replaces a stored
// row: only a document under correction (its old number kept) does. A correction of a document
// that another user saved since the editor loaded it (`loaded`) writes nothing until the user
// agrees to write over that user's save; `loaded` then keeps that Yes, which covers the stored
// version asked about and what the question said (a later save asks again when either changed),
// and after a save holds the version written. A correction of a document moved into another
// register since says where it is and writes nothing. Where another user deleted the register
// since the editor took it, or made another under its id, or saved it, the save says so, before any question about the document, and writes nothing.
ZakSaveResult ZapiszDokument(ZakDocument &doc, const ZakSaveContext &ctx);

enum class ZakDeleteResult {
    Nothing,
    Deleted,
    EditInstead,  // the user chose to correct the document instead
    Failed,       // a database failure: nothing deleted
    Changed,      // the document is not stored as the list showed it: told, nothing deleted
};

// Deletes the document the list showed (registers/common/document_delete.h) with its rate rows
// and attachment rows; EditInstead when the user chose to correct it. A failure (error text in
// `error`) rolls everything back.
ZakDeleteResult deleteDocument(const lists::ShownRow &row, const ZakSaveContext &ctx, QString *error = nullptr);

}  // namespace kv::registers
