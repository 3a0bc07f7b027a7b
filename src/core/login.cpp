/*
 * Decides who may work in a database and with which rights. BaseLogin sees to it that a writable
 * database has an administrator, tries a login without questions and otherwise asks through the
 * prompter; it yields only a symbol. BaseSetUser then turns a symbol into the session's current
 * user, panel text and menu state, and may itself call BaseLogin once. The session's loginPassword
 * carries a password from one login to the next, and new passwords are written by ZapiszHaslo,
 * which can make the write depend on the value stored before.
 */
#include "core/login.h"

#include "core/base_db.h"
#include "core/error_report.h"
#include "core/main_link.h"
#include "core/menu_switch.h"
#include "core/session.h"
#include "core/user_password.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "schema/structure.h"

#include <QVariant>

namespace kv::core {

namespace {

QString programCode() { return QString::fromUtf16(schema::kProgramCode); }
const QString kAdmin = QStringLiteral("AD");

}  // namespace

// Case is ignored, so "ad" counts like "AD". Other administrators without a password are not asked
// to set one.
bool LoginUser::needsNewPassword() const { return Indoso.compare(kAdmin, Qt::CaseInsensitive) == 0 && !hasPassword(); }

std::optional<LoginUser> readLoginUser(db::Database &database, const QString &symbol)
{
    // The right to this program is joined on its own code, so a user with rows for several
    // programs still comes once.
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT o.Indoso, o.Imie, o.Nazwisko, o.Admin, o.Aktywny, o.haslo, u.Poziom, "
                       "CASE WHEN u.Indoso IS NULL THEN 0 ELSE 1 END AS MaPrawo "
                       "FROM dboso o LEFT JOIN dbupr u ON u.Indoso = o.Indoso AND u.Indprg = ? "
                       "WHERE o.Indoso = ?"),
        {programCode(), symbol});
    // The LEFT JOIN keeps the dboso row even when the user has no right to this program, so an
    // empty result means that the symbol is unknown, not that the right is missing.
    if (rs.eof())
        return std::nullopt;
    LoginUser user;
    user.Indoso = rs.field(QStringLiteral("Indoso")).toString();
    user.Imie = rs.field(QStringLiteral("Imie")).toString();
    user.Nazwisko = rs.field(QStringLiteral("Nazwisko")).toString();
    user.Admin = rs.field(QStringLiteral("Admin")).toBool();
    user.Aktywny = rs.field(QStringLiteral("Aktywny")).toBool();
    user.Haslo = rs.field(QStringLiteral("haslo")).toString();
    // MaPrawo tells a missing dbupr row from a row whose level is empty, which Poziom alone could
    // not. setUser and rereadUserLevel give the level "E+W" only in the first case.
    user.HasKvRight = rs.field(QStringLiteral("MaPrawo")).toBool();
    user.Poziom = rs.field(QStringLiteral("Poziom")).toString();
    return user;
}

QList<LoginListEntry> loginListEntries(db::Database &database)
{
    // The condition repeats LoginUser::mayLogIn in SQL, and the two must change together. EXISTS
    // instead of a join keeps a user with several right rows on one line.
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT o.Indoso, IFNULL(o.Nazwisko, '') AS Nazwisko, IFNULL(o.Imie, '') AS Imie FROM dboso o "
                       "WHERE o.Aktywny <> 0 AND (o.Admin <> 0 OR EXISTS (SELECT 1 FROM dbupr u "
                       "WHERE u.Indoso = o.Indoso AND u.Indprg = ?)) ORDER BY o.Nazwisko, o.Imie, o.Indoso"),
        {programCode()});
    QList<LoginListEntry> entries;
    for (; !rs.eof(); rs.moveNext()) {
        const QString symbol = rs.field(0).toString();
        // Only the name part is trimmed, so the tab stays. For the row that guaranteeAdministrator
        // inserts, the surname is empty and the line becomes "AD", a tab and "Administrator
        // Programu" without a leading space.
        entries.append({symbol, symbol + u'\t' + QString(rs.field(1).toString() + u' ' + rs.field(2).toString()).trimmed()});
    }
    return entries;
}

bool activeAdministratorExists(db::Database &database)
{
    // Compared with zero and not with one, because guaranteeAdministrator writes -1 for true.
    return database.scalar(QStringLiteral("SELECT COUNT(*) FROM dboso WHERE Admin <> 0 AND Aktywny <> 0")).toInt() > 0;
}

QString readOnlyWithoutAdministratorMessage(const QString &path)
{
    return QStringLiteral("Baza: ") + path
           + QStringLiteral(" jest otwarta tylko do odczytu i nie ma w niej aktywnego administratora programu. "
                            "Administrator nie zostanie przywrócony; zaloguj się jako inny użytkownik.");
}

bool guaranteeAdministrator(db::Database &database)
{
    if (activeAdministratorExists(database))
        return false;
    db::Transaction transaction(database);
    // The update goes first and its row count shows whether "AD" exists at all; the insert follows
    // only at 0. An existing row gets just the two flags, so its name and its old password stay in
    // force.
    const int changed = database.execute(QStringLiteral("UPDATE dboso SET Aktywny = -1, Admin = -1 WHERE Indoso = ?"),
                                         {kAdmin});
    if (changed == 0)
        // The built-in administrator's name is one phrase, so that it reads the same in the lists
        // (surname first) and in the status bar (first name first).
        database.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) "
                                        "VALUES (?, '', 'Administrator Programu', -1, -1)"),
                         {kAdmin});
    transaction.commit();
    return true;
}

bool ZapiszHaslo(db::Database &database, const QString &symbol, const QString &password, const std::optional<QString> &expected)
{
    const QString stored = PasswordScramble(password);
    // No password is kept as NULL and not as an empty text.
    const QVariant value = stored.isEmpty() ? QVariant() : QVariant(stored);
    // The comparison is part of the UPDATE itself, so no other write can slip in between check and
    // change. IFNULL on both sides makes NULL and an empty text equal, so an empty expected value
    // matches a user without a password. False covers both a missing user and a changed password.
    if (expected)
        return database.execute(QStringLiteral("UPDATE dboso SET haslo = ? WHERE Indoso = ? AND IFNULL(haslo, '') = IFNULL(?, '')"),
                                {value, symbol, *expected})
               > 0;
    return database.execute(QStringLiteral("UPDATE dboso SET haslo = ? WHERE Indoso = ?"), {value, symbol}) > 0;
}

bool silentLoginAllowed(const LoginUser &user, const QString &loginPassword)
{
    if (!user.mayLogIn())
        return false;
    // Without a stored password only an administrator enters silently; an ordinary user must go
    // through the list. For "AD", BaseLogin still asks for a new password after this.
    if (!user.hasPassword())
        return user.Admin;
    // An empty loginPassword, as before the first password of this run is typed, is refused before
    // the comparison.
    return !loginPassword.isEmpty() && PasswordMatches(loginPassword, user.Haslo);
}

LoginPrompter &loginPrompter() { return currentSession().loginPrompter(); }

void setLoginPrompter(LoginPrompter *prompter) { currentSession().prompter = prompter; }

QString adminPasswordCaption() { return QStringLiteral("Nowe hasło administratora AD"); }

std::optional<QString> askNewAdminPassword(db::Database &database, const QString &symbol, ui::DialogService &dialogs,
                                           LoginPrompter &prompter)
{
    dialogs.message(QStringLiteral("Administrator programu (AD) nie ma hasła. "
                                   "Przed rozpoczęciem pracy wprowadź jego nowe hasło."),
                    QStringLiteral("Hasło"), ui::Buttons::Ok, ui::Icon::Information);
    // Only an empty entry repeats the question. The QString() passed to ZapiszHaslo is an expected
    // value that is present but empty, not a left-out one, and so the write demands that no
    // password is stored yet.
    for (;;) {
        const std::optional<QString> password = prompter.newPassword(adminPasswordCaption());
        if (!password)
            return std::nullopt;
        if (password->isEmpty()) {
            dialogs.message(QStringLiteral("Hasło administratora nie może być puste."), QStringLiteral("Hasło"),
                            ui::Buttons::Ok, ui::Icon::Warning);
            continue;
        }
        // Stored only where he still has none: another desk may have set one meanwhile.
        if (!ZapiszHaslo(database, symbol, *password, QString())) {
            dialogs.message(QStringLiteral("Hasło administratora programu (AD) zostało ustawione w innym oknie lub przez "
                                           "innego użytkownika. Zaloguj się tym hasłem."),
                            QStringLiteral("Hasło"), ui::Buttons::Ok, ui::Icon::Information);
            // Nothing is returned although the user did not cancel. BaseLogin then falls through
            // to the login list, where the password set elsewhere can be typed.
            return std::nullopt;
        }
        return password;
    }
}


bool askAdminPassword(Session &session, db::Database &database, const QString &symbol)
{
    const std::optional<QString> password =
        askNewAdminPassword(database, symbol, session.dialogService(), session.loginPrompter());
    if (!password)
        return false;
    // Kept as typed and not scrambled, since silentLoginAllowed hands it to PasswordMatches as the
    // typed side at a later login.
    session.loginPassword = *password;
    return true;
}

PasswordConfirmation confirmLoginPassword(db::Database &database, const LoginUser &user, const QString &typed,
                                          ui::DialogService &dialogs, LoginPrompter &prompter)
{
    using Outcome = PasswordConfirmation::Outcome;
    // The typed password is checked against the one stored now, not against the one stored when
    // the prompt read the user: an administrator may have set another since.
    const std::optional<LoginUser> now = readLoginUser(database, user.Indoso);
    // A user whose row has disappeared meanwhile gets the same answer as a wrong password.
    if (!now || (now->hasPassword() && !PasswordMatches(typed, now->Haslo)))
        return {Outcome::WrongPassword, {}};
    // A read-only database cannot keep a new password.
    if (!now->needsNewPassword() || database.isReadOnly())
        return {Outcome::Accepted, typed};
    const std::optional<QString> password = askNewAdminPassword(database, now->Indoso, dialogs, prompter);
    if (!password)
        return {Outcome::Cancelled, {}};
    // The new password replaces the typed one in the result, because the typed one would no longer
    // match what is stored.
    return {Outcome::Accepted, *password};
}

PasswordChange changeOwnPassword(db::Database &database, const LoginUser &user, const QString &typed,
                                 const QString &caption, LoginPrompter &prompter)
{
    // This one reading serves twice: its Haslo checks the typed password and is later the expected
    // value of the write. If it reads X and another window stores Y while the new password is
    // typed, the UPDATE finds no row with X and the result is ChangedSince.
    const std::optional<LoginUser> now = readLoginUser(database, user.Indoso);
    if (!now || (now->hasPassword() && !PasswordMatches(typed, now->Haslo)))
        return PasswordChange::WrongPassword;
    // Unlike askNewAdminPassword, an empty entry is not refused here.
    const std::optional<QString> password = prompter.newPassword(caption);
    if (!password)
        return PasswordChange::Cancelled;
    // Stored only over the password checked: one set while the new one was typed stays.
    if (!ZapiszHaslo(database, now->Indoso, *password, now->Haslo))
        return PasswordChange::ChangedSince;
    return PasswordChange::Changed;
}

bool BaseLogin(Session &session, db::Database &database, QString &user, bool closeWindows)
{
    // The hourglass is taken away before each message or window below. Some paths call restore()
    // more than once.
    ui::BusyCursor busy;
    try {
        // A read-only database cannot be given its administrator back: the user is told instead.
        if (!database.isReadOnly()) {
            guaranteeAdministrator(database);
        } else if (!activeAdministratorExists(database)) {
            busy.restore();
            session.dialogService().message(readOnlyWithoutAdministratorMessage(database.path()), QString(),
                                            ui::Buttons::Ok, ui::Icon::Information);
        }
        // An empty symbol skips the silent attempt and leads straight to the list.
        if (!user.isEmpty()) {
            const std::optional<LoginUser> found = readLoginUser(database, user);
            if (found && silentLoginAllowed(*found, session.loginPassword)) {
                busy.restore();
                // "AD" without a password enters a read-only database as he is, because a new
                // password could not be stored there.
                if (!found->needsNewPassword() || database.isReadOnly()
                    || askAdminPassword(session, database, found->Indoso)) {
                    // The caller gets the symbol as the row spells it.
                    user = found->Indoso;
                    return true;
                }
            }
        }
        busy.restore();
        const std::optional<QString> chosen = session.loginPrompter().chooseUser(database, user);
        if (!chosen)
            return false;
        // Windows are closed only after a choice, so cancelling the list leaves them open. If they
        // do not all close, the login fails and `user` keeps its old value.
        if (closeWindows && !session.mainLink().closeAllWindows())
            return false;
        user = *chosen;
        return true;
    } catch (const std::exception &) {
        busy.restore();
        ErrorShow(QStringLiteral("BaseLogin"));
        return false;
    }
}

namespace {

// Nobody known to this program: no rights at all until someone logs in.
void applyNoUser(Session &session)
{
    CurrentUserRecord &current = session.user;
    // The whole record is reset first, so that no name, department or administrator flag of the
    // previous user remains.
    current = CurrentUserRecord{};
    current.Poziom = QStringLiteral("P");
    session.mainLink().setUserPanel(QString());
    UserCommandsEnable(session);
}

// mayLogInAgain limits the recursion: BaseSetUser passes true, the second round false, so a second
// refusal ends without rights and without another login window.
bool setUser(Session &session, db::Database &database, const QString &symbol, bool mayLogInAgain)
{
    std::optional<LoginUser> found;
    try {
        found = readLoginUser(database, symbol);
    } catch (const std::exception &) {
        // The user before, perhaps of another database, keeps no rights here.
        applyNoUser(session);
        ErrorShow(QStringLiteral("BaseSetUser"));
        return false;
    }
    CurrentUserRecord &current = session.user;
    if (!found || !found->mayLogIn()) {
        applyNoUser(session);
        if (!mayLogInAgain)
            return false;
        // The symbol starts empty, so BaseLogin asks through the list and does not try the refused
        // user silently.
        QString again;
        if (!BaseLogin(session, database, again, false))
            return false;
        QList<BaseListEntry> &list = session.base.list;
        const int index = session.databaseChooser().currentIndex();
        // The new symbol is remembered only when the chooser's selected entry is this very
        // database; the index can be out of range, for example with nothing selected.
        if (index >= 0 && index < list.size() && list.at(index).Path == database.path())
            list[index].UserSymbol = again;
        return setUser(session, database, again, false);
    }
    current.Indoso = found->Indoso;
    current.ImieNazwisko = QString(found->Imie + u' ' + found->Nazwisko).trimmed();
    current.Admin = found->Admin;
    current.Indkom = 0;
    // The department has a query and a catch of its own: a db::Error here leaves it at 0 and the
    // login goes on.
    try {
        const QVariant department =
            database.scalar(QStringLiteral("SELECT Indkom FROM dboso WHERE Indoso = ?"), {found->Indoso});
        if (!department.isNull())
            current.Indkom = static_cast<qint16>(department.toInt());
    } catch (const db::Error &) {
        ErrorSkipped(QStringLiteral("BaseSetUser:Indkom"));
    }
    // Whoever gets here without a right row passed mayLogIn as an administrator, and so receives
    // "E+W" instead of an empty level.
    current.Poziom = found->HasKvRight ? found->Poziom : QStringLiteral("E+W");
    session.mainLink().setUserPanel(current.ImieNazwisko + u' ');
    UserCommandsEnable(session);
    if (session.base.connected)
        session.mainLink().userApplied();
    return true;
}

}  // namespace

bool BaseSetUser(Session &session, db::Database &database, const QString &user)
{
    return setUser(session, database, user, true);
}

bool rereadUserLevel(Session &session)
{
    CurrentUserRecord &current = session.user;
    if (!session.base.connected || current.Indoso.isEmpty())
        return false;
    QString level;
    try {
        const std::optional<LoginUser> found = readLoginUser(session.database(), current.Indoso);
        // The same rule as in setUser, with "P" for a user who is gone or no longer allowed in;
        // both places must stay in step.
        if (!found || !found->mayLogIn())
            level = QStringLiteral("P");
        else
            level = found->HasKvRight ? found->Poziom : QStringLiteral("E+W");
    } catch (const std::exception &) {
        ErrorSkipped(QStringLiteral("BaseSetUser:Poziom"));
        return false;
    }
    if (level == current.Poziom)
        return false;
    // Only the level is renewed; name, administrator flag and department stay as set at the login.
    // The menu is not touched here, and true tells the caller that the level has moved.
    current.Poziom = level;
    return true;
}

}  // namespace kv::core
