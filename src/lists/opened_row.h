#pragma once

// An editor's load of the stored document or note its opener showed ("Popraw", "Duplikuj", a
// double click): the row is checked to be the one shown in the read that loads it, so that the
// editor never shows another row stored under the number, however another user's replace falls
// in time. No widgets here.

#include "lists/shown_row_check.h"
#include "shell/editors.h"

namespace kv::lists {

// The row of `table` (`kind`) stored under the register and number where it is the one `opened`
// names, with `load` run on it in one read with that check (checkShownRow, as an opener's
// command: in whatever version it is stored); `load` reads what the editor shows of it and asks
// nothing. Elsewhere the user is told what became of it, in the words of the window that showed
// it, and nothing is loaded or given. Database errors are thrown.
std::optional<StoredRow> loadOpenedRow(db::Database &database, ui::DialogService &dialogs, const VersionedTable &table,
                                       RowKind kind, qint32 registerId, const QString &number,
                                       const shell::OpenerRow &opened,
                                       const std::function<void(const StoredRow &stored)> &load);

}  // namespace kv::lists
