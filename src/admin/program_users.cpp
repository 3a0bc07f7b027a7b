/*
 * Reads the people of dboso together with a version of each row, and checks before a command
 * whether a person and their settings in a program still stand as a window showed them. The check
 * runs in layers: the row itself, then whether its symbol has passed to another row, then the
 * program's settings from dbupr and dbpar. The first layer that differs decides the fate returned.
 * Nothing is written here.
 */
#include "admin/program_users.h"

#include "platform/db/database.h"

namespace kv::admin {

namespace {

// The two descriptions below differ only in the columns left out: `haslo` in both, the contact
// columns and `Indkom` in the listed one alone.
lists::VersionedTable usersBy(const QStringList &leftOut)
{
    lists::VersionedTable users;
    users.table = QStringLiteral("dboso");
    users.key = {QStringLiteral("rowid")};
    users.leftOut = leftOut;
    return users;
}

const lists::VersionedTable kListedUsers =
    usersBy({QStringLiteral("Telefon"), QStringLiteral("Email"), QStringLiteral("Indkom"), QStringLiteral("haslo")});
const lists::VersionedTable kShownUsers = usersBy({QStringLiteral("haslo")});

lists::ShownRow listed(const QList<QVariant> &values, lists::RowVersion &&version)
{
    lists::ShownRow shown;
    // The row keeps a pointer, which holds because kListedUsers lives as long as the program.
    shown.table = &kListedUsers;
    shown.kind = lists::RowKind::User;
    shown.key = {values.at(0)};
    shown.number = values.at(1).toString();
    // Copied before the next line moves `version` away; in the other order it would be read from a
    // moved-from object.
    shown.identity = version.identity;
    shown.seen = std::move(version);
    return shown;
}

}  // namespace

const lists::VersionedTable &listedUsers() { return kListedUsers; }

const lists::VersionedTable &shownUsers() { return kShownUsers; }

std::optional<lists::ShownRow> readListedUser(db::Database &database, const QString &symbol)
{
    std::optional<lists::ShownRow> shown;
    // The 2 matches the two columns named ahead of dboso.*, which listed() reads by position. The
    // query, the count and those positions have to change together.
    lists::forEachRowWithVersion(database, kListedUsers,
                                 QStringLiteral("SELECT rowid, Indoso, dboso.* FROM dboso WHERE Indoso = ? LIMIT 1"), {symbol},
                                 2, [&shown](const QList<QVariant> &values, lists::RowVersion &&version) {
                                     shown = listed(values, std::move(version));
                                 });
    return shown;
}

QHash<QString, lists::ShownRow> readListedUsers(db::Database &database)
{
    QHash<QString, lists::ShownRow> users;
    lists::forEachRowWithVersion(database, kListedUsers, QStringLiteral("SELECT rowid, Indoso, dboso.* FROM dboso"), {}, 2,
                                 [&users](const QList<QVariant> &values, lists::RowVersion &&version) {
                                     lists::ShownRow shown = listed(values, std::move(version));
                                     // Should a symbol occur twice, the row read last replaces the
                                     // earlier one.
                                     users.insert(shown.number, std::move(shown));
                                 });
    return users;
}

lists::StoredRow findShownUser(const lists::ShownRowCommand &command, const lists::ShownRow &shown)
{
    lists::StoredRow stored = lists::readShownRow(command, shown);
    // A row that is gone while its symbol is found again counts as replaced. For example, "AB"
    // shown from rowid 7 and now held by rowid 12 is Replaced, not Deleted.
    if (stored.fate.kind == lists::RowFate::Kind::Deleted
        && command.database->scalar(QStringLiteral("SELECT 1 FROM dboso WHERE Indoso = ?"), {shown.number}).isValid())
        stored.fate.kind = lists::RowFate::Kind::Replaced;
    return stored;
}

QString ProgramUserSettings::shownLevel() const
{
    return level.isValid() && !level.toString().isEmpty() ? level.toString() : QStringLiteral("E+W");
}

ProgramUserSettings readProgramUserSettings(db::Database &database, const QString &symbol, const QString &program)
{
    ProgramUserSettings settings;
    // IFNULL turns a NULL level into an empty text, so a level left invalid means that no row was
    // found. shownLevel gives "E+W" for both.
    database.forEachRow(QStringLiteral("SELECT IFNULL(Poziom, '') FROM dbupr WHERE Indoso = ? AND Indprg = ?"),
                        {symbol, program}, [&settings](const QVariantList &row) {
                            settings.level = row.constFirst();
                            return false;
                        });
    database.forEachRow(QStringLiteral("SELECT IFNULL(wartosc, '') FROM dbpar WHERE Indpar = ?"),
                        {QString(QStringLiteral("USERED") + symbol)}, [&settings](const QVariantList &row) {
                            settings.ownOnly = row.constFirst();
                            return false;
                        });
    return settings;
}

FoundUser findListedUser(const lists::ShownRowCommand &command, const std::optional<lists::ShownRow> &person)
{
    FoundUser found;
    // No person to look for is treated as a deleted one, so callers have a single case to handle.
    if (person)
        found.person = findShownUser(command, *person);
    else
        found.person.fate.kind = lists::RowFate::Kind::Deleted;
    if (found.person.fate.kind != lists::RowFate::Kind::AsSeen)
        found.fate = FoundUser::Fate::NotAsShown;
    return found;
}

FoundUser findShownProgramUser(const lists::ShownRowCommand &command, const ShownProgramUser &shown, const QString &program,
                               const std::optional<ProgramUserSettings> &agreed)
{
    FoundUser found = findListedUser(command, shown.person);
    // The settings are not read when the person has changed, so `stored` then says nothing about
    // the program.
    if (found.fate != FoundUser::Fate::AsShown)
        return found;
    found.stored = readProgramUserSettings(*command.database, shown.symbol(), program);
    // A missing dbupr row means the person left the program, except for an administrator, who may
    // be shown without one. Otherwise the stored settings must equal those shown or those in
    // `agreed`; an empty `agreed` equals nothing, and a further save in between gives
    // SettingsSaved again.
    if (!found.stored.hasRow() && !shown.administrator)
        found.fate = FoundUser::Fate::LeftProgram;
    else if (found.stored != shown.settings && found.stored != agreed)
        found.fate = FoundUser::Fate::SettingsSaved;
    return found;
}

QString leftProgramMessage(const QString &symbol)
{
    // The text says that nothing was changed, so it fits only where the command has not written
    // yet.
    return QStringLiteral("Użytkownik ") + symbol +
           QStringLiteral(" został usunięty z programu (przez innego użytkownika lub w innym oknie) po otwarciu go w tym "
                          "oknie. Nic nie zostało zmienione.");
}

}  // namespace kv::admin
