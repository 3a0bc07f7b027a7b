#pragma once

// The purchase windows as the main window reaches them: the list "karZADOK" by name, and the
// settlement window behind "&Rozlicz".

namespace kv::core {
class Session;
}
namespace kv::shell {
class mdiMenu;
class WindowRegistry;
enum class EditorMode;
}  // namespace kv::shell

class QString;

class QWidget;

namespace kv::registers {

// Opens the purchase document editor "dokZADOK" (made by its registered factory, owned by
// `owner`) for a new, corrected or duplicated document. An open editor holding unsaved changes
// asks its question first; Cancel stops the command and the editor keeps what it holds.
void openPurchaseEditor(shell::WindowRegistry &windows, QWidget *owner, shell::EditorMode mode, const QString &number);

// `windows` is the registry of open windows the main window works with.
void registerPurchaseWindows(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session);

}  // namespace kv::registers
