#pragma once

// The users as the window "Użytkownicy" shows them, on the check of every shown row
// (lists/shown_row_check.h). A user's symbol comes back after a delete: the window keeps each user
// it shows by his rowid with the version it read, of what its lists show of him (symbol, name and
// flags) or, for the user its boxes show, of his whole row; for a program user also his level and
// own-documents setting as it showed them. A command writes nothing for a user deleted since (or
// deleted and made again under the same symbol), changed since, taken out of the program since,
// or whose settings another user saved since unless its user agreed to write over that save. No
// widgets here.

#include "lists/shown_row_check.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::admin {

// The users as the lists show them (their phone, e-mail, department and password aside), and as
// the boxes show one of them (his password aside), each by rowid.
const lists::VersionedTable &listedUsers();
const lists::VersionedTable &shownUsers();

// What the lists show of the user of that symbol, with his rowid; nothing where there is none.
// Database errors are thrown.
std::optional<lists::ShownRow> readListedUser(db::Database &database, const QString &symbol);
// The same of every user, by symbol: read before the lists are filled, so that a change saved
// between the two reads is told once too often, never missed. Database errors are thrown.
QHash<QString, lists::ShownRow> readListedUsers(db::Database &database);

// Inside a write's transaction: the user shown (by `command`) as stored now; a user deleted since
// whose symbol another user holds now counts as replaced. Database errors are thrown.
lists::StoredRow findShownUser(const lists::ShownRowCommand &command, const lists::ShownRow &shown);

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
    std::optional<lists::ShownRow> person;  // as the lists show him; nothing: no user shown
    bool administrator = false;             // shown as one
    ProgramUserSettings settings;
    QString symbol() const { return person ? person->number : QString(); }
};

struct FoundUser {
    enum class Fate {
        AsShown,        // stored as shown
        NotAsShown,     // the person not stored as shown: `person` tells how
        LeftProgram,    // taken out of the program since: no row of it, and no administrator
        SettingsSaved,  // his level or own-documents setting saved since
    };
    Fate fate = Fate::AsShown;
    lists::StoredRow person;
    ProgramUserSettings stored;  // the settings as stored, for a user found
};
// Inside a write's transaction: the user a list showed (nothing: none), as stored now, AsShown or
// NotAsShown. Database errors are thrown.
FoundUser findListedUser(const lists::ShownRowCommand &command, const std::optional<lists::ShownRow> &person);
// Inside a write's transaction: the program user shown. Where his settings were saved since, and
// stored as `agreed` (the version the user agreed to write over), he counts as shown. Database
// errors are thrown.
FoundUser findShownProgramUser(const lists::ShownRowCommand &command, const ShownProgramUser &shown, const QString &program,
                               const std::optional<ProgramUserSettings> &agreed = std::nullopt);

// What the user is told of a program user taken out of the program since he was shown.
QString leftProgramMessage(const QString &symbol);

}  // namespace kv::admin
