#pragma once

#include "scheduler/notes/notatka_zapis.h"

namespace kv::ui {
class DialogService;
}

namespace kv::scheduler {

// Checks a row against its table's definition in the company database's catalogue (required
// fields, empty texts) and gives the refusal's message instead of showing it, so that it can be
// shown once the transaction is over.
SprawdzWiersz sprawdzWedlugSchematu(ui::DialogService &dialogi);

}  // namespace kv::scheduler
