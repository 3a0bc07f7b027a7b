#pragma once

#include <QString>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::shell {

// Writes the company logo (dbfir.Logo) anew as "~logo.tmp" in the working folder (the setting
// "Folder roboczy" given, when it is the user's alone, else the program's cache folder; see
// platform/db/own_files.h) and sets `path` to that file. Without a row or a logo, `path` stays as
// it was; after a failure it is "". A folder refused or a file not written is told through
// `dialogs` as it is, other failures are reported under "LogoRead".
void LogoRead(db::Database &database, const QString &workingFolder, QString &path, ui::DialogService *dialogs = nullptr);

}  // namespace kv::shell
