#pragma once

// An other-documents register's row as its writers handle it: the parameters dialog changes one,
// the wizard creates and deletes them. Each write runs in one transaction that takes the write
// lock at once; the windows gather their controls into the record and show the outcome. No
// widgets here.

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

// One row of swrup.
struct UpoRegisterRow {
    qint32 Indrup = 0;
    QString nazwa;
    QString rodzaj;  // "O", "W", "U" or "I"
    bool Roboczy = false;
    bool Przekaz = false;
    QString Dokumenty;  // template ids, each followed by ";"
    bool Zatwierdzanie = false;
    bool NumAuto = true;
    bool NumEdycja = false;
    QString NumSzablon = QStringLiteral("Numer");
    bool NumMiesieczna = false;
    QVariant Startszu;       // a template id; Null or 0 for none
    QVariant StartDotLinie;  // a number of lines, or Null
};

// The kinds as the kind combos list them.
inline constexpr const char16_t *kUpoKinds = u"LIST O;Upoważnienia|W;Upoważnienia emitowane|U;Umowy|I;Inne dokumenty";

// The row of that id; nothing when there is none. Fails (db::Error) on a database error.
std::optional<UpoRegisterRow> readUpoRegister(db::Database &database, qint32 id);

// True when a register of that name exists, letter case aside ("OSOBISTY" is "Osobisty").
bool upoRegisterNameExists(db::Database &database, const QString &name);

// The fields of the row as they are written, in the table's order.
lists::FieldValues upoRegisterFields(const UpoRegisterRow &row);

// Monthly numbering requires a "/Miesiąc" part in the template.
bool upoMonthlyNeedsMonth(const UpoRegisterRow &row);
QString upoMonthlyMessage();

// The outcome of a write.
enum class UpoWrite {
    Done,
    Refused,    // the record check refused a field (it told the user)
    NameTaken,  // creating: the name exists already
    Missing,    // saving: the register's row is gone; nothing is written
    NotAsShown,  // saving: the row is not stored as the dialog showed it (WindowRow::notAsShown); nothing is written
    NowLocked,  // saving: documents appeared meanwhile; the locked fields kept their stored values
};

// Writes the row of `row.Indrup`. `sawEmpty` tells whether the register held no documents when
// the dialog loaded it: when it holds some now, its kind, continuity, template and working flag
// keep their stored values and the result is NowLocked (the rest is written). With `shown`, only
// where the row is stored as the dialog showed it (NotAsShown elsewhere).
UpoWrite saveUpoRegister(db::Database &database, const UpoRegisterRow &row, bool sawEmpty, ui::DialogService &dialogs,
                         lists::WindowRow *shown = nullptr);

}  // namespace kv::registers

namespace kv::registers {

// Creates the register; its id goes into `createdId`. The name must not exist in any letter case
// (the unique index refuses one taken meanwhile, as NameTaken too).
UpoWrite createUpoRegister(db::Database &database, const UpoRegisterRow &row, ui::DialogService &dialogs,
                           qint32 *createdId = nullptr);
QString upoNameTakenMessage(const QString &name);

// The outcome of deleting a register.
enum class UpoDelete { Done, ClosedMonth, NotAsCounted };

// Deletes the register, its documents and their attachment rows in one transaction; the number
// of deleted documents goes into `deleted`. A register holding a document of a closed month is
// not touched. Fails (db::Error) on a database error, with nothing deleted.
// With `counted`, only where the register is stored as the wizard counted it (CountedRegister::holds,
// NotAsCounted elsewhere, with nothing deleted).
UpoDelete deleteUpoRegister(db::Database &database, qint32 id, qint32 *deleted = nullptr,
                            CountedRegister *counted = nullptr);

// The summary of the wizard before it creates a register.
struct UpoWizardSummary : NumberingSummary {
    QString nazwa;
    QString kindText;
    QString templateNames;  // the names of the ticked templates
};
QString BuildUpoSummary(const UpoWizardSummary &s);

// The other-documents register's pages of a new register.
WizardFlow upoWizardFlow();

}  // namespace kv::registers
