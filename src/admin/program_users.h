#pragma once

// The users as the window "Użytkownicy" shows them in its lists and on its tab "Użytkownicy
// programu", and what a command of the window finds of the user it showed, inside the command's
// transaction. A user's symbol comes back after a delete: the window keeps the user's rowid and
// what its lists show of him (lists/shown_row.h), and, for a program user, his level and
// own-documents setting as it showed them. A command writes nothing for a user deleted since (or
// deleted and made again under the same symbol), changed since, taken out of the program since,
// or whose settings another user saved since unless its user agreed to write over that save. No
// widgets here.

#include "lists/shown_row.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::admin {

// What the lists show of the user of that symbol, with his rowid; null where there is none.
// Database errors are thrown.
lists::ShownValues readListedUser(db::Database &database, const QString &symbol);
// The same of every user, by symbol: read before the lists are filled, so that a change saved
// between the two reads is told once too often, never missed. Database errors are thrown.
QHash<QString, lists::ShownValues> readListedUsers(db::Database &database);

// A program user's settings as stored: the level of his row of the program and "USERED" + symbol.
struct ProgramUserSettings {
    QVariant level;    // invalid: he has no row of the program
    QVariant ownOnly;  // invalid: no parameter stored
    bool operator==(const ProgramUserSettings &) const = default;
    bool hasRow() const { return level.isValid(); }
    // The level the window shows: his row's, "E+W" without one.
    QString shownLevel() const;
    bool ownDocumentsOnly() const { return ownOnly.toString() == u"1"; }
};
// Database errors are thrown.
ProgramUserSettings readProgramUserSettings(db::Database &database, const QString &symbol, const QString &program);

// A program user as the tab showed him.
struct ShownProgramUser {
    lists::ShownValues person;  // as the lists show him; null: no user shown
    ProgramUserSettings settings;
    QString symbol() const;
    bool isAdministrator() const;
};

enum class UserFate {
    AsShown,        // stored as shown
    Gone,           // deleted since (another user may hold his symbol now)
    Changed,        // his name, symbol or flags saved since
    LeftProgram,    // taken out of the program since: no row of it, and no administrator
    SettingsSaved,  // his level or own-documents setting saved since
};

struct FoundUser {
    UserFate fate = UserFate::AsShown;
    ProgramUserSettings stored;  // the settings as stored, for a user found
};

// Inside a write's transaction: the user shown in a list, found by his rowid. Database errors
// are thrown.
UserFate findListedUser(db::Database &database, const lists::ShownValues &person);
// Inside a write's transaction: the program user shown. Where his settings were saved since, and
// stored as `agreed` (the version the user agreed to write over), he counts as shown. Database
// errors are thrown.
FoundUser findShownProgramUser(db::Database &database, const ShownProgramUser &shown, const QString &program,
                               const std::optional<ProgramUserSettings> &agreed = std::nullopt);

// What the user is told of a program user taken out of the program since he was shown.
QString leftProgramMessage(const QString &symbol);

}  // namespace kv::admin
