/*
 * Loads a document for a window opened from a list or calendar row, but first has checkShownRow
 * compare it with the identity the opener carried.
 */
#include "lists/opened_row.h"

namespace kv::lists {

std::optional<StoredRow> loadOpenedRow(db::Database &database, ui::DialogService &dialogs, const VersionedTable &table,
                                       RowKind kind, qint32 registerId, const QString &number,
                                       const shell::OpenerRow &opened,
                                       const std::function<void(const StoredRow &stored)> &load)
{
    ShownRow shown = shownInRegister(table, kind, registerId, number, opened.identity);
    // The opener's kind tells the command where the user saw the row.
    return checkShownRow(openerCommand(database, dialogs, opened.inCalendar ? SeenIn::Calendar : SeenIn::List), shown,
                         load);
}

}  // namespace kv::lists
