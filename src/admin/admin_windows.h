#pragma once

namespace kv::core {
class Session;
}
namespace kv::shell {
class mdiMenu;
class WindowRegistry;
class WorkingState;
}  // namespace kv::shell

namespace kv::admin {

// Registers the administration windows with the main window by name ("dlgBazaUzyt",
// "dlgBazaFirma", ...), so that their commands come on. Each window gets, when it opens, the
// database open then, the session's services and the main window's database routines.
void registerAdminWindows(core::Session &session, shell::mdiMenu &window, shell::WindowRegistry &windows,
                          shell::WorkingState &state);

}  // namespace kv::admin
