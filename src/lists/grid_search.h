#pragma once

// Text search in the rows of a list: a value is compared in its plain text form, without regard
// to case (Polish letters included), and the list is walked in short reads of its own from a row
// on, in the list's order (its kept order when it has one), so that a long register is never held
// in memory to be searched and no read holds other users' saves for long.

#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kv::lists {

// The text a value is searched in: an amount as 1734,5 (not as the grid shows it), a date as
// dd.MM.yyyy, a real number with a decimal comma, anything else as it is. Null gives a null text.
QString searchText(const QVariant &value, const grid::ListColumn &column);

// Whether one of the fields (item indexes of the row) holds `needle`, without regard to case.
// A Null field never matches; an empty needle matches any field that is not Null.
bool rowMatches(const QVariantList &row, const QList<grid::ListColumn> &columns, const QList<int> &fields,
                const QString &needle);

struct SearchResult {
    enum class Outcome { Found, End, Stopped };
    Outcome outcome = Outcome::End;
    // The key of the row found, or of the row where a stop was requested.
    QVariantList key;
};

// Walks the rows of the list from row `from` on (0 the first), until a row matches. `step` is
// called after each row that does not match, with its key; when it returns false the walk stops at
// that row. `reading`, where given, is called while many rows are read before any is stepped past
// (grid::ListModel::findFrom); when it returns false the walk stops at the last row stepped past.
// Throws db::Error.
SearchResult searchRows(grid::ListModel &list, int from, const QList<int> &fields, const QString &needle,
                        const std::function<bool(const QVariantList &key)> &step, const std::function<bool()> &reading = {});

}  // namespace kv::lists
