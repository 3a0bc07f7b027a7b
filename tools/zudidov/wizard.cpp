#include "zudidov/wizard.h"

#include "zudidov/starter_data.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QFile>
#include <QFileInfo>

namespace kv::zudidov {

std::optional<Command> parseCommand(const QString &argument)
{
    const qsizetype bar = argument.indexOf(u'|');
    if (bar != 1)
        return std::nullopt;
    // The path as given: a blank at its end is part of the file name.
    const QString path = argument.mid(2);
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

Outcome update(const QString &path, const QString &password, const schema::UpdateProgressFn &progress)
{
    // The file is looked at read-only first: only a database of this program, of this
    // structure or an older one, is changed; anything else stays as it was, to the byte.
    std::optional<schema::Version> before;
    bool complete = false;
    {
        db::Database probe;
        probe.open(path, {password, true, false});
        before = schema::storedVersion(probe);
        complete = before && schema::structureDifferences(probe).isEmpty();
    }
    const schema::Version current = schema::currentVersion();
    if (!before)
        return {false, false,
                QStringLiteral("Plik %1 nie jest bazą danych programu (brak opisu struktury w tabeli dbprg). Plik nie został "
                               "zmieniony. Nową bazę tworzy polecenie Nowa baza.")
                    .arg(path)};
    if (*before > current)
        return {false, false,
                QStringLiteral("Baza %1 ma strukturę danych w wersji %2, nowszej niż wersja %3 tego programu. Struktura bazy "
                               "nie została zmieniona; do pracy z tą bazą użyj nowszej wersji programu.")
                    .arg(path, before->toString(), current.toString())};
    // A file already of this structure, with every table, field and index of it, is left as it is.
    if (*before == current && complete)
        return {true, false,
                QStringLiteral("Struktura bazy %1 jest aktualna (wersja %2). Baza nie została zmieniona.")
                    .arg(path, current.toString())};
    db::Database database;
    try {
        // Alone with the file: no program may have it open while its structure changes.
        database.open(path, {password, false, true});
    } catch (const db::Error &e) {
        if (e.code() != db::ErrorCode::FileLocked)
            throw;
        return {false, false,
                QStringLiteral("Baza %1 jest otwarta w programie Korvelin lub w innym programie (być może na innym komputerze). "
                               "Zamknij ją we wszystkich programach i uruchom aktualizację ponownie. Baza nie została zmieniona.")
                    .arg(path)};
    }
    database.setCatalog(&schema::catalog());
    try {
        schema::updateDatabase(database, progress);
    } catch (const db::Error &e) {
        // One transaction: nothing of it stays.
        QString reason = e.message().trimmed();
        if (!reason.endsWith(u'.'))
            reason += u'.';
        throw db::Error(
            e.code(),
            QStringLiteral("Aktualizacja struktury bazy %1 nie powiodła się: %2 Baza nie została zmieniona.")
                .arg(path, reason),
            e.engineCode());
    }
    // A file of this version that lacked a part of its structure got it.
    if (*before == current)
        return {true, false,
                QStringLiteral("Struktura bazy %1 w wersji %2 została uzupełniona.").arg(path, current.toString())};
    return {true, false, QStringLiteral("Struktura bazy %1 została zaktualizowana z wersji %2 do wersji %3.")
                             .arg(path, before->toString(), current.toString())};
}

Outcome create(const QString &path, const QString &password, const QDate &today)
{
    if (QFileInfo::exists(path))
        return {false, false, QStringLiteral("Plik %1 już istnieje. Wskaż nazwę nowego pliku bazy.").arg(path)};
    schema::createDatabase(path);
    {
        db::Database database;
        database.open(path);
        try {
            fillStarterData(database, today);
            if (!password.isEmpty())
                database.setPassword(QString(), password);
        } catch (...) {
            // A database that is not ready for its first document is not left behind.
            database.close();
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(path + suffix);
            throw;
        }
    }
    return {true, false, QStringLiteral("Utworzono nową bazę danych: %1.").arg(path)};
}

}  // namespace

Outcome carryOut(const Command &command, const QString &password, const QDate &today,
                 const schema::UpdateProgressFn &progress)
{
    try {
        return command.action == Action::Update ? update(command.path, password, progress)
                                                : create(command.path, password, today);
    } catch (const db::Error &e) {
        return {false, e.code() == db::ErrorCode::WrongPassword, e.message()};
    } catch (const std::exception &e) {
        return {false, false, QString::fromLocal8Bit(e.what())};
    }
}

void writeStatus(settings::Registry &registry, const Outcome &outcome)
{
    registry.setValue(QString::fromUtf16(kStatusKey), QString::fromUtf16(kStatusValue),
                      outcome.ok ? QStringLiteral("Ok") : QStringLiteral("Error"));
}

Outcome run(const Command &command, const QString &password, settings::Registry &registry, const QDate &today,
            const schema::UpdateProgressFn &progress)
{
    const Outcome outcome = carryOut(command, password, today, progress);
    writeStatus(registry, outcome);
    return outcome;
}

}  // namespace kv::zudidov
