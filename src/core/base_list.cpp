/*
 * Checks database files, logs the user in to them and keeps the list of databases a session can
 * choose from. BaseListRead walks the databases in the registry and BaseListAdd takes one path
 * from a file dialog; both send the path through BaseCheck and, when it passes, put an entry into
 * the chooser and into session.base.list. BaseCheck opens the file, compares its structure version
 * with the program's, may hand an older file to BaseStructUpdate, and ends with the login.
 * BaseStructUpdate runs a separate wizard program and learns the outcome from a registry value.
 * The chooser and the list must be filled in the same order, because BaseListAdd uses the
 * chooser's index to find the list entry.
 */
#include "core/base_list.h"

#include "core/base_db.h"
#include "core/error_report.h"
#include "core/login.h"
#include "core/main_link.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/progress_display.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace kv::core {

namespace {

const QString kOpenTitle = QStringLiteral("Błąd otwarcia bazy");

// fromUtf16 is called without a length, so the constant has to end with a zero character.
QString extension() { return QString::fromUtf16(schema::kDatabaseExtension); }
// This key and the value named by statusValue() are the agreed place where the wizard leaves its
// result for BaseStructUpdate. Both names must match what the wizard writes.
QString wizardKey() { return SuiteKey() + QStringLiteral("\\Zudidov bazy"); }
QString statusValue() { return QStringLiteral("Aktualizacja status"); }

void warn(ui::DialogService &dialogs, const QString &text, const QString &title = QString())
{
    dialogs.message(text, title, ui::Buttons::Ok, ui::Icon::Warning);
}

// Opens the file, asking its password while the one given is refused. False after the message
// the failure calls for, or when the user gave no password.
bool openChecked(Session &session, db::Database &database, const QString &path, QString &password,
                 ui::BusyCursor &busy, bool readOnly)
{
    ui::DialogService &dialogs = session.dialogService();
    const QString fileName = baseFileName(path);
    bool typed = false;  // the password tried was typed by the user
    // One turn is one attempt with the current password. A refused password with a new answer is
    // the single way to another turn; success and the other failures return. For example, an empty
    // password is refused, the user types one, that is refused too, and now typed is true, so the
    // message comes before the next prompt.
    for (;;) {
        try {
            // The options are built anew for each attempt, so a retry with another password begins
            // read-only again even if the attempt before it had switched to writing.
            db::OpenOptions options;
            options.password = password;
            options.readOnly = readOnly;
            try {
                database.open(path, options);
            } catch (const db::Error &e) {
                // A journal left by a program that stopped mid-write is rolled back only by a
                // writer.
                if (!readOnly || e.code() != db::ErrorCode::ReadOnly)
                    throw;
                // An error from this second open leaves the inner handler and is caught by the
                // outer one, so a wrong password met here still leads to the prompt.
                options.readOnly = false;
                database.open(path, options);
            }
            return true;
        } catch (const db::Error &e) {
            switch (e.code()) {
            case db::ErrorCode::WrongPassword: {
                busy.restore();
                // The prompt comes back empty: a password the user typed is said to be wrong first.
                if (typed)
                    dialogs.message(QStringLiteral("Hasło bazy ") + baseShortName(path)
                                        + QStringLiteral(" jest nieprawidłowe. Wprowadź poprawne hasło lub naciśnij Anuluj."),
                                    QStringLiteral("Hasło bazy"), ui::Buttons::Ok, ui::Icon::Information);
                const std::optional<QString> answer = session.loginPrompter().databasePassword(baseShortName(path));
                // An empty answer ends the attempt in the same way as a cancelled prompt.
                if (!answer || answer->isEmpty())
                    return false;
                // The typed password goes back to the caller through the reference. BaseCheck uses
                // it again for the writable open and for the wizard, and its callers store it in
                // the list.
                password = *answer;
                typed = true;
                // Inside the switch this continues the enclosing for loop, which makes the next
                // attempt.
                continue;
            }
            case db::ErrorCode::FileLocked:
                warn(dialogs, QStringLiteral("Baza: ") + fileName
                     + QStringLiteral(" została otwarta w trybie wyłączności przez innego użytkownika. W tej sesji baza nie "
                                      "zostanie dołączona do listy podręcznej. Możesz otworzyć bazę później wybierając z "
                                      "menu Baza polecenie Otwórz."));
                return false;
            case db::ErrorCode::NotADatabase:
                warn(dialogs, QStringLiteral("Plik: ") + QDir::toNativeSeparators(path) + QStringLiteral(" nie jest bazą danych programu ")
                         + programTitle() + QStringLiteral(" albo jest uszkodzony. Baza nie może zostać otwarta."),
                     kOpenTitle);
                return false;
            case db::ErrorCode::Corrupt:
                warn(dialogs, QStringLiteral("Plik bazy danych: ") + QDir::toNativeSeparators(path)
                         + QStringLiteral(" jest uszkodzony. Baza nie może zostać otwarta."),
                     kOpenTitle);
                return false;
            default:
                ErrorShow(QStringLiteral("BaseCheck"));
                return false;
            }
        } catch (const std::exception &) {
            ErrorShow(QStringLiteral("BaseCheck"));
            return false;
        }
    }
}

// The suite's tables must be there and readable.
bool tablesReadable(ui::DialogService &dialogs, db::Database &database)
{
    const QString name = database.path();
    // The first table that fails ends the check, so the user sees one message at most.
    for (const QString &table : {QStringLiteral("dbprg"), QStringLiteral("dboso")}) {
        try {
            if (!database.tableExists(table))
                throw db::Error(db::ErrorCode::NoSuchTable, table);
            // The query proves that the table can be read and not just that it is present; its row
            // is not used. A missing table, thrown just above, lands in the same handler and takes
            // the branch for a foreign structure.
            database.openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" LIMIT 1"));
        } catch (const db::Error &e) {
            if (e.code() == db::ErrorCode::TableLocked) {
                // The consequence named in the message depends on the table: a locked dbprg stops
                // the opening, while a locked dboso is said to keep the database off the list.
                const QString end = table == u"dbprg" ? QStringLiteral(" Baza nie może zostac otwarta.")
                                                      : QStringLiteral(" Baza nie zostanie dołączona do listy podręcznej.");
                dialogs.message(QStringLiteral("Baza: ") + name
                                    + QStringLiteral(" lub tabela została otwarta w trybie wyłączności przez innego "
                                                     "użytkownika. Program nie może zidentyfikować struktury bazy.")
                                    + end,
                                kOpenTitle, ui::Buttons::Ok, ui::Icon::Information);
            } else {
                warn(dialogs, QStringLiteral("Baza: ") + name + QStringLiteral(" nie posiada struktury danych dla programu: ")
                         + programTitle()
                         + QStringLiteral(". Baza nie może zostać otwarta. Program może otworzyć tylko bazy utworzone przez "
                                          "program Zudidov bazy."),
                     kOpenTitle);
            }
            return false;
        }
    }
    return true;
}

}  // namespace

QString baseFileName(const QString &path) { return QFileInfo(path).fileName(); }

// The extension is compared with regard to case. A name that ends in anything else is returned
// whole.
QString baseShortName(const QString &path)
{
    const QString name = baseFileName(path);
    return name.endsWith(extension()) ? name.chopped(extension().size()) : name;
}

// Looks at the text of the path alone and does not ask whether the file exists. The bare pattern
// of an asterisk and the extension is refused, since BaseListAdd gives that pattern to the file
// dialog and it names no file.
bool isDatabasePath(const QString &path)
{
    return path.endsWith(extension()) && baseFileName(path) != u'*' + extension();
}

// The comparison is strict: equal versions are not older, so they need no update.
bool StructureOlder(const schema::Version &stored, const schema::Version &program) { return stored < program; }

QString structureUpdateQuestion(const QString &fileName, const schema::Version &stored, const schema::Version &program)
{
    return QStringLiteral("Baza: ") + fileName + QStringLiteral(" posiada strukturę danych w wersji: ") + stored.toString()
           + QStringLiteral(". Wymagana jest struktura bazy w wersji: ") + program.toString()
           + QStringLiteral(". Aktualizacja struktury może trwać od kilku sekund do kilkunastu minut. Nie należy jej "
                            "przerywać. Chcesz aktualizować strukture bazy teraz?");
}

QString structureUpdatedMessage(const QString &fileName, const schema::Version &version)
{
    return QStringLiteral("Struktura bazy: ") + fileName + QStringLiteral(" została zaktualizowana do wersji: ")
           + version.toString() + QStringLiteral(".");
}

QString structureNewerWarning(const QString &fileName, const schema::Version &stored, const schema::Version &program)
{
    return QStringLiteral("Baza: ") + fileName + QStringLiteral(" posiada strukturę danych w wersji: ") + stored.toString()
           + QStringLiteral(", nowszą niż wersja obsługiwana przez program: ") + program.toString()
           + QStringLiteral(". Baza zostanie otwarta tylko do odczytu. Aby w niej pracować, użyj nowszej wersji programu.");
}

// The values passed in password and readOnly are discarded at the start; password is then filled
// as soon as one is typed, while user and readOnly get their results only after a successful
// login. requireProgram decides whether a missing structure version fails the check and whether an
// old or new one is brought up with the user. reportNoProgram decides just whether the missing
// version is explained. The database object is local, so callers connect later with the password
// and readOnly they got here.
bool BaseCheck(Session &session, const QString &path, QString &password, bool &readOnly, QString &user, bool closeWindows,
               bool reportNoProgram, bool requireProgram)
{
    readOnly = false;
    password.clear();
    if (!isDatabasePath(path))
        return false;
    const QString fileName = baseFileName(path);
    // A check with neither flag set is a trial: the user still logs in, but BaseSetUser is not
    // called.
    const bool testOnly = !closeWindows && !requireProgram;
    ui::DialogService &dialogs = session.dialogService();
    ui::BusyCursor busy;
    db::Database database;
    database.setCatalog(&schema::catalog());
    // Read first: a file of a structure newer than this program's stays as it is, byte for byte.
    if (!openChecked(session, database, path, password, busy, true) || !tablesReadable(dialogs, database))
        return false;

    try {
        bool result = true;
        std::optional<schema::Version> stored = schema::storedVersion(database);
        // No stored version means the file holds the suite's tables but no structure of this
        // program. BaseListRead passes over such a file silently, while BaseListAdd asks for the
        // message. Where the program's structure is not required, the check succeeds here without
        // a login and user keeps the caller's value.
        if (!stored) {
            if (reportNoProgram)
                warn(dialogs, QStringLiteral("Baza: ") + database.path() + QStringLiteral(" nie posiada struktury danych programu: ")
                         + programTitle()
                         + QStringLiteral(". Baza nie może zostać otwarta. Jeżeli chcesz dodać bazę do podręcznej listy "
                                          "baz użyj polecenia Podręczna lista baz z menu Baza."),
                     kOpenTitle);
            return !requireProgram;
        }
        const schema::Version program = schema::currentVersion();
        // With the program at 2 and the file at 3 this is true, and the file stays open read-only.
        // With both at 2 it is false and StructureOlder is false too, so the file is reopened for
        // writing and no update is offered.
        const bool newer = program < *stored;
        if (newer) {
            if (requireProgram) {
                busy.restore();
                warn(dialogs, structureNewerWarning(fileName, *stored, program), QStringLiteral("Błąd weryfikacji struktury bazy"));
            }
            // Nothing is written to a structure this program does not know: it stays read-only.
        } else {
            // The read-only connection is closed before the file is opened for writing. The
            // password accepted the first time is passed on, so the user is not normally asked
            // twice.
            database.close();
            if (!openChecked(session, database, path, password, busy, false))
                return false;
        }
        if (requireProgram && StructureOlder(*stored, program)) {
            busy.restore();
            const ui::Button answer =
                dialogs.message(structureUpdateQuestion(fileName, *stored, program),
                                QStringLiteral("Błąd weryfikacji struktury bazy"), ui::Buttons::YesNo, ui::Icon::Warning);
            if (answer != ui::Button::Yes) {
                // A refusal does not return at once; the login below still runs before the check
                // fails.
                result = false;
            } else {
                // The connection is closed while the wizard, a separate process, works on the
                // file. It is opened again even when the update failed, because the login needs an
                // open database. An error on that reopening goes to the handler at the end and
                // fails the check.
                database.close();
                if (!BaseStructUpdate(session, path, fileName, password))
                    result = false;
                db::OpenOptions options;
                options.password = password;
                database.open(path, options);
                // The version is read again from the file, so the wizard's own report of success
                // is not taken as proof. If the file is still older after a reported success, the
                // check fails with a message. If the update itself failed, BaseStructUpdate has
                // already told the user and neither message below is shown.
                stored = schema::storedVersion(database);
                if (stored && StructureOlder(*stored, program) && result) {
                    dialogs.message(QStringLiteral("Struktura bazy: ") + fileName
                                        + QStringLiteral("  nie została zaktualizowana. Sprawdź wersję pliku: ")
                                        + productName() + QStringLiteral(".stb"),
                                    QString(), ui::Buttons::Ok, ui::Icon::Critical);
                    result = false;
                } else if (stored && result) {
                    dialogs.message(structureUpdatedMessage(fileName, *stored), QString(), ui::Buttons::Ok,
                                    ui::Icon::Information);
                }
            }
        }
        // The login follows also a refused or failed update; the check then fails after it.
        QString login = RegValueRead(ProgKey(), QStringLiteral("Uzytkownik"), QString());
        if (!BaseLogin(session, database, login, closeWindows))
            result = false;
        if (result) {
            user = login;
            if (!testOnly)
                BaseSetUser(session, database, user);
            // For a newer structure the parameter is not even read. Otherwise the stored value "1"
            // makes the database read-only, and a missing parameter counts as "0".
            readOnly = newer || BaseParRead(database, QStringLiteral("BaseReadOnly"), QStringLiteral("0")) == u"1";
        }
        return result;
    } catch (const std::exception &) {
        ErrorShow(QStringLiteral("BaseCheck"));
        return false;
    }
}

// The order is the search order: the configured package folder comes before the program's own. An
// empty setting adds nothing. cleanPath lets the comparison work on text, so "/opt/suite/" and
// "/opt/suite" give one entry instead of two.
QStringList companionFolders(const ProgramSettings &settings)
{
    QStringList folders;
    const QString packageFolder = settings.FolderPakiet;
    if (!packageFolder.isEmpty())
        folders.append(QDir::cleanPath(packageFolder));
    const QString own = QCoreApplication::applicationDirPath();
    if (!folders.contains(own))
        folders.append(own);
    return folders;
}

QString companionProgramPath(const ProgramSettings &settings, const QString &fileName)
{
    for (const QString &folder : companionFolders(settings)) {
        const QFileInfo file(QDir(folder).filePath(fileName));
        // isFile is tested as well because a directory can carry the executable permission too.
        // The first folder with a match wins, and an empty result tells the caller that there was
        // none.
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return {};
}

QString wizardProgramPath(const ProgramSettings &settings)
{
    return companionProgramPath(settings, QStringLiteral("zudidov"));
}

// Runs the wizard on one file and returns when it has ended. The caller must have closed its own
// connection first, as BaseCheck does. True needs both a started process and the value "Ok" in the
// registry; the exit code is not used.
bool BaseStructUpdate(Session &session, const QString &databasePath, const QString &fileName, const QString &password)
{
    const ProgramSettings &settings = session.program.settings;
    MainWindowLink &link = session.mainLink();
    const QString wizard = wizardProgramPath(settings);
    if (wizard.isEmpty()) {
        session.dialogService().message(
            QStringLiteral("Nie można zlokalizować programu Zudidov bazy (zudidov). Plik ten powinien "
                           "znajdować się w katalogu programów pakietu Welkar: ")
                + companionFolders(settings).join(QStringLiteral(" lub ")),
            QString(), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    // From here on each way out has to clear this message, the exception handler included.
    link.setStatusMessage(QStringLiteral("Aktualizacja struktury bazy: ") + fileName
                                + QStringLiteral("... (proszę nie przerywać działania programu)"));
    ui::BusyCursor busy;
    ProgressDisplay &display = session.progressDisplay();
    bool ok = false;
    QString reason;  // what the wizard said of its failure
    try {
        // The value is overwritten before the start so that an "Ok" left by an earlier run cannot
        // pass for the result of this one. If the wizard dies without writing, "?" remains and the
        // update counts as failed.
        RegValueSave(wizardKey(), statusValue(), QStringLiteral("?"));
        QProcess process;
        // The wizard gets a copy of this program's environment. For a database without a password
        // the variable is therefore removed, or one inherited from outside would be passed on.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The password never goes on the command line, where other users could read it.
        if (password.isEmpty())
            environment.remove(QStringLiteral("KORVELIN_DB_PASSWORD"));
        else
            environment.insert(QStringLiteral("KORVELIN_DB_PASSWORD"), password);
        process.setProcessEnvironment(environment);
        process.setProgram(wizard);
        // Mode and path travel as one argument. QProcess uses no shell, so spaces in the path need
        // no quoting here.
        process.setArguments({QStringLiteral("A|") + databasePath});
        QEventLoop loop;
        // The signals are connected before the start so that none is missed, however soon the
        // wizard ends.
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // A process that fails to start never emits finished, so the loop would wait forever
        // without this. Other errors do not end the wait: after a crash finished still comes, and
        // the remaining ones do not mean that the wizard has stopped.
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                loop.quit();
        });
        // The wizard tells how far it is, a line of its output at a time.
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
            // One signal may bring several lines or part of one. An incomplete line stays in the
            // buffer until its end arrives, and lines that are not progress reports are dropped.
            while (process.canReadLine()) {
                if (const auto step = schema::parseProgressLine(QString::fromUtf8(process.readLine())))
                    display.step(schema::progressText(*step), step->done, step->total);
            }
        });
        display.begin(QStringLiteral("Aktualizacja struktury bazy"),
                      QStringLiteral("Baza: ") + fileName
                          + QStringLiteral(". Struktura bazy jest aktualizowana do wersji ")
                          + schema::currentVersion().toString() + QStringLiteral(". Nie przerywaj pracy programu."));
        // A start that fails at once may call quit before the loop runs, where it has no effect.
        // Testing the state first keeps the loop from waiting for a signal that has already
        // passed.
        process.start();
        // The window keeps drawing while the wizard works, but takes no clicks or keys: no
        // command (a second update, closing the program) may start in the middle of this one.
        // The update is waited for to its end, also when the program is quitting and the wait
        // was cut short: ending the wizard half-way would leave the database half-updated.
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // The argument -1 removes the default limit of 30 seconds.
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(-1);
        // A wizard that crashed passes the first test, so the registry value decides: anything but
        // "Ok" is a failure.
        ok = process.error() != QProcess::FailedToStart
             && RegValueRead(wizardKey(), statusValue(), QString()) == u"Ok";
        // Its message is its last line there; warnings of its libraries may come before it.
        reason = QString::fromUtf8(process.readAllStandardError()).trimmed().section(u'\n', -1).trimmed();
    } catch (const std::exception &) {
        // The same cleanup as on the normal path, done before the error is shown so that the
        // progress display is not left open behind it.
        display.end();
        busy.restore();
        link.setStatusMessage(QString());
        ErrorShow(QStringLiteral("BaseStructUpdate:0"));
        return false;
    }
    display.end();
    busy.restore();
    // The reason is added only when the wizard wrote something to its error output. From
    // "warning\nDisk full\n" just "Disk full" is kept.
    if (!ok)
        session.dialogService().message(
            QStringLiteral("Aktualizacja bazy: ") + fileName
                + QStringLiteral(" nie powiodła się. Aby sprawdzić przyczynę błędu uruchom "
                                 "program Zudidov bazy, wybierz opcję: Aktualizuj, napraw bazę.")
                + (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
            QString(), ui::Buttons::Ok, ui::Icon::Critical);
    link.setStatusMessage(QString());
    return ok;
}

// True means that at least one database or replica passed its check. A failing entry is skipped
// and does not stop the others.
bool BaseListRead(Session &session)
{
    bool result = false;
    DatabaseChooser &chooser = session.databaseChooser();
    MainWindowLink &link = session.mainLink();
    ui::DialogService &dialogs = session.dialogService();
    QList<BaseListEntry> &list = session.base.list;
    link.setStatusMessage(QStringLiteral("Odczyt danych z podręcznej listy baz..."));
    ui::BusyCursor busy;
    QStringList names;
    // The names are collected before the loop, so deleting a key inside it does not disturb the
    // enumeration.
    RegKeyEnum(DatabasesKey(), names);
    for (const QString &name : names) {
        try {
            const QString key = DatabasesKey() + u'\\' + name;
            const QString folder = RegValueRead(key, QStringLiteral("Folder"), QString());
            const QString active = RegValueRead(key, QStringLiteral("Aktywna"), QString());
            if (active != u"1")
                continue;
            // The name comes from the registered path even when that file is gone, because the
            // replica's name is built from it.
            const QString fileName = baseFileName(folder);
            // A replica is considered only when the original file is missing. An original that is
            // present but fails its check is skipped, and its replica is not tried.
            if (!folder.isEmpty() && QFileInfo(folder).isFile()) {
                link.setStatusMessage(QStringLiteral("Sprawdzanie bazy ") + fileName + QStringLiteral("..."));
                QString password, user;
                bool readOnly = false;
                if (!BaseCheck(session, folder, password, readOnly, user, true, false, true))
                    continue;
                // A path already in the chooser gets no second entry and keeps the password stored
                // with the first one, but it still counts as a success.
                if (!chooser.exists(folder)) {
                    chooser.addEntry(folder, name);
                    list.append({fileName, folder, password, readOnly, user, false});
                    chooser.selectCode(folder);
                }
                result = true;
                // The hook is optional and runs for original files, not for replicas.
                if (session.maintenance)
                    session.maintenance(folder, password);
                continue;
            }
            if (RegValueRead(key, QStringLiteral("Replika"), QString()) == u"1") {
                const QString open = RegValueRead(key, QStringLiteral("Replika otworz"), QString());
                const QString replicaFolder = RegValueRead(key, QStringLiteral("Replika folder"), QString());
                // For the file "firma" with its extension and the replica folder "/kopie", this
                // gives "/kopie/Replika firma" with the same extension.
                const QString replica = QDir(replicaFolder).filePath(QStringLiteral("Replika ") + fileName);
                // A replica that is switched off or missing is passed over quietly, without the
                // offer to remove the registration.
                if (open != u"1" || !QFileInfo(replica).isFile())
                    continue;
                link.setStatusMessage(QStringLiteral("Sprawdzanie repliki bazy ") + fileName + QStringLiteral("..."));
                QString password, user;
                bool readOnly = false;
                if (!BaseCheck(session, replica, password, readOnly, user, true, false, true))
                    continue;
                if (!chooser.exists(replica)) {
                    chooser.addEntry(replica, QStringLiteral("Replika ") + name);
                    list.append({QStringLiteral("Replika ") + fileName, replica, password, readOnly, user, true});
                    chooser.selectCode(replica);
                }
                result = true;
                continue;
            }
            // Reached by active entries whose file is missing and which have no replica set. The
            // default answer is No, as a disk or network may be away just for now; Yes removes the
            // registry key alone.
            busy.restore();
            const ui::Button answer = dialogs.message(
                QStringLiteral("Brak dostępu do pliku bazy: ") + folder
                    + QStringLiteral(". Sprawdź plik, dysk lub połączenie sieciowe. Usunąć wskazanie do bazy?"),
                QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No);
            if (answer == ui::Button::Yes && !RegKeyDelete(DatabasesKey(), name))
                dialogs.message(QStringLiteral("Błąd usuwania klucza bazy z rejestru."), QString());
        } catch (const std::exception &) {
            // The next registered database is still checked.
            busy.restore();
            ErrorShow(QStringLiteral("BaseListRead:") + name);
        }
    }
    // Each newly added entry was selected in its turn, so without a remembered name the last one
    // added stays selected. A remembered name is applied after the loop, when the entries exist.
    const QString last = RegParProgRead(QStringLiteral("Baza"), QString());
    if (!last.isEmpty())
        chooser.selectText(last);
    link.setStatusMessage(QString());
    return result;
}

namespace {

// The name under which a database is registered: its short name, unless that name already
// stands for a file in another folder and the user does not want to replace it; then the first
// free "name (2)", "name (3)", ...
QString registrationName(ui::DialogService &dialogs, const QString &name, const QString &path)
{
    // An empty result stands both for a name that is not registered and for a key without a
    // folder. sameFile accepts either, so such a name is free to use.
    const auto folderOf = [](const QString &candidate) {
        const QString key = DatabasesKey() + u'\\' + candidate;
        return RegKeyExists(key) ? RegValueRead(key, QStringLiteral("Folder"), QString()) : QString();
    };
    // QFileInfo compares the files and not the strings, so two spellings of one path can match.
    const auto sameFile = [&](const QString &folder) {
        return folder.isEmpty() || QFileInfo(folder) == QFileInfo(path);
    };
    const QString registered = folderOf(name);
    // Registering the same file again keeps its name and asks nothing.
    if (sameFile(registered))
        return name;
    const ui::Button answer = dialogs.message(
        QStringLiteral("Pod nazwą: ") + name + QStringLiteral(" jest już zarejestrowana baza: ") + registered
            + QStringLiteral(". Zastąpić to wskazanie? (Nie - baza zostanie dodana pod inną nazwą)"),
        QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No);
    // The name returned here is still in use; BaseListAdd deletes the old key before it writes the
    // new one.
    if (answer == ui::Button::Yes)
        return name;
    // If "Firma" and "Firma (2)" stand for files elsewhere, n = 2 is refused and n = 3 gives
    // "Firma (3)". If "Firma (2)" already stands for this very file, it is used again. The search
    // ends because the registry holds a finite number of names.
    for (int n = 2;; ++n) {
        const QString candidate = name + QStringLiteral(" (%1)").arg(n);
        if (sameFile(folderOf(candidate)))
            return candidate;
    }
}

}  // namespace

// True tells that the chosen file passed its check, not that it was registered: the user may
// decline that, and an exception after the check is reported but does not change the result.
bool BaseListAdd(Session &session)
{
    const QString ext = extension();
    ui::DialogService &dialogs = session.dialogService();
    const std::optional<QString> chosen = dialogs.openFileName(
        QStringLiteral("Wskaż bazę danych programu ") + programTitle(), session.program.settings.FolderBaza, u'*' + ext,
        QStringLiteral("Baza danych ") + programTitle() + QStringLiteral(" (*") + ext + QStringLiteral(")|*") + ext);
    if (!chosen || chosen->isEmpty())
        return false;
    // The path identifies the database in the chooser and is saved in the registry, so it must not
    // depend on the current directory.
    const QString path = QFileInfo(*chosen).absoluteFilePath();
    QString password, user;
    bool readOnly = false;
    if (!BaseCheck(session, path, password, readOnly, user, true, true, true))
        return false;
    try {
        DatabaseChooser &chooser = session.databaseChooser();
        BaseState &state = session.base;
        // A database already listed is neither asked about nor added again; it is just selected,
        // and connected if nothing is connected yet.
        if (!chooser.exists(path)) {
            const QString name = baseShortName(path);
            QString shown = name;
            // A name beginning with "Replika" is added for this session without the offer to
            // register it. Answering No for other names has the same effect: the entry is in the
            // list now but not in the registry.
            if (!name.startsWith(QStringLiteral("Replika"))) {
                const ui::Button answer =
                    dialogs.message(QStringLiteral("Dodać bazę: ") + name + QStringLiteral(" do podręcznej listy baz?"),
                                    QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes);
                if (answer == ui::Button::Yes) {
                    shown = registrationName(dialogs, name, path);
                    // Names are keys compared without regard to case: a key written "Firma" is
                    // the key "firma" too. Replaced, it takes the name as now given.
                    RegKeyDelete(DatabasesKey(), shown);
                    RegBaseKeySave(shown, path);
                }
            }
            // The two additions belong together: an entry in only one of them would shift the
            // indexes used below.
            chooser.addEntry(path, shown);
            state.list.append({baseFileName(path), path, password, readOnly, user, false});
        }
        chooser.selectCode(path);
        // An existing connection is left as it is, so the new database is then selected but not
        // connected.
        if (!state.connected) {
            // The password and mode come from the list entry and not from the check just made,
            // since a database listed earlier keeps its first values. The range test covers -1,
            // when nothing is selected.
            const int index = chooser.currentIndex();
            if (index >= 0 && index < state.list.size())
                BaseConnect(state, path, state.list.at(index).Password, state.list.at(index).ReadOnly);
        }
        MenuBaseEnable(session, true);
    } catch (const std::exception &) {
        ErrorShow(QStringLiteral("BaseListAdd"));
    }
    return true;
}

}  // namespace kv::core
