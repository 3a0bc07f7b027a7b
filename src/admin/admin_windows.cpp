/*
 * Registers a factory for each administration window under a name, so that a window is built when
 * it is asked for. Each factory first assembles a fresh environment from the session, the main
 * window, the window registry and the working state, then hands it to the new window. Plain values
 * in the environment are taken at that moment, while its callbacks reach the live session through
 * references. One callback builds, for a given dialog, a second set of operations on the currently
 * selected database: connecting, maintenance and closing windows.
 */
#include "admin/admin_windows.h"

#include "admin/dlgbazafirma.h"
#include "admin/dlgbazarejestr.h"
#include "admin/dlgbazauzyt.h"
#include "admin/dlgbazawlas.h"
#include "admin/dlgimport.h"
#include "admin/dlgscaner.h"
#include "admin/dlgzamokres.h"
#include "core/base_list.h"
#include "core/dlgbazahaslo.h"
#include "core/error_report.h"
#include "core/login.h"
#include "core/maintenance.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "lists/dictionary_open.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "shell/mdi_menu.h"
#include "shell/mdi_menu_commands.h"
#include "shell/kartoteka.h"
#include "shell/mdi_menu_rules.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

namespace kv::admin {

namespace {

// Asks before closing the windows other than the main window and `dialog`, when there are any.
bool closeOtherWindows(ui::DialogService &dialogs, shell::WindowRegistry &windows, QWidget *dialog,
                       const QString &question, const QString &title)
{
    // Destroyed windows leave a null pointer and hidden ones don't count, so neither alone brings
    // up the question.
    bool others = false;
    for (const shell::LoadedWindow &w : windows.windows())
        others = others || (!w.window.isNull() && w.window.data() != dialog && w.window->isVisible());
    // With nothing else visible the caller may go on at once: no question is asked and
    // FormCloseAll isn't run.
    if (!others)
        return true;
    // Any answer but Yes leaves every window open and returns false, which the caller must take as
    // a stop.
    if (dialogs.message(question, title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
        return false;
    return shell::FormCloseAll(windows, dialog);
}

// The callbacks hold references to the session, main window and registry, and a bare pointer to
// the dialog, so the returned host must not be used after any of them is gone.
OpenDatabaseHost openDatabase(core::Session &session, shell::mdiMenu &window, shell::WindowRegistry &windows,
                              QWidget *dialog)
{
    OpenDatabaseHost host;
    const int index = window.currentIndex();
    QList<core::BaseListEntry> &list = session.base.list;
    host.name = window.currentText();
    host.path = window.currentCode();
    // An index outside the list, such as -1 or 2 in a list of two, leaves password, readOnly and
    // userSymbol at the host's defaults.
    if (index >= 0 && index < list.size()) {
        core::BaseListEntry &entry = list[index];
        // Points into the session's own list, so writing through it changes the stored entry.
        // Adding or removing entries while the host is in use could leave the pointer dangling.
        host.password = &entry.Password;
        host.readOnly = &entry.ReadOnly;
        host.userSymbol = entry.UserSymbol;
    }
    ui::DialogService &dialogs = session.dialogService();
    host.dialogs = &dialogs;
    host.closeOtherWindows = [&dialogs, &windows, dialog](const QString &question, const QString &title) {
        return closeOtherWindows(dialogs, windows, dialog, question, title);
    };
    host.connect = [&session](const QString &path, const QString &password, bool readOnly) {
        return core::BaseConnect(session.base, path, password, readOnly);
    };
    host.connectAlone = [&session](const QString &path, const QString &password, bool &elsewhere) {
        return core::BaseConnectAlone(session.base, path, password, elsewhere);
    };
    host.disconnect = [&session] { core::BaseDisconnect(session.base); };
    // The return type is spelled out because a lambda would otherwise deduce a value and try to
    // copy the database.
    host.database = [&session]() -> db::Database & { return session.database(); };
    host.setUser = [&session](const QString &user) { core::BaseSetUser(session, session.database(), user); };
    // The path is fixed when the host is built, but the password is read through its pointer at
    // each run, so a password changed meanwhile is used. This must stay below the block that sets
    // host.password, or the earlier pointer would be captured.
    host.maintain = [&window, &session, path = host.path, password = host.password](bool compact) {
        core::MaintenanceHost maintenance = window.maintenanceHost();
        ui::BusyCursor busy;
        if (compact)
            core::BaseDefrag(path, password ? *password : QString(), true, maintenance);
        else
            core::BaseCopy(path, password ? *password : QString(), true, maintenance);
    };
    host.databaseChanged = [&windows] { shell::sendBaseChange(windows); };
    // Unlike closeOtherWindows, this asks no question of its own and spares no dialog.
    host.closeAll = [&windows, &session] {
        shell::FormCloseAll(windows);
        core::MenuBaseEnable(session, false);
    };
    host.message = [&dialogs](const QString &text, const QString &title) {
        dialogs.message(text, title, ui::Buttons::Ok, ui::Icon::None);
    };
    return host;
}

}  // namespace

// The registered factories keep references to all four arguments, which must outlive the
// registry's use of them.
void registerAdminWindows(core::Session &session, shell::mdiMenu &window, shell::WindowRegistry &windows,
                          shell::WorkingState &state)
{
    auto make = [&session, &window, &windows, &state] {
        AdminEnvironment env;
        // Null when no database is connected, so session.database() is reached only with a
        // connection.
        env.database = session.base.connected ? &session.database() : nullptr;
        env.dialogs = &session.dialogService();
        env.readOnlyBackground = session.program.settings.PoleOdczytTlo;
        env.programFolder = core::programFolder();
        // Rights are worked out at every call, so a change shows in a window already open, unlike
        // the user symbol and folders copied below.
        env.readOnly = [&session] { return core::UserReadOnly(core::rightsNow(session), QString(), 0); };
        env.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
        // A group other than K, Z, U or T is ignored.
        env.registersChanged = [&state](const QString &group) {
            if (group == u"K")
                state.ZmianaKorRejestr();
            else if (group == u"Z")
                state.ZmianaZakRejestr();
            else if (group == u"U")
                state.ZmianaUpoRejestr();
            else if (group == u"T")
                state.ZmianaTerRejestr();
        };
        env.dictionaryChanged = [&windows, &state](const QString &table) {
            lists::ComboRefreshBySlownik(table, windows, state);
        };
        // The declared return type lets one lambda return both nullopt and a string; a cancelled
        // dialog thus differs from an empty text.
        env.askPassword = [&session](QWidget *owner, const QString &caption) -> std::optional<QString> {
            // The boxes start empty: a stored password is never shown.
            core::dlgBazaHaslo dialog(session.dialogService(), owner);
            dialog.NoweHaslo(true);
            dialog.setWindowTitle(caption);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            return dialog.password();
        };
        env.userSymbol = session.user.Indoso;
        env.clock = &session.clock;
        // Nothing happens when no list window of that name is found.
        env.refreshList = [&windows](const QString &name) {
            if (shell::Kartoteka *list = windows.findAs<shell::Kartoteka>(name))
                list->KarRefresh(false);
        };
        env.registry = &session.settings();
        env.programKey = core::ProgKey();
        env.documentsFolder = session.program.settings.FolderDokumenty;
        env.databaseFolder = session.program.settings.FolderBaza;
        env.archiveFolder = session.program.settings.FolderArchiwum;
        env.workingFolder = session.program.settings.FolderRoboczy;
        // The read-only flag and user go into locals dropped on return, so only the password
        // reaches the caller.
        env.checkDatabase = [&session](const QString &path, QString &password) {
            bool readOnly = false;
            QString user;
            return core::BaseCheck(session, path, password, readOnly, user, false, false, false);
        };
        env.registerDatabase = [](const QString &name, const QString &path) { core::RegBaseKeySave(name, path); };
        env.openDatabase = [&session, &window, &windows](QWidget *dialog) {
            return openDatabase(session, window, windows, dialog);
        };
        // The selection is read at the call, not when the window opened. Without a valid index the
        // password passed is empty.
        env.renameDatabase = [&session, &window](const QString &oldName, const QString &newName) {
            const int index = window.currentIndex();
            const QList<core::BaseListEntry> &list = session.base.list;
            const QString password = index >= 0 && index < list.size() ? list.at(index).Password : QString();
            core::MaintenanceHost maintenance = window.maintenanceHost();
            return core::BaseRename(window.currentCode(), password, oldName, newName, maintenance);
        };
        // openAccess stays unset, so the access window opens as this folder's own.
        return env;
    };
    // The name is the key the window is opened by, so changing it here means changing its callers.
    // Each factory holds its own copy of make and runs it per window.
    windows.registerWindow(QStringLiteral("dlgBazaUzyt"),
                           [make](QWidget *owner) -> QWidget * { return new dlgBazaUzyt(make(), owner); });
    windows.registerWindow(QStringLiteral("dlgBazaRejestr"),
                           [make](QWidget *owner) -> QWidget * { return new dlgBazaRejestr(make(), owner); });
    windows.registerWindow(QStringLiteral("dlgBazaFirma"),
                           [make](QWidget *owner) -> QWidget * { return new dlgBazaFirma(make(), owner); });
    // The scan dialog is opened by the document editors, which propose the file name
    // ("fileName") and read the kept file ("plik_skan") when it returns.
    windows.registerWindow(QStringLiteral("dlgScaner"),
                           [make](QWidget *owner) -> QWidget * { return new dlgScaner(make(), owner); });
    windows.registerWindow(QStringLiteral("dlgImport"),
                           [make](QWidget *owner) -> QWidget * { return new dlgImport(make(), owner); });
    windows.registerWindow(QStringLiteral("dlgZamDzien"),
                           [make](QWidget *owner) -> QWidget * { return new dlgZamDzien(make(), owner); });
    windows.registerWindow(QStringLiteral("dlgZamMies"),
                           [make](QWidget *owner) -> QWidget * { return new dlgZamMies(make(), owner); });
    windows.registerWindow(QStringLiteral("dlgBazaWlas"),
                           [make](QWidget *owner) -> QWidget * { return new dlgBazaWlas(make(), owner); });
}

}  // namespace kv::admin
