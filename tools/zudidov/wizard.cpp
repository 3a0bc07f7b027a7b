#include "wizard.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QFileInfo>

namespace kv::zudidov {

std::optional<Command> parseCommand(const QString &argument)
{
    const qsizetype bar = argument.indexOf(u'|');
    if (bar != 1)
        return std::nullopt;
    const QString path = argument.mid(2).trimmed();
    if (path.isEmpty())
        return std::nullopt;
    const QChar letter = argument.at(0).toUpper();
    if (letter == u'A')
        return Command{Action::Update, path};
    if (letter == u'N')
        return Command{Action::Create, path};
    return std::nullopt;
}

namespace {

Outcome update(const QString &path, const QString &password)
{
    db::Database database;
    database.open(path, {password, false, true});
    database.setCatalog(&schema::catalog());
    const auto before = schema::storedVersion(database);
    schema::updateDatabase(database);
    return {true, false, before ? QStringLiteral("Struktura bazy %1 została zaktualizowana z wersji %2 do wersji %3.")
                               .arg(path, before->toString(), schema::currentVersion().toString())
                         : QStringLiteral("Struktura bazy %1 została uzupełniona do wersji %2.").arg(path, schema::currentVersion().toString())};
}

Outcome create(const QString &path, const QString &password)
{
    if (QFileInfo::exists(path))
        return {false, false, QStringLiteral("Plik %1 już istnieje. Wskaż nazwę nowego pliku bazy.").arg(path)};
    schema::createDatabase(path);
    if (!password.isEmpty()) {
        db::Database database;
        database.open(path);
        database.setPassword(QString(), password);
    }
    return {true, false, QStringLiteral("Utworzono nową bazę danych: %1.").arg(path)};
}

}  // namespace

Outcome run(const Command &command, const QString &password, settings::Registry &registry)
{
    Outcome outcome;
    try {
        outcome = command.action == Action::Update ? update(command.path, password) : create(command.path, password);
    } catch (const db::Error &e) {
        outcome = {false, e.code() == db::ErrorCode::WrongPassword, e.message()};
    } catch (const std::exception &e) {
        outcome = {false, false, QString::fromLocal8Bit(e.what())};
    }
    registry.setValue(QString::fromUtf16(kStatusKey), QString::fromUtf16(kStatusValue),
                      outcome.ok ? QStringLiteral("Ok") : QStringLiteral("Error"));
    return outcome;
}

}  // namespace kv::zudidov
