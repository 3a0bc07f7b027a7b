/*
 * Runs a database write again for as long as another user's lock stops it and the user chooses to
 * go on. retryWhileLocked calls the step, sorts its exceptions with lockedByAnotherUser and asks
 * through askRetryLocked. No progress is kept between rounds, so the step must be able to start
 * over from its beginning.
 */
#include "core/locked_retry.h"

#include "platform/db/error.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

namespace kv::core {

bool lockedByAnotherUser(const std::exception &error)
{
    // The pointer form of dynamic_cast gives null for other exception types, so those count as not
    // locked.
    const auto *e = dynamic_cast<const db::Error *>(&error);
    return e && e->code() == db::ErrorCode::TableLocked;
}

QString lockedMessage()
{
    return QStringLiteral("Dane są zablokowane przez innego użytkownika. Nic nie zostało zmienione. Ponów próbę za chwilę "
                          "lub anuluj.");
}

bool askRetryLocked(ui::DialogService &dialogs, const QString &title)
{
    return dialogs.message(lockedMessage(), title, ui::Buttons::RetryCancel, ui::Icon::Warning, ui::Button::Retry) ==
           ui::Button::Retry;
}

bool retryWhileLocked(ui::DialogService &dialogs, const QString &title, const std::function<void()> &step)
{
    for (;;) {
        try {
            const ui::BusyCursor busy;
            step();
            return true;
        } catch (const std::exception &e) {
            if (!lockedByAnotherUser(e))
                throw;
        }
        // The hourglass is gone and the step's transaction rolled back while the user is asked.
        if (!askRetryLocked(dialogs, title))
            return false;
    }
}

}  // namespace kv::core
