#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::core {

// What the rights predicates read: the database, the user and the read-only flag of the database
// entry chosen in the main window.
struct RightsContext {
    db::Database *database = nullptr;  // the open database; null when none is open
    QString Indoso;                    // the user's symbol
    QString Poziom;                    // the user's rights level: "P" view only, "W" may print
    // The read-only flag of the chosen database entry; nothing when the chooser's position names
    // no entry.
    std::optional<bool> databaseReadOnly;
};

struct BaseState;
struct CurrentUserRecord;
class Session;
// The context of an open database, its user and the position of the database chooser.
RightsContext rightsOf(BaseState &state, const CurrentUserRecord &user, int chooserIndex);
// The context of the process: core's open database, CurrentUser and the database chooser.
RightsContext currentRights();
// The session's context with the user's rights level as the database holds it now, read again
// by one small query (another user may have changed it since the login); the session keeps the
// level read and its menus follow it. For the moments that must judge the rights as they stand:
// a save, a delete, the opening of an editor, a refresh.
RightsContext rightsNow(Session &session);

// True when the user may only view the register (table name and register id). Starts from the
// level's letter "P" or the read-only flag of the chosen database; the parameter
// "UPR" + user + table may then allow editing (",<id>e,") or forbid it (",<id>p,"). A non-empty
// table with id 0 is view-only. With an empty table name only the level and the flag count.
// Whatever cannot be decided gives view only: no chosen database entry, no open database for a
// register, a failing parameter read (reported by the read).
bool UserReadOnly(const RightsContext &rights, const QString &table, qint32 id);
// True when the parameter "USERED" + user is exactly "1": the user saves only the own documents.
// A failing read gives false.
bool UserEditOwnOnly(const RightsContext &rights);
// True when the user's level holds the letter "W".
bool UserCanPrint(const RightsContext &rights);

// What a command refused because the user may only view tells the user: a new document asked for
// (nothing typed yet, nothing to lose), and a save or a delete.
QString viewOnlyMessage();
QString viewOnlySaveMessage();
QString viewOnlyDeleteMessage();

// The same on the process's context.
bool UserReadOnly(const QString &table, qint32 id);
bool UserEditOwnOnly();
bool UserCanPrint();

}  // namespace kv::core
