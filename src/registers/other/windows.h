#pragma once

// The other-documents windows as the main window opens them by name: the list "karKVUPO", the
// register parameters dialog "dlgParRejUpo", the document editor "dokKVUPO" and the register
// wizard "kreRejupo".

namespace kv::shell {
class mdiMenu;
class WindowRegistry;
}  // namespace kv::shell

namespace kv::registers {

struct UpoServices;

// The services of the windows in this process.
UpoServices upoServices(shell::mdiMenu &main, shell::WindowRegistry &windows);

// `windows` is the registry of open windows the main window works with.
void registerOtherDocumentWindows(shell::mdiMenu &main, shell::WindowRegistry &windows);

}  // namespace kv::registers
