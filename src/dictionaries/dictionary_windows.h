#pragma once

// Making dictionary windows by name for the main window's menu, its toolbar and the Insert key of
// bound combos (SlownikOpen).

#include "core/rights.h"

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

namespace kv::dictionaries {

// What the dictionary windows reach of the program.
struct DictionaryEnvironment {
    db::Database &database;
    ui::DialogService &dialogs;
    shell::WindowRegistry &windows;  // the open windows whose bound controls reload
    shell::WorkingState &state;      // told that a dictionary changed
    // The user, the rights level and the read-only flag of the chosen database, read anew each
    // time they count.
    std::function<core::RightsContext()> rights;
    // The colour setting of locked boxes.
    std::function<QString()> readOnlyBackground;
};

// A new dictionary window of that name ("sloSWGPK"), owned by `owner` and destroyed when it
// closes; nothing for a name this folder does not describe or for a dictionary that the user's
// rights level keeps him away from (a level holding "D"). This one check serves the menu, the
// toolbar, SlownikOpen and every editor that offers a dictionary after a question of its own.
QWidget *createDictionaryWindow(const QString &name, QWidget *owner, const DictionaryEnvironment &environment);

// Registers every dictionary window under its name with the main window's window factories.
void registerDictionaryWindows(const DictionaryEnvironment &environment);

}  // namespace kv::dictionaries
