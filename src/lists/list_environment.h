#pragma once

// The list windows' services as the program gives them: the main window's pop-up, progress
// bar and status bar, the error reporter, the options cache and the grid font; and the pieces of
// a register list's move context that come from the rights and the accounting periods.

#include "lists/list_window.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kv::core {
struct RightsContext;
}
namespace kv::shell {
class mdiMenu;
}
namespace kv::ui {
class DialogService;
}

namespace kv::lists {

ListEnvironment mainWindowEnvironment(shell::mdiMenu &main, db::Database &database);

// Whether the user may move or copy documents into a register of that table: not view-only for
// it, and not among the registers excluded for the user ("WYK" + user + table).
std::function<bool(qint32 registerId)> editableRegisters(const core::RightsContext &rights, const QString &registerTable);

// OkresCheck on the database, warning through the dialogs.
std::function<bool(const QDate &)> periodCheck(db::Database &database, ui::DialogService &dialogs);

}  // namespace kv::lists
