#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

namespace kv::core {

// ---- the users of the program ----

// The active users who are administrators or have a row of the program in dbupr, each once,
// ordered by surname and first name, with one bound value: the program code. Code: the symbol;
// text: surname, a blank and first name, or with `markAdmins` the symbol, "(A)" for an
// administrator, a TAB, surname, a blank and first name.
QString programUsersSql(bool markAdmins);

}  // namespace kv::core
