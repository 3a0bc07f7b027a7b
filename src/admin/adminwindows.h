#pragma once

#include "admin/adminenvironment.h"

#include <functional>

namespace kv::shell {
class WindowRegistry;
class WorkingState;
}  // namespace kv::shell

namespace kv::admin {

// Registers the administration windows with the main window by name ("dlgBazaUzyt"), so that
// their commands come on. `environment` is asked each time a window opens, so it always names
// the database open then; a written dictionary reloads the bound controls of the windows open in
// `windows`.
void registerAdminWindows(std::function<AdminEnvironment()> environment, shell::WindowRegistry &windows,
                          shell::WorkingState &state);

}  // namespace kv::admin
