#pragma once

// Deleting a correspondence entry from its list (registers/common/document_delete.h): the entry,
// the reply links naming it in other entries and its attachment rows go in one transaction.
// No widgets here.

#include "registers/common/document_delete.h"

#include <QString>

#include <functional>

namespace kv::registers {

struct KorDeleteServices {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    bool numbersEditable = false;    // users may edit the register's numbers
    bool readOnly = false;           // the user may only view the register: told so, nothing is deleted
    bool editOwnOnly = false;  // the user may delete only his own entries
    QString userSymbol;
    // Reports a failure of the transaction under "<caption>:UsunClick".
    std::function<void()> errorShow;
    shell::NumberingReport numbering;
};

using KorDeleteOutcome = DocumentDeleteOutcome;

// Deletes the entry the list showed (its register, number and identity).
KorDeleteOutcome korDeleteEntry(const KorDeleteServices &services, const lists::ShownRow &entry);

// The message of an entry of a closed month.
QString closedEntryDeleteMessage();

}  // namespace kv::registers
