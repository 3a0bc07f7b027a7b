#pragma once

// A list command acts on the row its user saw. The list reads each row's identity with its page;
// the command reads the row stored under the row's key when it starts, and goes on only where it
// is that row, then asks its questions about the version it read. Its write checks, in the
// transaction that takes the write lock, that the same row is still stored there in that version,
// and reads every rule it applies from that stored row. A row deleted, replaced, moved or saved
// since is not written: the user is told what became of it (listed_row.h), and the list is read
// again by its window. No widgets here.

#include "lists/row_version.h"

#include <QString>

#include <functional>
#include <optional>

namespace kv::ui {
class DialogService;
}

namespace kv::lists {

// The row a list command acts on, as the list showed it: its register and number, and its identity
// as read with the list's page.
struct ShownRow {
    qint32 registerId = 0;
    QString number;
    std::optional<qint64> identity;
    db::Params key() const { return {registerId, number}; }
};

// What a list command needs to check and tell.
struct ShownRowCommand {
    db::Database *database = nullptr;
    ui::DialogService *dialogs = nullptr;
    QString title;  // of what is told
    const VersionedTable *table = nullptr;
    // What is said was not done, ending every message: "Nic nie zostało usunięte."
    QString notDone;
};

// The row stored now under the shown row's key, where it is the row shown (by its identity). Where
// it is not, the user is told what became of it (deleted, replaced, moved) and nothing is given.
// Database errors are thrown.
std::optional<RowVersion> readShownRow(const ShownRowCommand &command, const ShownRow &shown);

enum class ShownRowWrite {
    Written,  // `write` wrote, and the transaction was committed
    Refused,  // `write` refused: nothing written
    Changed,  // the row is not stored as asked about any more: told, nothing written
    GaveUp,   // another user held the write lock and the user gave up: nothing written
};

// Runs `write` in a transaction begun with the write lock, once the row stored under the shown
// row's key is found to be the row shown, in the version `asked` (as readShownRow gave it before
// the questions). `write` is given that stored row and returns false to write nothing (a rule
// read from it refuses: it notes why, to be said once the transaction has ended); true commits.
// Another user's write lock held past the wait offers "Ponów", which runs the whole step again.
// Other database errors are thrown, with nothing written.
ShownRowWrite writeShownRow(const ShownRowCommand &command, const ShownRow &shown, const RowVersion &asked,
                            const std::function<bool(const RowVersion &stored)> &write);

}  // namespace kv::lists
