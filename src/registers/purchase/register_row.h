#pragma once

// A purchase register's row as its two writers handle it: the parameters dialog rewrites one,
// the wizard creates and deletes them. Besides: the kind rule both windows share (which document
// kinds a register of the kind offers and what becomes of the VAT-rates box), the wizard's
// summary and its page moves. No widgets here.

#include "lists/records.h"
#include "lists/window_row.h"
#include "registers/common/counted_register.h"
#include "registers/common/register_rules.h"
#include "registers/common/wizard_flow.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// One row of swrza. The start values and the cash-link ids are Null when not set.
struct ZakRegisterRow {
    qint32 Indrza = 0;
    QString nazwa;
    QString rodzaj;     // "V", "R" or "O"
    QString Dokumenty;  // document kind codes, each followed by ";"
    bool Roboczy = false;
    bool StawkiVAT = false;
    bool termin = false;
    bool wyroznik = false;
    bool wyroznik2 = false;
    bool Zatwierdzanie = false;
    QVariant Indwal;  // a currency code, "..." for any currency, or Null
    bool NumAuto = true;
    bool NumEdycja = false;
    QString NumSzablon = QStringLiteral("Numer");
    bool NumMiesieczna = false;
    QVariant StartDok;
    QVariant Startfpl;
    QVariant Startkom;
    QVariant Startwal;
    QVariant Startwks;
    QVariant StartDotLinie;
    QVariant KasaIndrka;
    QVariant KasaKPIndopk;
    QVariant KasaKWIndopk;
    bool KasaAutoMod = false;
};

// The row of that id; nothing when there is none. Fails (db::Error) on a database error.
std::optional<ZakRegisterRow> readZakRegister(db::Database &database, qint32 id);

// True when a register other than `exceptId` has that name, compared as the database compares
// names (letter case aside: "ZAKUPY" is "Zakupy").
bool zakRegisterNameTaken(db::Database &database, const QString &name, qint32 exceptId = 0);

// The fields the wizard writes into a new row; the rest take the table's defaults.
lists::FieldValues zakRegisterNewFields(const ZakRegisterRow &row);
// Every field but the key, as the parameters dialog writes them.
lists::FieldValues zakRegisterFields(const ZakRegisterRow &row);

// The outcome of a write.
enum class ZakWrite {
    Done,
    Refused,    // the record check refused a field (it told the user)
    NameTaken,  // another register has the name
    Missing,    // saving: the register's row is gone; nothing is written
    NotAsShown,  // saving: the row is not stored as the dialog showed it (WindowRow::notAsShown); nothing is written
};

// Creates the register from the wizard's fields; its id goes into `createdId`.
ZakWrite createZakRegister(db::Database &database, const ZakRegisterRow &row, ui::DialogService &dialogs,
                           qint32 *createdId = nullptr);
// Rewrites the row of `row.Indrza`; with `shown`, only where it is stored as the dialog showed it
// (NotAsShown elsewhere).
ZakWrite saveZakRegister(db::Database &database, const ZakRegisterRow &row, ui::DialogService &dialogs,
                         lists::WindowRow *shown = nullptr);

// The outcome of deleting a register.
enum class ZakDelete { Done, ClosedMonth, NotAsCounted };

// Deletes the register with its documents, their amounts per rate and their attached-file rows
// in one transaction; the number of deleted documents goes into `deleted`. A register holding a
// document of a closed month is not touched. Fails (db::Error) on a database error, with nothing
// deleted.
// With `counted`, only where the register is stored as the wizard counted it (CountedRegister::holds,
// NotAsCounted elsewhere, with nothing deleted).
ZakDelete deleteZakRegister(db::Database &database, qint32 id, qint32 *deleted = nullptr,
                            CountedRegister *counted = nullptr);

// What the register kind makes of the document-kind list and the VAT-rates box.
struct ZakKindRule {
    QString documentsSql;  // empty for no kind: the list is emptied
    bool ratesEnabled = false;
    bool ratesCleared = false;  // the box is unticked
};
ZakKindRule zakKindRule(const QString &kind);

// The summary of the wizard before it creates a register.
struct ZakWizardSummary : NumberingSummary {
    QString nazwa;
    QString dokumenty;
    QString rodzaj;
    bool stawkiVAT = false;
    bool termin = false;
    bool wyroznik = false;
    bool zatwierdzanie = false;
};
QString BuildSummary(const ZakWizardSummary &s);

// The wizard's pages and its moves by Next and Back.
using ZakStartChoice = WizardStart;
using ZakWizardMove = WizardMove;
// The purchase register's pages of a new register.
WizardFlow zakWizardFlow();
// The move by Next from `page` once its check has passed. "Modyfikuj", "Sprawdz" and
// "SprawdzUsun" leave to the hand-over, the creation and the deletion: their move is empty.
ZakWizardMove zakWizardNext(const QString &page, ZakStartChoice choice);
// The move by Back from `page`; empty on "Start" and the final page.
ZakWizardMove zakWizardBack(const QString &page);
// The title of the start page.
QString zakWizardStartTitle();

}  // namespace kv::registers
