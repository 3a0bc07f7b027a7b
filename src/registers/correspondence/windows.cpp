/*
 * Connects the correspondence windows with the running program. registerCorrespondenceWindows
 * stores one factory per window name; when a window is opened, its factory builds a fresh set of
 * services from the session, the main window and the registry, and hands it to the constructor.
 * The windows thus reach rights, settings, database and other windows through these services. Most
 * callbacks capture the main window, session or registry by reference, so those objects must
 * outlive the windows.
 */
#include "registers/correspondence/windows.h"

#include "core/base_db.h"
#include "core/session.h"
#include "core/email.h"
#include "core/error_report.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/rights.h"
#include "core/sys_reg.h"
#include "lists/list_environment.h"
#include "lists/dictionary_open.h"
#include "lists/view_lock.h"
#include "platform/ui/dialogs.h"
#include "registers/correspondence/dlgparrejkor.h"
#include "registers/correspondence/dokkvkor.h"
#include "schema/schema.h"
#include "registers/correspondence/karkvkor.h"
#include "registers/correspondence/krerejkor.h"
#include "shell/editors.h"
#include "shell/mdi_menu.h"
#include "shell/mdi_menu_commands.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

namespace kv::registers {

namespace {

const QString kEditor = QStringLiteral("dokKVKOR");

// Opens the entry editor through the registry of windows; it comes with its own part of the
// program, and until it is there the user is told so. False where the editor loaded nothing.
bool openEntryEditor(shell::mdiMenu &main, shell::WindowRegistry &windows, shell::EditorMode mode,
                     const QString &number, std::optional<qint64> identity)
{
    // An editor that is already open is enough; a factory is needed only when one has to be
    // created.
    if (!windows.find(kEditor) && !windows.factory(kEditor)) {
        main.session().dialogService().message(
            QStringLiteral("Okno „Korespondencja” nie jest jeszcze dostępne w tej wersji programu."), core::programTitle(),
            ui::Buttons::Ok, ui::Icon::Information);
        // The user has just been told, so this counts as handled; false would tell the caller that
        // the editor loaded nothing.
        return true;
    }
    // Done before opening, so that openDocumentEditor does not meet an editor that is locked.
    lists::dropLockedEditor(windows, kEditor);
    QWidget *window =
        shell::openDocumentEditor(windows, kEditor, &main, QStringLiteral("karKVKOR"), mode, number, {identity});
    if (!window)
        return false;
    // A window that was already open may lie behind others, so it is also raised and activated.
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

KorListServices listServices(shell::mdiMenu &main, shell::WindowRegistry &windows)
{
    KorListServices s;
    core::Session &session = main.session();
    s.state = &main.state();
    // Rights are looked up at each call and not stored, so the answer follows rights that change
    // while the list is open.
    s.readOnly = [&session](qint32 id) {
        return core::UserReadOnly(core::rightsNow(session), QStringLiteral("swrko"), id);
    };
    // The register chooser is switched to SWRKO only on activation. The second menu flag needs
    // both conditions: a list that shows sums but loses activation passes false for both.
    s.activation = [&main](bool active, bool sumsShown) {
        if (active)
            main.showRegisterCombo(QStringLiteral("SWRKO"));
        core::KarMenuEnable(main.session(), active, active && sumsShown);
    };
    s.openEditor = [&main, &windows](shell::EditorMode mode, const QString &number, std::optional<qint64> identity) {
        return openEntryEditor(main, windows, mode, number, identity);
    };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(session.rights()); };
    s.periodDefined = lists::periodCheck(session.database(), session.dialogService());
    // The set of editable registers is built anew for each question and then asked about this one
    // id.
    s.mayEditRegister = [&session](qint32 id) {
        return lists::editableRegisters(session.rights(), QStringLiteral("swrko"))(id);
    };
    // Copied when the window is created; a later change of the setting reaches only windows opened
    // afterwards.
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    return s;
}

// Mixes two kinds of service: plain values such as the user's symbol are fixed when the editor is
// created, while callbacks such as nieZamykaj or documentsFolder read the settings each time they
// are asked.
KorEditorServices editorServices(shell::mdiMenu &main, shell::WindowRegistry &windows)
{
    KorEditorServices s;
    core::Session &session = main.session();
    s.database = &session.database();
    s.catalog = &schema::catalog();
    s.dialogs = &session.dialogService();
    s.desktop = &session.mailDesktop();
    s.windows = &windows;
    s.state = &main.state();
    s.userSymbol = session.user.Indoso;
    s.userDepartment = session.user.Indkom;
    s.readOnly = [&session](qint32 id) {
        return core::UserReadOnly(core::rightsNow(session), QStringLiteral("swrko"), id);
    };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(session.rights()); };
    s.parameter = [&session](const QString &name, const QString &fallback) {
        return core::BaseParRead(session.database(), name, fallback);
    };
    s.nieZamykaj = [&session] { return session.program.settings.NieZamykaj; };
    s.mailRoute = [&session] { return session.program.settings.BezMAPI; };
    s.documentsFolder = [&session] { return session.program.settings.FolderDokumenty; };
    s.emailTemplate = [](const QString &key) { return core::OdczytSzablonEmail(QStringLiteral("Korespondencja"), key); };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.clock = &session.clock;
    s.createWindow = [&windows](const QString &name, QWidget *owner) { return windows.create(name, owner); };
    // Asks only whether a factory is registered and creates no window.
    s.available = [&windows](const QString &name) { return bool(windows.factory(name)); };
    s.command = [&main](const QString &name) { main.runCommand(name); };
    s.openDictionary = [&windows, &session](const QString &name, QWidget *owner) {
        // The inner callback copies the name, because the parameter is a reference that may no
        // longer be valid when the callback runs.
        lists::SlownikOpen(name, owner, QString(), session.user.Poziom, windows,
                           [&windows, name](QWidget *parent) { return windows.create(name, parent); });
    };
    s.attachmentMenu = [&main] { return main.menu(QStringLiteral("mnuZrodlo")); };
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    return s;
}

// Serves both the parameters dialog and the wizard, which passes the same services on when it
// opens that dialog for a chosen register.
KorDialogServices korDialogServices(shell::mdiMenu &main, shell::WindowRegistry &windows)
{
    KorDialogServices s;
    core::Session &session = main.session();
    s.database = &session.database();
    s.dialogs = &session.dialogService();
    s.state = &main.state();
    s.windows = &windows;
    s.registersWritten = [&main, &windows] {
        // The main window's chooser reacts only to the user's choice, so filling it again
        // changes no register by itself.
        main.state().fillCorrespondenceRegisters();
        // Combos in open windows that list SWRKO are refreshed after the shared state has been
        // filled, so that both show the register just written or removed.
        lists::ComboRefreshBySlownik(QStringLiteral("SWRKO"), windows, main.state());
    };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.clock = &session.clock;
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    s.title = core::programTitle();
    // The main window is the owner, so the parameters dialog opened by the wizard can outlast it.
    s.owner = &main;
    return s;
}

}  // namespace

// Only stores the factories; no window or service is built here. Each name must equal the one used
// elsewhere for lookup, such as "karKVKOR" and "dlgParRejKor" in the wizard.
void registerCorrespondenceWindows(shell::mdiMenu &main, shell::WindowRegistry &windows)
{
    // The list ignores the owner it is offered and takes its surroundings from the main window's
    // environment. The database is asked for at opening time, not at registration.
    windows.registerWindow(QStringLiteral("karKVKOR"), [&main, &windows](QWidget *) -> QWidget * {
        return new karKVKOR(lists::mainWindowEnvironment(main, main.session().database()), listServices(main, windows));
    });
    windows.registerWindow(kEditor, [&main, &windows](QWidget *owner) -> QWidget * {
        return new dokKVKOR(editorServices(main, windows), owner);
    });
    windows.registerWindow(QStringLiteral("dlgParRejKor"), [&main, &windows](QWidget *owner) -> QWidget * {
        return new dlgParRejKor(korDialogServices(main, windows), owner);
    });
    windows.registerWindow(QStringLiteral("kreRejkor"), [&main, &windows](QWidget *owner) -> QWidget * {
        return new kreRejkor(korDialogServices(main, windows), owner);
    });
}

}  // namespace kv::registers
