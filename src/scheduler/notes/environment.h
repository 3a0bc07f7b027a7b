#pragma once

// What the scheduler's windows work with, handed to them by their creator.

#include "core/clock.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QPoint;

namespace kv::db {
class Database;
}
namespace kv::core {
struct CurrentUserRecord;
}
namespace kv::shell {
class WorkingState;
class WindowRegistry;
}  // namespace kv::shell
namespace kv::ui {
class DialogService;
}

namespace kv::scheduler {

struct SchedulerEnvironment {
    db::Database *database = nullptr;                      // the open database
    shell::WorkingState *state = nullptr;               // the active register (TerRejestr)
    shell::WindowRegistry *windows = nullptr;             // the loaded windows by name
    ui::DialogService *dialogs = nullptr;              // every message box
    const core::CurrentUserRecord *user = nullptr;
    // The user may only view (the rights level or a read-only database).
    std::function<bool()> readOnly;
    // The colour code of the background of locked fields.
    std::function<QString()> lockedBackground;
    // Reports the exception being handled under the procedure's name.
    std::function<void(const QString &procedure)> reportError;
    const core::Clock *clock = &core::kSystemClock;
    // Makes the window of that name ("dajSWKON", "sloSWSTT") owned by `owner`; null when the
    // program has none.
    std::function<QWidget *(const QString &name, QWidget *owner)> createWindow;
    // Runs a command of the main window by its control name ("mnuSloStatter").
    std::function<void(const QString &command)> command;
    // A hidden menu of the main window ("mnuStatus", "mnuPrzesun"), and how a pop-up is opened
    // (it returns when the menu has closed and its command has run).
    std::function<QMenu *(const QString &name)> menu;
    std::function<void(QMenu *menu, const QPoint &where)> showMenu;
    // SprawdzTerRejestr: a scheduler register is active, or the user was offered the wizard.
    std::function<bool()> checkRegister;
    // Before F5 reads the calendar again: the user's rights and the register choosers as the
    // database holds them now (another user may have changed them since the login).
    std::function<void()> refreshRights;
};

}  // namespace kv::scheduler
