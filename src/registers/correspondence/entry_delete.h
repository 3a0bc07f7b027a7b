#pragma once

// Deleting a correspondence entry from its list: the closed month, the rights and the last
// number of the period are checked and the user confirms; then one transaction that takes the
// write lock first deletes the entry, clears the reply links naming it in other entries and
// deletes its attachment rows. Either all of it is done or nothing. No widgets here.

#include "shell/numbering.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// The entry the list's current row shows.
struct KorDeleteRow {
    QString number;
    QDate data;
    bool wskzam = false;
};

struct KorDeleteServices {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    qint32 indrko = 0;
    bool numbersEditable = false;    // users may edit the register's numbers
    bool readOnly = false;           // the user may only view the register: told so, nothing is deleted
    bool editOwnOnly = false;  // the user may delete only his own entries
    QString userSymbol;
    // Reports a failure of the transaction under "<caption>:UsunClick".
    std::function<void()> errorShow;
    shell::NumberingReport numbering;
};

enum class KorDeleteOutcome {
    Nothing,      // refused, declined or failed: nothing was deleted
    Deleted,
    EditInstead,  // the user chose to correct the entry instead
};

KorDeleteOutcome korDeleteEntry(const KorDeleteServices &services, const KorDeleteRow &row);

// The message of an entry of a closed month.
QString closedEntryDeleteMessage();

}  // namespace kv::registers
