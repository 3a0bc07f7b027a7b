#pragma once

// What a register kind's parameters dialog and wizard work with, handed over by the window that
// makes them.

#include "core/clock.h"

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}
namespace kv::shell {
class WindowRegistry;
class WorkingState;
}  // namespace kv::shell

namespace kv::registers {

struct RegisterDialogServices {
    db::Database *database = nullptr;
    shell::WorkingState *state = nullptr;
    shell::WindowRegistry *windows = nullptr;  // the open windows
    ui::DialogService *dialogs = nullptr;      // message boxes
    // After a register row was written or deleted: the register choosers and every control bound
    // to the registers read them again.
    std::function<void()> registersWritten;
    std::function<void(const QString &procedure)> errorShow;
    const core::Clock *clock = &core::kSystemClock;
    // Shows the dictionary window of that name ("sloSWWAL") modally over the given window.
    std::function<void(const QString &name, QWidget *owner)> openDictionary;
    QString readOnlyBackground;
    QString title;  // the program's title, for messages
    QWidget *owner = nullptr;  // the main window
};

}  // namespace kv::registers
