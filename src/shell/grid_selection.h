#pragma once

// The selected rows of a list window's grid as a condition of a query: the keys are never
// written into the SQL text, they go as bound values.

#include "platform/grid/list_query.h"
#include "shell/kartoteka.h"

#include <QString>
#include <QStringList>

namespace kv::shell {

// A condition kept apart from the rest of a query: the SQL text with "?" placeholders and the
// values bound to them, in placeholder order. An empty condition sets no limit.
using SqlCondition = grid::Condition;

// The selected rows of a grid as "column IN (SELECT value FROM json_each(?))" with the rows' keys
// bound as one JSON array in the order of the grid's selection; a key selected twice goes once,
// and a key holding a NUL character selects nothing. No keys give an empty condition.
// `column` is a field name of the program's own (letters, digits and "_", optionally with a
// table prefix); any other name gives an empty condition, so it can never carry SQL.
SqlCondition GridSelectedList(const QStringList &selectedKeys, const QString &column);

// The same for marked rows that carry the identity of their document as the list read it: a row
// under a marked number is taken only where its identity (`identityColumn`) is the one marked, so
// that a document stored under that number since is not taken for it; a row marked without an
// identity is taken by its number alone.
SqlCondition GridSelectedShown(const QList<MarkedRow> &rows, const QString &column, const QString &identityColumn);

}  // namespace kv::shell
