#include "core/maintenance.h"

#include "core/base_list.h"
#include "core/error_report.h"
#include "core/program_info.h"
#include "core/progress_display.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/db/database_lock.h"
#include "platform/db/open_files.h"
#include "platform/db/own_files.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/held_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace kv::core {

using db::checkDatabase;
using db::compactDatabase;
using db::copyDatabase;

namespace {

const QString kExt = QStringLiteral(".kvb");
const QString kInUse = QStringLiteral("Sprawdź czy baza nie jest otwarta przez innego użytkownika lub program.");

// One operation's values in the database's entry under "Bazy danych".
class EntryValues {
public:
    explicit EntryValues(const QString &shortName) : m_key(DatabasesKey() + u'\\' + shortName) {}
    QString read(const QString &name) const { return RegValueRead(m_key, name, QString()); }
    void save(const QString &name, const QString &text) const { RegValueSave(m_key, name, text); }

private:
    QString m_key;
};

int leadingNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?\\d+"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured().trimmed().toInt() : 0;
}

void status(MaintenanceHost &host, const QString &text)
{
    if (host.status)
        host.status(text);
}

ui::Button say(MaintenanceHost &host, const QString &text, const QString &title, ui::Icon icon,
               ui::Buttons buttons = ui::Buttons::Ok, std::optional<ui::Button> defaultButton = std::nullopt)
{
    return host.dialogs->message(text, title, buttons, icon, defaultButton);
}

bool ask(MaintenanceHost &host, const QString &text, const QString &title, ui::Button defaultButton)
{
    return say(host, text, title, ui::Icon::Question, ui::Buttons::YesNo, defaultButton) == ui::Button::Yes;
}

// Removes a database file with the engine's files beside it (the lock file stays).
void removeDatabaseFiles(const QString &path)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

// Removes what the engine and the advisory lock leave beside a file of this program's own (a new
// file checked before it takes the database's place): nobody else has it open.
void removeSideFiles(const QString &file)
{
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
    QFile::remove(db::lockFilePath(file));
}

// A new file of this program's own that did not take the database's place, with its side files.
void discardOwnFile(const QString &file)
{
    QFile::remove(file);
    removeSideFiles(file);
}

// Writes what the system holds of a file or a folder to the disk.
bool syncToDisk(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Moves `from` onto `to` in one step, replacing `to`; the old file stays until the new one is in.
// The new file is on the disk before it takes the name, and the new name once this returns: a
// machine that stops meanwhile leaves the one file or the other under the name, never a part.
bool renameOver(const QString &from, const QString &to)
{
    if (!syncToDisk(from, 0))
        return false;
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        return false;
    // A folder that cannot be synced (some network folders) keeps the rename all the same.
    syncToDisk(QFileInfo(to).absolutePath(), O_DIRECTORY);
    return true;
}

// A new file beside `target`, in the same folder so that it can replace it in one step.
QString besideName(const QString &target, const char *what)
{
    const QFileInfo info(target);
    return info.dir().filePath(u'.' + info.fileName() + u'.' + QString::fromLatin1(what));
}

// Writes a copy to `target` through `copy`, which writes the new file under the name it is given:
// the copy is made under a name of its own beside the target (never "*.kvb", so that no chooser
// offers it as a database) and replaces the target only when it is complete. A program ended in
// the middle of the copy leaves the target as it was; what it left under the other name goes at
// the next copy.
void copyOver(const QString &target, const std::function<void(const QString &temp)> &copy)
{
    const QString temp = besideName(target, "kopia");
    discardOwnFile(temp);
    try {
        copy(temp);
    } catch (...) {
        discardOwnFile(temp);
        throw;
    }
    // The engine's files beside the replaced file belong to it: left there, they would be read
    // into the new one.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(target + suffix);
    if (!renameOver(temp, target)) {
        discardOwnFile(temp);
        throw db::Error(db::ErrorCode::Io, QStringLiteral("Nie można zapisać pliku %1.").arg(target));
    }
}

// Copies a database (open or closed elsewhere) to `target` as above.
void copyOver(const QString &source, const QString &password, const QString &target, const db::CopyProgress &progress = {})
{
    copyOver(target, [&](const QString &temp) { copyDatabase(source, temp, password, progress); });
}

// Copies the database open here to `target` as above.
void copyOver(db::Database &from, const QString &target, const db::CopyProgress &progress = {})
{
    copyOver(target, [&](const QString &temp) { copyDatabase(from, temp, progress); });
}

// The progress window of a long operation, shown while this object lives. The windows of the
// program are drawn anew at each step (the host's progress), so that they keep painting while the
// work holds every command back.
class ShownProgress {
public:
    ShownProgress(MaintenanceHost &host, const QString &title, const QString &text) : m_host(host)
    {
        if (m_host.display)
            m_host.display->begin(title, text);
    }
    ~ShownProgress()
    {
        if (m_host.display)
            m_host.display->end();
    }
    ShownProgress(const ShownProgress &) = delete;
    ShownProgress &operator=(const ShownProgress &) = delete;

    // Where the work is: a line and the part done of the total (a total of 0: not counted).
    void step(const QString &text, qint64 done, qint64 total)
    {
        if (m_host.display)
            m_host.display->step(text, done, total);
        if (m_host.progress)
            m_host.progress(done, total);
    }
    // The progress of a copy, told under `text`.
    db::CopyProgress copying(const QString &text)
    {
        return [this, text](qint64 done, qint64 total) { step(text, done, total); };
    }

private:
    MaintenanceHost &m_host;
};

// The messages of a step that has the database alone, shown once the step has given it back:
// every other user waits for the file meanwhile, and nobody waits for a person. Made before the
// Alone it outlives.
class HeldWhileAlone {
public:
    explicit HeldWhileAlone(MaintenanceHost &host) : m_host(host), m_target(host.dialogs) { host.dialogs = &m_held; }
    ~HeldWhileAlone()
    {
        m_host.dialogs = m_target;
        m_held.showOn(*m_target);
    }
    HeldWhileAlone(const HeldWhileAlone &) = delete;
    HeldWhileAlone &operator=(const HeldWhileAlone &) = delete;

private:
    MaintenanceHost &m_host;
    ui::DialogService *m_target;
    ui::HeldMessages m_held;
};

// The database open here alone: nobody else has it open while this object holds it.
class Alone {
public:
    // False when another process has the database open (or it cannot be opened).
    bool open(const QString &path, const QString &password)
    {
        try {
            m_db.open(path, {password, false, true});
            return true;
        } catch (const db::Error &e) {
            m_error = e.code();
            m_message = e.message();
            return false;
        }
    }
    bool lockedElsewhere() const { return m_error == db::ErrorCode::FileLocked || m_error == db::ErrorCode::TableLocked; }
    // Why the database could not be opened alone.
    QString errorMessage() const { return m_message; }
    db::Database &database() { return m_db; }

    // Puts the checked file `fresh` in place of the database. Throws when `fresh` is not sound or
    // cannot be moved; the database is then as it was. `step`, when given, is called now and then
    // while the check reads the file.
    void replaceWith(const QString &fresh, const QString &password, const std::function<void()> &step = {})
    {
        QStringList problems;
        {
            db::Database checked;
            checked.open(fresh, {password, true, false});
            problems = checkDatabase(checked, step);
        }
        if (!problems.isEmpty())
            throw db::Error(db::ErrorCode::Corrupt, problems.join(u'\n'));
        const QString path = m_db.path();
        db::DatabaseLock lock = m_db.closeKeepingLock();
        // Closed cleanly, the engine's side files hold nothing that the new file lacks; left
        // beside it they would be read into the new file.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        if (!renameOver(fresh, path))
            throw db::Error(db::ErrorCode::Io, QStringLiteral("Nie można zastąpić pliku bazy %1.").arg(path));
        removeSideFiles(fresh);
    }

private:
    db::Database m_db;
    db::ErrorCode m_error = db::ErrorCode::Other;
    QString m_message;
};

// True when another user or program has the database open: its lock cannot be taken alone. Asked
// while the database is closed here, so that nothing of this program's own stands in the way.
bool openElsewhere(const QString &path)
{
    try {
        db::DatabaseLock probe;
        return !probe.tryAcquire(path, db::LockMode::Exclusive);
    } catch (const db::Error &) {
        // A folder where no lock can be taken: the operation finds out for itself.
        return false;
    }
}

// Why a copy of the database failed. Copies are made while other users work, so their having the
// database open is never the reason; a write of theirs that held the file past the wait may be.
QString copyFailure(const db::Error &e)
{
    switch (e.code()) {
    case db::ErrorCode::Io:
        return QStringLiteral("Błąd kopiowania pliku: ") + e.message()
               + QStringLiteral(" Sprawdź ilość wolnego miejsca na dysku.");
    case db::ErrorCode::FileLocked:
        // Told by the engine: a write held the whole file. Otherwise another program has the
        // database alone (its repair, say), as the message says.
        if (e.engineCode() != 0)
            return QStringLiteral("Zapis innego użytkownika lub programu blokował bazę dłużej, niż kopia może czekać. "
                                  "Spróbuj ponownie za chwilę.");
        return e.message();
    default:
        return e.message();
    }
}

// What is wrong with a working folder the user set; nothing when it is an existing folder the
// user may write into.
std::optional<QString> workingFolderMessage(const QString &work)
{
    const QFileInfo info(work);
    const QString where =
        QStringLiteral(" Ustaw folder roboczy: Menu Narzędzia polecenie Parametry programu, zakładka Foldery.");
    // A folder given relative to wherever the program was started is no place either.
    if (info.isRelative() || !info.isDir() || !info.isWritable())
        return QStringLiteral("Błędny folder roboczy: ") + work + u'.' + where;
    return std::nullopt;
}

// The folder that keeps the version of a database before its compacting, renaming or restore: the
// working folder when it is the user's alone (the unset one is the system's temporary folder, open
// to all), else the program's own folder; nothing, and the user told why, when neither can be.
std::optional<db::OwnFolder> keptVersionFolder(MaintenanceHost &host, const QString &title)
{
    db::OwnFolder folder = db::OwnFolder::preferring(workingFolder(*host.settings, stateFolder()), stateFolder());
    if (folder.isOpen())
        return folder;
    say(host, folder.refusal(), title, ui::Icon::Warning);
    return std::nullopt;
}

// The schedule's questions and values; nothing when the operation does not run now.
std::optional<MaintenanceDecision> scheduled(const EntryValues &entry, const QString &prefix, bool onDemand,
                                             MaintenanceHost &host)
{
    MaintenanceSchedule s;
    s.enabled = entry.read(prefix);
    s.confirm = entry.read(prefix + QStringLiteral(" potwierdz"));
    if (!onDemand && s.enabled != u"1")
        return std::nullopt;
    s.lastRun = entry.read(prefix + QStringLiteral(" data"));
    s.days = entry.read(prefix + QStringLiteral(" co dni"));
    const MaintenanceDecision d = maintenanceDue(s, onDemand, host.now);
    if (!d.run) {
        status(host, QString());
        return std::nullopt;
    }
    return d;
}

QString shortOf(const QString &path) { return baseShortName(path); }

// Where the copies of the database go: its "Kopia folder", else the program's archive folder.
QString copyFolderOf(const EntryValues &entry, const ProgramSettings &settings)
{
    const QString folder = entry.read(QStringLiteral("Kopia folder"));
    return folder.isEmpty() ? settings.FolderArchiwum : folder;
}

}  // namespace

MaintenanceDecision maintenanceDue(const MaintenanceSchedule &schedule, bool onDemand, const QDateTime &now)
{
    MaintenanceDecision d;
    const bool enabled = onDemand || schedule.enabled == u"1";
    if (!enabled)
        return d;
    d.ask = onDemand || schedule.confirm == u"1";
    const int days = leadingNumber(schedule.days);
    const QDateTime last = QDateTime::fromString(schedule.lastRun, QString::fromUtf16(kMaintenanceDateFormat));
    d.lastRunShown = last.isValid() ? schedule.lastRun : QStringLiteral("?");
    const QDateTime lastDay = last.isValid() ? QDateTime(last.date(), QTime(0, 0)) : now.addDays(-days - 1);
    d.run = onDemand || lastDay.addDays(days) < now;
    return d;
}

QString workingFolder(ProgramSettings &settings, const QString &stateFolder)
{
    if (settings.FolderRoboczy.isEmpty()) {
        const QString temp = QDir::tempPath();
        settings.FolderRoboczy = QFileInfo(temp).isDir() ? temp : stateFolder;
    }
    return settings.FolderRoboczy;
}

QString aloneRefusal(const QString &outcome, const QString &need)
{
    return outcome + QStringLiteral(" Baza jest otwarta przez innego użytkownika lub inny program, a ") + need
           + QStringLiteral(" wymaga wyłącznego dostępu do bazy. Spróbuj ponownie, gdy inni użytkownicy zamkną bazę.");
}

QString databaseTargetName(const QString &chosen)
{
    QString name = chosen;
    name.remove(kExt);
    name.remove(QStringLiteral(".KVB"));
    return name + kExt;
}

bool validShortName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QStringLiteral(".."));
}

void BaseDefrag(const QString &path, const QString &password, bool onDemand, MaintenanceHost &host)
{
    const QString name = shortOf(path);
    const EntryValues entry(name);
    const std::optional<MaintenanceDecision> d =
        scheduled(entry, QStringLiteral("Defragmentacja"), onDemand, host);
    if (!d)
        return;
    if (d->ask &&
        !ask(host,
             QStringLiteral("Wykonana zostanie defragmentacja bazy: ") + name +
                 QStringLiteral(". Ostatni raz defragmentacja została wykonana: ") + d->lastRunShown +
                 QStringLiteral(". Wykonać defragmentację teraz?"),
             QStringLiteral("Defragmentacja bazy"), ui::Button::No))
        return;
    status(host, QStringLiteral("Defragmentacja bazy ") + name + QStringLiteral("..."));
    const QString title = QStringLiteral("Błąd defragmentacji bazy");
    const std::optional<db::OwnFolder> work = keptVersionFolder(host, title);
    if (!work) {
        status(host, QString());
        return;
    }
    const QString before = work->filePath(name + QStringLiteral(" przed defrag") + kExt);
    const QString fresh = besideName(path, "defrag");
    Alone alone;
    if (!alone.open(path, password)) {
        say(host, QStringLiteral("Defragmentacja bazy: ") + name + QStringLiteral(" nie powiodła się. Błąd kopiowania pliku. ") +
                      kInUse + QStringLiteral(" Sprawdź ilość wolnego miejsca na dysku."),
            title, ui::Icon::Warning);
        status(host, QString());
        return;
    }
    try {
        // The database as it was stays in the working folder until the next compacting.
        copyOver(alone.database(), before);
        removeDatabaseFiles(fresh);
        compactDatabase(alone.database(), fresh);
        alone.replaceWith(fresh, password);
    } catch (const db::Error &) {
        ErrorShow(QStringLiteral("BaseDefrag"));
        discardOwnFile(fresh);
        status(host, QString());
        return;
    }
    entry.save(QStringLiteral("Defragmentacja data"), host.now.toString(QString::fromUtf16(kMaintenanceDateFormat)));
    if (onDemand || entry.read(QStringLiteral("Defragmentacja potwierdz")) != u"0")
        say(host, QStringLiteral("Defragmentacja bazy: ") + name + QStringLiteral(" została wykonana pomyślnie."),
            QStringLiteral("Sukces"), ui::Icon::Information);
    status(host, QString());
}

void BaseCopy(const QString &path, const QString &password, bool onDemand, MaintenanceHost &host)
{
    const QString name = shortOf(path);
    const EntryValues entry(name);
    const std::optional<MaintenanceDecision> d = scheduled(entry, QStringLiteral("Kopia"), onDemand, host);
    if (!d)
        return;
    if (d->ask && !ask(host,
                       QStringLiteral("Wykonana zostanie kopia bazy: ") + name +
                           QStringLiteral(". Ostatni raz kopia została wykonana: ") + d->lastRunShown +
                           QStringLiteral(". Wykonać kopię teraz?"),
                       QStringLiteral("Archiwizacja bazy"), ui::Button::No))
        return;
    status(host, QStringLiteral("Kopiowanie bazy ") + name + QStringLiteral("..."));
    const QString title = QStringLiteral("Błąd kopiowania bazy");
    const QString folder = copyFolderOf(entry, *host.settings);
    if (folder.isEmpty()) {
        say(host, QStringLiteral("Ustaw folder kopiowania. Menu Baza, polecenie Właściwości, zakładka Kopia bazy."), title,
            ui::Icon::Warning);
        status(host, QString());
        return;
    }
    const QDir dir(folder);
    const QString copy = dir.filePath(QStringLiteral("Kopia ") + name + kExt);
    const QString previous = dir.filePath(QStringLiteral("Temp Kopia ") + name + kExt);
    // The previous copy is set aside until the new one is complete.
    if (QFileInfo::exists(copy))
        renameOver(copy, previous);
    try {
        if (!dir.exists())
            throw db::Error(db::ErrorCode::FileNotFound,
                            QStringLiteral("Folder kopii bazy %1 nie istnieje.").arg(QDir::toNativeSeparators(folder)));
        copyOver(path, password, copy, host.progress);
    } catch (const db::Error &e) {
        say(host, QStringLiteral("Kopiowanie bazy: ") + name + QStringLiteral(" nie powiodło się. ") + copyFailure(e),
            title, ui::Icon::Warning);
        status(host, QString());
        return;
    }
    if (entry.read(QStringLiteral("Kopia dzienna")) == u"1") {
        try {
            copyOver(path, password,
                     dir.filePath(QStringLiteral("Kopia ") + name + QStringLiteral(" z dnia ") +
                                  host.now.toString(QStringLiteral("dd-MM-yyyy")) + kExt),
                     host.progress);
        } catch (const db::Error &) {
            say(host, QStringLiteral("Kopiowanie pliku dziennego bazy: ") + name +
                          QStringLiteral(" nie powiodło się. Błąd kopiowania pliku. Sprawdź ilość wolnego miejsca na dysku."),
                title, ui::Icon::Warning);
            status(host, QString());
            return;
        }
    }
    removeDatabaseFiles(previous);
    entry.save(QStringLiteral("Kopia data"), host.now.toString(QString::fromUtf16(kMaintenanceDateFormat)));
    if (onDemand || entry.read(QStringLiteral("Kopia potwierdz")) == u"1")
        say(host, QStringLiteral("Kopia bazy: ") + name + QStringLiteral(" została wykonana poprawnie. Kopia znajduje się w katalogu: ") +
                      QDir::toNativeSeparators(folder),
            QStringLiteral("Sukces"), ui::Icon::Information);
    status(host, QString());
}

void BaseSaveAs(const QString &path, const QString &password, MaintenanceHost &host)
{
    const QString name = shortOf(path);
    const std::optional<QString> chosen =
        host.dialogs->saveFileName(QStringLiteral("Zapisz bazę: ") + name + QStringLiteral(" jako..."),
                                   QFileInfo(path).path(), baseFileName(path),
                                   QStringLiteral("Baza danych ") + programTitle() + QStringLiteral(" (*.kvb)|*.kvb"));
    if (!chosen || chosen->trimmed().isEmpty())
        return;
    const QString target = databaseTargetName(*chosen);
    // The open database by whatever name reaches it ("<folder>/./firma.kvb", a link).
    if (target == path || db::isOpenDatabaseFile(target)) {
        say(host, QStringLiteral("Nie można zapisać bazy w miejsce istniejącej bazy: ") + path, QString(), ui::Icon::Information);
        return;
    }
    if (QFileInfo::exists(target)
        && !ask(host,
                QStringLiteral("Plik o nazwie ") + target
                    + QStringLiteral(" istnieje na dysku. Zastąpić istniejący plik?"),
                QString(), ui::Button::Yes))
        return;
    if (host.closeWindows &&
        !host.closeWindows(QStringLiteral("Przed zapisaniem bazy wymagane jest zamknięcie wszystkich okien programu. "
                                          "Zamknąć okna i kontynuować?")))
        return;
    host.disconnect();
    bool copied = false;
    std::optional<ErrorInfo> failure;
    {
        // An existing target is replaced only while nobody has it open.
        db::DatabaseLock targetLock;
        try {
            if (!QFileInfo::exists(target) || targetLock.tryAcquire(target, db::LockMode::Exclusive)) {
                copyOver(path, password, target);
                copied = true;
            }
        } catch (const std::exception &) {
            failure = currentError();
        }
    }
    if (failure)
        ErrorShow(*failure, QStringLiteral("BaseSaveAs"));
    else if (!copied)
        say(host, QStringLiteral("Aby wykonać kopię bazy wymagane jest zamknięcie innych aplikacji korzystających z bazy."),
            QStringLiteral("Błąd kopiowania pliku: ") + target, ui::Icon::Warning);
    if (!host.reconnect())
        say(host, QStringLiteral("Ponowne otwarcie bazy po zapisaniu nie powiodło się. Zamknij i uruchom program ponownie."),
            QStringLiteral("Błąd otwarcia bazy"), ui::Icon::Critical);
}

void BaseReapir(const QString &path, const QString &password, MaintenanceHost &host)
{
    const QString file = baseFileName(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (!ask(host, QStringLiteral("Wykonana zostanie próba naprawy bazy danych ") + file + QStringLiteral(". Naprawić bazę danych?"),
             QString(), ui::Button::Yes))
        return;
    if (host.closeWindows &&
        !host.closeWindows(QStringLiteral("Przed wykonaniem naprawy bazy wymagane jest zamknięcie wszystkich okien "
                                          "programu. Zamknąć okna i kontynuować?")))
        return;
    host.disconnect();
    status(host, QStringLiteral("Naprawa bazy ") + file + QStringLiteral("..."));
    {
        const HeldWhileAlone held(host);
        Alone alone;
        if (!alone.open(path, password)) {
            if (alone.lockedElsewhere())
                say(host,
                    aloneRefusal(QStringLiteral("Naprawa bazy: ") + file + QStringLiteral(" nie została wykonana."),
                                 QStringLiteral("naprawa")),
                    QStringLiteral("Komunikat"), ui::Icon::Warning);
            else
                say(host,
                    QStringLiteral("Naprawa bazy: ") + file + QStringLiteral(" nie powiodła się. ")
                        + alone.errorMessage(),
                    QStringLiteral("Błąd naprawy bazy"), ui::Icon::Warning);
        } else {
            const QString fresh = besideName(path, "naprawa");
            try {
                // Checked only now that nobody else has the file open: another user's save would
                // otherwise wait for the length of the check. A file the check cannot read counts
                // as damaged.
                bool damaged = true;
                try {
                    damaged = !checkDatabase(alone.database(), [&host] {
                                   if (host.progress)
                                       host.progress(0, 0);
                               }).isEmpty();
                } catch (const db::Error &) {
                    // Still counted as damaged: it is rebuilt below.
                }
                if (damaged) {
                    // A damaged file is written out anew; what the engine can read goes over.
                    removeDatabaseFiles(fresh);
                    compactDatabase(alone.database(), fresh);
                    alone.replaceWith(fresh, password);
                }
                say(host, QStringLiteral("Operacja naprawy bazy: ") + file + QStringLiteral(" zakończyła się sukcesem."),
                    QStringLiteral("Komunikat"), ui::Icon::Information);
            } catch (const std::exception &) {
                discardOwnFile(fresh);
                ErrorShow(QStringLiteral("BaseReapir"));
            }
        }
    }
    if (!host.reconnect())
        say(host, QStringLiteral("Ponowne otwarcie bazy po naprawie nie powiodło się. Zamknij i uruchom program ponownie."),
            QStringLiteral("Błąd otwarcia bazy"), ui::Icon::Critical);
    status(host, QString());
}

bool BaseRename(const QString &path, const QString &password, const QString &oldShortName,
                const QString &newShortName, MaintenanceHost &host)
{
    if (newShortName == oldShortName)
        return true;
    const QString title = QStringLiteral("Błąd zmiany nazwy bazy danych");
    if (!validShortName(newShortName)) {
        say(host, QStringLiteral("Nazwa bazy danych nie może być pusta ani zawierać znaków \"/\", \"\\\" i \"..\". "
                                 "Podaj inną nazwę."),
            title, ui::Icon::Warning);
        return false;
    }
    const QString newPath = QFileInfo(path).dir().filePath(newShortName + kExt);
    const std::optional<db::OwnFolder> work = keptVersionFolder(host, title);
    if (!work)
        return false;
    const QString before = work->filePath(oldShortName + QStringLiteral(" przed zmianą nazwy") + kExt);
    removeDatabaseFiles(before);
    if (QFileInfo::exists(newPath) &&
        !ask(host,
             QStringLiteral("Baza danych o nazwie: ") + newShortName +
                 QStringLiteral(" istnieje na dysku. Baza może zawierać dane. Zamiana nazwy bazy spowoduje usunięcie "
                                "istniejącego pliku bazy. Operacja jest nieodwracalna. Kontynuować?"),
             QString(), ui::Button::No))
        return false;
    host.disconnect();
    bool renamed = false;
    {
        Alone alone;
        db::DatabaseLock targetLock;
        const QString fresh = besideName(newPath, "nazwa");
        if (!alone.open(path, password) ||
            (QFileInfo::exists(newPath) && !targetLock.tryAcquire(newPath, db::LockMode::Exclusive))) {
            say(host, QStringLiteral("Błąd zmiany nazwy bazy: ") + oldShortName +
                          QStringLiteral(". Sprawź czy baza nie jest otwarta przez inny program i/lub użytkownika."),
                title, ui::Icon::Warning);
        } else {
            try {
                copyOver(alone.database(), before);
                removeDatabaseFiles(fresh);
                copyDatabase(alone.database(), fresh);
                const QStringList problems = checkDatabase(fresh, password);
                if (!problems.isEmpty())
                    throw db::Error(db::ErrorCode::Corrupt, problems.join(u'\n'));
                if (!renameOver(fresh, newPath))
                    throw db::Error(db::ErrorCode::Io, newPath);
                removeSideFiles(fresh);
                // The new file is in place: only now does the old one go.
                db::DatabaseLock oldLock = alone.database().closeKeepingLock();
                removeDatabaseFiles(path);
                renamed = true;
            } catch (const std::exception &) {
                discardOwnFile(fresh);
                say(host, QStringLiteral("Błąd kopiowania pliku: ") + path +
                              QStringLiteral(". Sprawź czy baza nie jest otwarta przez inny program i/lub użytkownika "
                                             "oraz ilość wolnego miejsca na dysku."),
                    QStringLiteral("Błąd zmiany bazy danych"), ui::Icon::Warning);
            }
        }
    }
    if (renamed) {
        RegBaseKeyRename(oldShortName, newShortName, newPath);
        if (host.renamed)
            host.renamed(oldShortName, newShortName, newPath);
    }
    if (!host.reconnect())
        say(host, QStringLiteral("Ponowne otwarcie bazy po zmianie nazwy nie powiodło się. Zamknij i uruchom program ponownie."),
            QStringLiteral("Błąd otwarcia bazy"), ui::Icon::None);
    return renamed;
}

void BaseFromArchiw(const QString &path, const QString &password, MaintenanceHost &host)
{
    const QString name = shortOf(path);
    const QString file = baseFileName(path);
    // The chooser starts where the copies are made.
    const std::optional<QString> chosen = host.dialogs->openFileName(
        QStringLiteral("Odtwórz z kopi: ") + name, copyFolderOf(EntryValues(name), *host.settings), QStringLiteral("Kopia ") + file,
        QStringLiteral("Baza danych ") + programTitle() + QStringLiteral(" (*.kvb)|*.kvb"));
    if (!chosen || chosen->trimmed().isEmpty())
        return;
    const QString copy = databaseTargetName(*chosen);
    if (copy == path || db::isOpenDatabaseFile(copy)) {
        say(host, QStringLiteral("Baza archiwalna nie może być aktualną wersją bazy: ") + path, QString(), ui::Icon::Information);
        return;
    }
    // The folder that receives the current version is found before anything is asked or closed:
    // a working folder the user set that is no folder is told; the unset one, or one that is not
    // the user's alone, gives way to the program's own folder, as for compacting.
    if (const QString set = host.settings->FolderRoboczy; !set.isEmpty()) {
        if (const std::optional<QString> wrong = workingFolderMessage(set)) {
            say(host, *wrong, QStringLiteral("Komunikat"), ui::Icon::Warning);
            return;
        }
    }
    const std::optional<db::OwnFolder> kept = keptVersionFolder(host, QStringLiteral("Komunikat"));
    if (!kept)
        return;
    const QString work = kept->path();
    if (host.closeWindows &&
        !host.closeWindows(QStringLiteral("Przed odtworzeniem bazy wymagane jest zamknięcie wszystkich okien programu. "
                                          "Zamknąć okna i kontynuować?")))
        return;
    const QString elsewhere =
        aloneRefusal(QStringLiteral("Baza nie została odtworzona z kopii."), QStringLiteral("zastąpienie bazy kopią"));
    const auto reopen = [&host] {
        if (!host.reconnect())
            say(host, QStringLiteral("Ponowne otwarcie bazy nie powiodło się. Zamknij i uruchom program ponownie."),
                QStringLiteral("Błąd otwarcia bazy"), ui::Icon::None);
    };
    // Closed before the question, so that a database another user has open is told before
    // anything is asked.
    host.disconnect();
    if (openElsewhere(path)) {
        say(host, elsewhere, QStringLiteral("Komunikat"), ui::Icon::Warning);
        reopen();
        return;
    }
    const QString copyDate = QFileInfo(copy).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    // The working folder as the question has always named it; the program's own folder with why.
    QString keptWhere;
    if (kept->isFallback() && work != QDir::cleanPath(host.settings->FolderRoboczy))
        keptWhere = QStringLiteral(". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do katalogu: ") + work
                    + QStringLiteral(" (folder roboczy ") + host.settings->FolderRoboczy
                    + QStringLiteral(" nie należy tylko do użytkownika)");
    else
        keptWhere = QStringLiteral(". Przed zastąpieniem aktualna wersja bazy zostanie skopiowana do katalogu roboczego: ")
                    + work;
    if (!ask(host,
             QStringLiteral("Aktualna wersja bazy: ") + path + QStringLiteral(" zostanie zastąpiona kopią: ") + copy
                 + QStringLiteral(" z dnia ") + copyDate + keptWhere
                 + QStringLiteral(". Zastąpić aktualną wersję bazy kopią?"),
             QStringLiteral("Komunikat"), ui::Button::No)) {
        reopen();
        return;
    }
    {
        const HeldWhileAlone held(host);
        Alone alone;
        const QString saved = QDir(work).filePath(file);
        const QString fresh = besideName(path, "odtworzenie");
        if (!alone.open(path, password)) {
            // Another user may have come in since the question.
            if (alone.lockedElsewhere())
                say(host, elsewhere, QStringLiteral("Komunikat"), ui::Icon::Warning);
            else
                say(host, QStringLiteral("Błąd kopiowania pliku bazy: ") + path, alone.errorMessage(), ui::Icon::None);
        } else {
            // Copying a large database takes a while: the progress window says how far it is.
            ShownProgress progress(host, QStringLiteral("Odtwarzanie bazy z kopii"),
                                   QStringLiteral("Baza: ") + file
                                       + QStringLiteral(" jest zastępowana kopią. Nie przerywaj pracy programu."));
            try {
                // The version kept before stays whole until this one is complete.
                copyOver(alone.database(), saved,
                         progress.copying(QStringLiteral("Kopiowanie aktualnej wersji bazy do katalogu roboczego")));
                try {
                    removeDatabaseFiles(fresh);
                    copyDatabase(copy, fresh, password, progress.copying(QStringLiteral("Kopiowanie kopii bazy")));
                    const QString checking = QStringLiteral("Sprawdzanie kopii bazy");
                    const auto check = [&progress, &checking] { progress.step(checking, 0, 0); };
                    check();
                    alone.replaceWith(fresh, password, check);
                } catch (const db::Error &e) {
                    discardOwnFile(fresh);
                    say(host, QStringLiteral("Błąd kopiowania pliku z archiwum: ") + copy +
                                  QStringLiteral(". Baza nie została zmieniona."),
                        e.message(), ui::Icon::None);
                }
            } catch (const db::Error &e) {
                say(host, QStringLiteral("Błąd kopiowania pliku bazy: ") + path, e.message(), ui::Icon::None);
            }
        }
    }
    // The restored file may be of another structure or hold other users: the whole switch.
    host.reopenFully();
}

}  // namespace kv::core
