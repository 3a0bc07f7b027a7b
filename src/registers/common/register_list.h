#pragma once

// What the document lists of every register share: the order of their numbers and the terms
// their conditions hold fixed.

#include "platform/grid/list_query.h"

#include <QDate>
#include <QString>

namespace kv::registers {

// Orders the list of one register's documents (`table`, its register column `registerColumn`
// shown as column `registerIndex`, its number as column `numberIndex`): a number sorts by its
// value, then by its text, and so does every order after its own terms; the register, and the
// year and month of a list of one month, are held by the conditions and left out of the order.
void setRegisterListOrder(grid::ListQuery &query, const QString &table, const QString &registerColumn,
                          int registerIndex, int numberIndex, bool oneMonth);

// Today in a list column's expression, for a column that counts days to it: a date literal in ISO
// form ('2025-03-05'), the program's own date (digits and dashes only), taken from the session's
// clock by the list at every refresh.
QString dayLiteral(const QDate &today);

}  // namespace kv::registers
