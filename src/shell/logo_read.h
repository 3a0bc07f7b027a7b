#pragma once

#include <QString>

namespace kv::db {
class Database;
}

namespace kv::shell {

// Writes the company logo (dbfir.Logo) anew into "~logo.tmp" in the working folder (the setting
// "Folder roboczy" given, else the program's cache folder) and sets `path` to that file. Without a
// row or a logo, `path` stays as it was; after a failure it is "" and the failure is reported
// under "LogoRead".
void LogoRead(db::Database &database, const QString &workingFolder, QString &path);

}  // namespace kv::shell
