#pragma once

// The purchase windows as the main window reaches them: the list "karZADOK" by name, and the
// settlement window behind "&Rozlicz".

namespace kv::core {
class Session;
}
namespace kv::shell {
class mdiMenu;
class WindowRegistry;
}  // namespace kv::shell

namespace kv::registers {

// `windows` is the registry of open windows the main window works with.
void registerPurchaseWindows(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session);

}  // namespace kv::registers
