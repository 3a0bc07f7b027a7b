#pragma once

#include <QString>
#include <QtGlobal>

namespace kv::core {

// True when the current user may only view the register (table name and register id). Starts
// from the level's letter "P" or the read-only flag of the selected database; the parameter
// "UPR" + user + table may then allow editing (",<id>e,") or forbid it (",<id>p,"). A non-empty
// table with id 0 is view-only. With an empty table name only the level and the flag count.
// Any failure gives false.
bool UserReadOnly(const QString &table, qint32 id);
// True when the parameter "USERED" + user is "1": the user saves only the own documents.
bool UserEditOwnOnly();
// True when the current user's level holds the letter "W".
bool UserCanPrint();

}  // namespace kv::core
