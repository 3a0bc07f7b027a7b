#pragma once

#include "schema/structure.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv::settings {
class Registry;
}

namespace kv::zudidov {

// The registry key and value through which the wizard tells its caller how an update ended.
inline constexpr const char16_t *kStatusKey = u"SOFTWARE\\Dravik Software\\Welkar Firma\\Zudidov bazy";
inline constexpr const char16_t *kStatusValue = u"Aktualizacja status";
// The database password, when the database has one, comes in this environment variable of the
// wizard's process (never on its command line, where other users could read it).
inline constexpr const char *kPasswordVariable = "KORVELIN_DB_PASSWORD";

enum class Action { Update, Create };

struct Command {
    Action action = Action::Update;
    QString path;
};

// "A|<path>" updates, "N|<path>" creates; anything else gives nothing. The path is taken as it
// stands, blanks included.
std::optional<Command> parseCommand(const QString &argument);

struct Outcome {
    bool ok = false;
    bool wrongPassword = false;  // the database has a password and it was not given right
    QString message;             // for the user, in Polish
};

// Carries out the command. An update changes only a database of this program ("KV" row in
// dbprg) whose structure is not newer than the program's; any other file is refused and left
// untouched, and so is the database when its update fails. `progress` is told how far an update
// is. A new database gets its starter dictionaries, with the accounting periods of the year of
// `today`. Touches no settings: it may run in a thread of its own.
Outcome carryOut(const Command &command, const QString &password, const QDate &today,
                 const schema::UpdateProgressFn &progress = {});
// Writes "Ok" or "Error" for the outcome to the status value.
void writeStatus(settings::Registry &registry, const Outcome &outcome);
// Both.
Outcome run(const Command &command, const QString &password, settings::Registry &registry, const QDate &today,
            const schema::UpdateProgressFn &progress = {});

}  // namespace kv::zudidov
