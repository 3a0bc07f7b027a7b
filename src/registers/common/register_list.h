#pragma once

// What the document lists of every register share: the order of their numbers and the terms
// their conditions hold fixed.

#include "platform/grid/list_query.h"

#include <QString>

namespace kv::registers {

// Orders the list of one register's documents (`table`, its register column `registerColumn`
// shown as column `registerIndex`, its number as column `numberIndex`): a number sorts by its
// value, then by its text, and so does every order after its own terms; the register, and the
// year and month of a list of one month, are held by the conditions and left out of the order.
void setRegisterListOrder(grid::ListQuery &query, const QString &table, const QString &registerColumn,
                          int registerIndex, int numberIndex, bool oneMonth);

}  // namespace kv::registers
