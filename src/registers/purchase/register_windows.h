#pragma once

namespace kv::core {
class Session;
}
namespace kv::shell {
class mdiMenu;
class WindowRegistry;
}  // namespace kv::shell

namespace kv::registers {

// Registers the purchase register parameters dialog ("dlgParRejZak") and the purchase register
// wizard ("kreRejzak") by name.
void registerPurchaseRegisterWindows(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session);

}  // namespace kv::registers
