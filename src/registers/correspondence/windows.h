#pragma once

// The correspondence windows as the main window opens them by name: the list "karKVKOR", the
// register parameters dialog "dlgParRejKor" and the register wizard "kreRejkor".

namespace kv::shell {
class mdiMenu;
class WindowRegistry;
}

namespace kv::registers {

// `windows` is the registry of open windows the main window works with.
void registerCorrespondenceWindows(shell::mdiMenu &main, shell::WindowRegistry &windows);

}  // namespace kv::registers
