#pragma once

// The purchase windows as the main window reaches them: the list "karZADOK" by name, and the
// settlement window behind "&Rozlicz".

#include <QtGlobal>

#include <optional>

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
// asks its question first; Cancel stops the command and the editor keeps what it holds. A stored
// document is loaded only where the one of `identity` (as the list showed it) is stored under the
// number: false where it is not (told, nothing opened).
bool openPurchaseEditor(shell::WindowRegistry &windows, QWidget *owner, shell::EditorMode mode, const QString &number,
                        std::optional<qint64> identity = {});

// `windows` is the registry of open windows the main window works with.
void registerPurchaseWindows(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session);

}  // namespace kv::registers
