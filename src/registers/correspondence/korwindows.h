#pragma once

// The correspondence windows as the main window opens them by name: the list "karKVKOR", the
// register parameters dialog "dlgParRejKor" and the register wizard "kreRejkor".

namespace kv::shell {
class mdiMenu;
}

namespace kv::registers {

void registerCorrespondenceWindows(shell::mdiMenu &main);

}  // namespace kv::registers
