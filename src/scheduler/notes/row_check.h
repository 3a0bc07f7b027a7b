#pragma once

#include "scheduler/notes/note_save.h"

namespace kv::ui {
class DialogService;
}

namespace kv::scheduler {

// Checks a row against its table's definition in the company database's catalogue (required
// fields, empty texts) and gives the refusal's message instead of showing it, so that it can be
// shown once the transaction is over.
RowCheck checkAgainstSchema(ui::DialogService &dialogs);

}  // namespace kv::scheduler
