#pragma once

// Another user holding the database's write lock longer than the wait allows: the step that
// wanted it has been rolled back whole, and the user chooses to try it again or give up.

#include <QString>

#include <exception>
#include <functional>

namespace kv::ui {
class DialogService;
}

namespace kv::core {

// True for the failure of a step that found the write lock held by another user past the wait.
bool lockedByAnotherUser(const std::exception &error);

QString lockedMessage();

// Tells the user the data are locked and offers "Ponów" and "Anuluj" (warning icon). True for
// "Ponów": the caller runs its whole step again.
bool askRetryLocked(ui::DialogService &dialogs, const QString &title = QString());

// Runs `step`, a whole write in a transaction of its own, under the hourglass; while another user
// holds the write lock past the wait, asks as askRetryLocked does and runs it again on "Ponów".
// False when the user gave up: nothing of the step was written. Other failures are thrown.
bool retryWhileLocked(ui::DialogService &dialogs, const QString &title, const std::function<void()> &step);

}  // namespace kv::core
