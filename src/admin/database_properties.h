#pragma once

#include <QString>

#include <functional>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::admin {

// What the properties of the open database act on: its entry in the list of open databases and
// the program's routines that close and open it.
struct OpenDatabaseHost {
    QString name;  // as the database chooser shows it
    QString path;
    QString *password = nullptr;  // the entry's database password; empty for none
    bool *readOnly = nullptr;     // the entry's flag: the database is open read-only (an archive)
    QString userSymbol;           // the user logged in to it
    // Asks `question` under `title` when windows other than the main window and the asking
    // dialog are open, and closes them; false when the user said No (nothing closed).
    std::function<bool(const QString &question, const QString &title)> closeOtherWindows;
    // Opens the database as other users work with it (shared); false after its report.
    std::function<bool(const QString &path, const QString &password, bool readOnly)> connect;
    // Opens it alone and writable. False with `elsewhere` set, and nothing reported, while another
    // user or program has it open; false after its report on any other failure.
    std::function<bool(const QString &path, const QString &password, bool &elsewhere)> connectAlone;
    std::function<void()> disconnect;
    std::function<db::Database &()> database;  // the open database
    std::function<void(const QString &user)> setUser;
    // Copies or compacts the closed database now, with the schedule's settings as stored.
    std::function<void(bool compact)> maintain;
    // Tells every open window that the database was opened again.
    std::function<void()> databaseChanged;
    // Closes every window but the main window (the asking dialog too).
    std::function<void()> closeAll;
    // Shows a message under a title.
    std::function<void(const QString &text, const QString &title)> message;
    // Asks the user what to do where another user holds the write lock; none: the failure is
    // reported.
    ui::DialogService *dialogs = nullptr;
};

// Applies the archive choice: reopens the database read-only (an archive) or writable, storing
// "BaseReadOnly" while the database takes writes. A reopening that fails opens it writable again
// with "BaseReadOnly" as it was before, and gives false; false too when the user keeps the other
// windows open. Another user's write lock offers "Ponów"; where the user gives up, the database
// stays open in the mode stored for everybody, and the result is false. True (nothing done) when
// the choice is the current mode.
bool DostepZmiana(OpenDatabaseHost &host, bool archive);

enum class PasswordChange {
    Cancelled,     // the user kept the other windows open: nothing changed
    Done,          // the database has the new password and is open with it
    NotExclusive,  // another user or program has the database open: nothing changed, nothing told
    NotOpened,     // the database could not be opened alone for another reason, told already
    Refused,       // the database refused the new password: the old one stays
};
// Sets a new database password (empty removes it) on an exclusive opening, then opens the
// database again as before, with the password it has then. `reportRefusal` is called while the
// refusal is being handled.
PasswordChange HasloZmiana(OpenDatabaseHost &host, const QString &newPassword,
                           const std::function<void()> &reportRefusal);

// "Kopiuj bazę..." and "Defragmentuj...": after the other windows were closed (asking first) the
// database is closed, copied or compacted, and opened again; every open window hears of it. A
// failed reopening is told and closes every window but the main window. False when nothing was
// done or the database could not be opened again.
bool maintainNow(OpenDatabaseHost &host, bool compact);

}  // namespace kv::admin
