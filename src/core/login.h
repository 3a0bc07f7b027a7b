#pragma once

#include "core/current_user.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::ui {
class DialogService;
}

namespace kv::core {

class Session;

// ---- the rules of the login, without windows ----

// A user of a database as the login sees it.
struct LoginUser {
    QString Indoso;
    QString Imie;
    QString Nazwisko;
    bool Admin = false;
    bool Aktywny = false;
    bool HasKvRight = false;  // a dbupr row for this program
    QString Poziom;           // that row's level; empty without one
    QString Haslo;            // the stored form of the password; empty when none

    // Active, and an administrator or holding a right to this program.
    bool mayLogIn() const { return Aktywny && (Admin || HasKvRight); }
    bool hasPassword() const { return !Haslo.isEmpty(); }
    // The built-in administrator "AD" must set a password before working without one.
    bool needsNewPassword() const;
};

// The user of that symbol, or nothing when dboso has no such row. Throws db::Error.
std::optional<LoginUser> readLoginUser(db::Database &database, const QString &symbol);

// One line of the login list: the symbol and "symbol<TAB>surname first name".
struct LoginListEntry {
    QString Indoso;
    QString text;
};
// The users who may log in, each once, by surname and first name. Throws db::Error.
QList<LoginListEntry> loginListEntries(db::Database &database);

bool activeAdministratorExists(db::Database &database);
// Told at login to a read-only database without an active administrator, which cannot get one.
QString readOnlyWithoutAdministratorMessage(const QString &path);
// When no active administrator exists, makes "AD" "Administrator Programu" one (adding or
// reactivating the row). True when it changed the database. Throws db::Error.
bool guaranteeAdministrator(db::Database &database);

// Stores a user's new password (an empty one removes it). False when the user has no row, or with
// `expected` when his password is not stored so (its stored form; empty for none) any more.
// Throws db::Error.
bool ZapiszHaslo(db::Database &database, const QString &symbol, const QString &password,
                 const std::optional<QString> &expected = std::nullopt);

// The silent login: the user qualifies and is an administrator without a password, or the
// password typed at an earlier login of this run matches the stored one.
bool silentLoginAllowed(const LoginUser &user, const QString &loginPassword);

// ---- the windows of the login, replaceable in tests ----

class LoginPrompter {
public:
    virtual ~LoginPrompter() = default;
    // The login list over a database (with the password prompt behind OK): the symbol chosen,
    // or nothing after "Anuluj". A successful prompt sets LoginPassword.
    virtual std::optional<QString> chooseUser(db::Database &database, const QString &preselect) = 0;
    // A new password entered twice (dlgBazaHaslo in its new-password mode), under a caption;
    // nothing after "Anuluj".
    virtual std::optional<QString> newPassword(const QString &caption) = 0;
    // A database password asked for; `name` is the database's name. Nothing after "Anuluj".
    virtual std::optional<QString> databasePassword(const QString &name) = 0;
};
// Every question taken as cancelled: the stand-in until the program sets its login windows.
class NoLoginPrompter final : public LoginPrompter {
public:
    std::optional<QString> chooseUser(db::Database &, const QString &) override { return std::nullopt; }
    std::optional<QString> newPassword(const QString &) override { return std::nullopt; }
    std::optional<QString> databasePassword(const QString &) override { return std::nullopt; }
};

// The current session's: the program's windows (DialogLoginPrompter) or a test's. Until one is
// set, every question is taken as cancelled.
LoginPrompter &loginPrompter();
// nullptr takes every question as cancelled. The object must outlive its use.
void setLoginPrompter(LoginPrompter *prompter);

// The caption of the new password of "AD" asked at its first login.
QString adminPasswordCaption();
// Asks "AD" for a new password until one is given (twice alike) and stores it. The new
// password, or nothing when the user cancelled. Throws db::Error.
std::optional<QString> askNewAdminPassword(db::Database &database, const QString &symbol, ui::DialogService &dialogs,
                                           LoginPrompter &prompter);
// The same on the current session, whose login password the new one becomes. False when the
// user cancelled. Throws db::Error.
bool askAdminPassword(Session &session, db::Database &database, const QString &symbol);

// ---- the password prompt of the login list ----

// OK of the prompt for a user who may log in: the typed password must match the stored one (a
// user without one passes with any); "AD" without a password then sets a new one first.
struct PasswordConfirmation {
    enum class Outcome { Accepted, WrongPassword, Cancelled };
    Outcome outcome = Outcome::Cancelled;
    QString password;  // when accepted: the password that logs the user in (AD's new one)
};
// Throws db::Error.
PasswordConfirmation confirmLoginPassword(db::Database &database, const LoginUser &user, const QString &typed,
                                          ui::DialogService &dialogs, LoginPrompter &prompter);

// "Zmień" of the prompt: the typed password must be the current one; a new one is asked (under
// `caption`) and stored. Throws db::Error.
// A password set since the current one was checked (by an administrator, or in another window)
// is not written over: nothing is stored (ChangedSince).
enum class PasswordChange { Changed, WrongPassword, Cancelled, ChangedSince };
PasswordChange changeOwnPassword(db::Database &database, const LoginUser &user, const QString &typed,
                                 const QString &caption, LoginPrompter &prompter);

// ---- the procedures ----

// Logs a user in to the database: silently when `user` names a user who may enter so, else
// through the login list. True when a user logged in; `user` then holds the symbol. With
// `closeWindows` every window but the main window is closed after the list's OK. Failures are
// reported under "BaseLogin" and give false.
bool BaseLogin(Session &session, db::Database &database, QString &user, bool closeWindows);

// Makes the user of that symbol the current user and sets the main window's commands by the
// user's rights. A symbol without a user row, or a user who may not log in to this program,
// gets no access and a new login; false then. A user who cannot be read also gets no access;
// the failure is reported under "BaseSetUser".
bool BaseSetUser(Session &session, db::Database &database, const QString &user);

// Reads the current user's rights level again by one small query and keeps it in the session:
// another user may have changed it since the login. A user who may no longer log in to this
// program keeps no rights, as at the login. True when the level changed; a failed read keeps the
// level and is logged.
bool rereadUserLevel(Session &session);

}  // namespace kv::core
