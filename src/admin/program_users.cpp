#include "admin/program_users.h"

#include "platform/db/database.h"

namespace kv::admin {

namespace {

const QString kTable = QStringLiteral("dboso");
// What the lists show of a user, in the order of ShownValues::values after the rowid.
const QString kListedColumns = QStringLiteral("Indoso, Nazwisko, Imie, Aktywny, Admin");
constexpr int kSymbol = 1;
constexpr int kAdmin = 5;

}  // namespace

lists::ShownValues readListedUser(db::Database &database, const QString &symbol)
{
    return lists::readShownRow(database, kTable, QStringLiteral("Indoso = ?"), {symbol}, kListedColumns);
}

QHash<QString, lists::ShownValues> readListedUsers(db::Database &database)
{
    QHash<QString, lists::ShownValues> users;
    database.forEachRow(QStringLiteral("SELECT rowid, ") + kListedColumns + QStringLiteral(" FROM dboso"), {},
                        [&users](const QVariantList &row) {
                            users.insert(row.at(kSymbol).toString(), lists::ShownValues{kListedColumns, row});
                            return true;
                        });
    return users;
}

QString ProgramUserSettings::shownLevel() const
{
    return level.isValid() && !level.toString().isEmpty() ? level.toString() : QStringLiteral("E+W");
}

ProgramUserSettings readProgramUserSettings(db::Database &database, const QString &symbol, const QString &program)
{
    ProgramUserSettings settings;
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

QString ShownProgramUser::symbol() const { return person.isNull() ? QString() : person.values.at(kSymbol).toString(); }

bool ShownProgramUser::isAdministrator() const { return !person.isNull() && person.values.at(kAdmin).toInt() != 0; }

UserFate findListedUser(db::Database &database, const lists::ShownValues &person)
{
    switch (lists::shownFate(person, lists::readShownRowAgain(database, kTable, person))) {
    case lists::ShownFate::Same: return UserFate::AsShown;
    case lists::ShownFate::Gone: return UserFate::Gone;
    case lists::ShownFate::Changed: break;
    }
    return UserFate::Changed;
}

FoundUser findShownProgramUser(db::Database &database, const ShownProgramUser &shown, const QString &program,
                               const std::optional<ProgramUserSettings> &agreed)
{
    FoundUser found;
    found.fate = findListedUser(database, shown.person);
    if (found.fate != UserFate::AsShown)
        return found;
    found.stored = readProgramUserSettings(database, shown.symbol(), program);
    if (!found.stored.hasRow() && !shown.isAdministrator())
        found.fate = UserFate::LeftProgram;
    else if (found.stored != shown.settings && found.stored != agreed)
        found.fate = UserFate::SettingsSaved;
    return found;
}

QString leftProgramMessage(const QString &symbol)
{
    return QStringLiteral("Użytkownik ") + symbol +
           QStringLiteral(" został usunięty z programu (przez innego użytkownika lub w innym oknie) po otwarciu go w tym "
                          "oknie. Nic nie zostało zmienione.");
}

}  // namespace kv::admin
