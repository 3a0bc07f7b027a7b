#pragma once

// A correspondence register's row as its two writers handle it: the parameters dialog changes
// one, the wizard creates and deletes them. Reading, writing and deleting are here, each write in
// one transaction that takes the write lock at once; the windows gather their controls into the
// record and show the outcome. No widgets here.

#include "lists/records.h"
#include "lists/window_row.h"
#include "registers/common/counted_register.h"
#include "registers/common/register_rules.h"
#include "registers/common/wizard_flow.h"

#include <QDate>
#include <QString>
#include <QStringList>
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

// One row of swrko.
struct KorRegisterRow {
    qint32 Indrko = 0;
    QString nazwa;
    QString rodzaj;  // "O" incoming, "W" outgoing
    bool Roboczy = false;
    bool Poczta = false;
    bool Akceptacja = false;
    bool Sprawa = false;
    bool Odpowiedz = false;
    bool NumAuto = true;
    bool NumEdycja = false;
    QString NumSzablon = QStringLiteral("Numer");
    bool NumMiesieczna = false;
    QVariant Startkom;       // a department id, or Null
    QVariant StartDotLinie;  // a number of lines, or Null
};

// The row of that id; nothing when there is none. Fails (db::Error) on a database error.
std::optional<KorRegisterRow> readKorRegister(db::Database &database, qint32 id);

// True when a register of that name exists, letter case aside ("ŁÓDŹ" is "Łódź").
bool korRegisterNameExists(db::Database &database, const QString &name);

// The fields of the row as they are written, in the table's order; Sprawa only when `withSprawa`.
lists::FieldValues korRegisterFields(const KorRegisterRow &row, bool withSprawa);

// The outcome of a write.
enum class KorWrite {
    Done,
    Refused,     // the record check refused a field (it told the user)
    NameTaken,   // creating: the name exists already
    Missing,     // saving: the register's row is gone; nothing is written
    NowLocked,   // saving: entries appeared meanwhile; the locked fields kept their stored values
    NotAsShown,  // saving: the row is not stored as the dialog showed it (WindowRow::notAsShown); nothing is written
};

// Monthly numbering requires a "/Miesiąc" part in the template.
bool monthlyNeedsMonth(const KorRegisterRow &row);

// Creates the register; its id goes into `createdId`. The name must not exist in any letter case.
KorWrite createKorRegister(db::Database &database, const KorRegisterRow &row, ui::DialogService &dialogs,
                           qint32 *createdId = nullptr);

// Writes the row of `row.Indrko`. `sawEmpty` tells whether the register had no entries when the
// dialog loaded it: if it holds entries now, its kind, continuity, template and working flag keep
// their stored values and the result is NowLocked (the rest is written). With `shown`, only where
// the row is stored as the dialog showed it (NotAsShown elsewhere).
KorWrite saveKorRegister(db::Database &database, const KorRegisterRow &row, bool sawEmpty, ui::DialogService &dialogs,
                         lists::WindowRow *shown = nullptr);

// The outcome of deleting a register.
enum class KorDelete { Done, ClosedMonth, NotAsCounted };

// Deletes the register, its entries and their attachment rows, and clears the reply links that
// name its entries in other registers, in one transaction. A register holding an entry of a
// closed month is not touched. Fails (db::Error) on a database error, with nothing deleted.
// With `counted`, only where the register is stored as the wizard counted it (CountedRegister::holds,
// NotAsCounted elsewhere, with nothing deleted).
KorDelete deleteKorRegister(db::Database &database, qint32 id, CountedRegister *counted = nullptr);

// The summary of the wizard before it creates a register.
struct KorWizardSummary : NumberingSummary {
    QString nazwa;
    QString kindText;
    QString departmentText;
};
QString BuildSummary(const KorWizardSummary &s);

// The correspondence register's pages of a new register.
WizardFlow korWizardFlow();

}  // namespace kv::registers
