/*
 * Connects the other-documents windows to the main window. registerOtherDocumentWindows gives the
 * registry four factories by name, and a factory that is called builds a new set of services from
 * the main window's session and passes it to the window it makes. The callbacks in these sets hold
 * references to the main window, its session and the registry, so all three must outlive the
 * windows. Rights are asked for when a callback runs, while the settings are copied when the set
 * is built. The list opens the document editor through the registry too, by the name registered
 * here.
 */
#include "registers/other/windows.h"

#include "core/base_db.h"
#include "core/current_user.h"
#include "core/error_report.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "lists/dictionary_open.h"
#include "platform/ui/dialogs.h"
#include "registers/other/dlgparrejupo.h"
#include "registers/other/dokkvupo.h"
#include "registers/other/karkvupo.h"
#include "registers/other/krerejupo.h"
#include "lists/list_environment.h"
#include "lists/view_lock.h"
#include "registers/other/window_services.h"
#include "shell/mdi_menu.h"
#include "shell/mdi_menu_commands.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QMenu>

namespace kv::registers {

UpoServices upoServices(shell::mdiMenu &main, shell::WindowRegistry &windows)
{
    UpoServices s;
    core::Session &session = main.session();
    s.database = &session.database();
    s.state = &main.state();
    s.windows = &windows;
    s.dialogs = &session.dialogService();
    s.desktop = &session.mailDesktop();
    s.user = &session.user;
    // The rights are looked up at the call, not when the window is made, so a window that stays
    // open does not work with an old answer.
    s.readOnly = [&session](qint32 id) {
        return core::UserReadOnly(core::rightsNow(session), QStringLiteral("swrup"), id);
    };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(session.rights()); };
    s.registersWritten = [&main, &windows] { lists::ComboRefreshBySlownik(QStringLiteral("SWRUP"), windows, main.state()); };
    s.dictionaryWritten = [&main, &windows](const QString &table) { lists::ComboRefreshBySlownik(table, windows, main.state()); };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.clock = &session.clock;
    s.createWindow = [&windows](const QString &name, QWidget *owner) { return windows.create(name, owner); };
    s.openDictionary = [&session, &windows](const QString &name, QWidget *owner) {
        lists::SlownikOpen(name, owner, QString(), session.user.Poziom, windows, windows.factory(name));
    };
    s.command = [&main](const QString &command) { main.runCommand(command); };
    s.menu = [&main](const QString &name) { return main.menu(name); };
    s.showMenu = [](QMenu *menu, const QPoint &where) { menu->exec(where); };
    // These strings are copies: a setting changed later reaches the windows made after the change,
    // not the ones already open.
    const core::ProgramSettings &settings = session.program.settings;
    s.readOnlyBackground = settings.PoleOdczytTlo;
    s.documentsFolder = settings.FolderDokumenty;
    s.mailRoute = settings.BezMAPI;
    s.nieZamykaj = settings.NieZamykaj;
    s.title = core::programTitle();
    s.owner = &main;
    return s;
}

namespace {

const QString kEditor = QStringLiteral("dokKVUPO");

// Opens the one document editor through the registry of windows, in the mode the list chose.
// False where the editor loaded nothing.
bool openDocumentEditor(shell::mdiMenu &main, shell::WindowRegistry &windows, shell::EditorMode mode,
                        const QString &number, std::optional<qint64> identity)
{
    lists::dropLockedEditor(windows, kEditor);
    QWidget *window =
        shell::openDocumentEditor(windows, kEditor, &main, QStringLiteral("karKVUPO"), mode, number, {identity});
    if (!window)
        return false;
    // The editor may be open already, minimised or behind other windows: showNormal restores it,
    // raise puts it on top and activateWindow gives it the keyboard.
    window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

// A smaller set than upoServices builds, for the list alone. Its openEditor leads back to
// openDocumentEditor above, which is how the list reaches the editor without knowing its class.
UpoListServices listServices(shell::mdiMenu &main, shell::WindowRegistry &windows)
{
    UpoListServices s;
    core::Session &session = main.session();
    s.state = &main.state();
    s.dialogs = &session.dialogService();
    s.readOnly = [&session](qint32 id) {
        return core::UserReadOnly(core::rightsNow(session), QStringLiteral("swrup"), id);
    };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(session.rights()); };
    s.userSymbol = [&session] { return session.user.Indoso; };
    // Leaving the list passes false for both flags, whatever the sums show: active = false with
    // sumsShown = true gives (false, false). The register combo is chosen on activation and left
    // alone on leaving.
    s.activation = [&main](bool active, bool sumsShown) {
        if (active)
            main.showRegisterCombo(QStringLiteral("SWRUP"));
        core::KarMenuEnable(main.session(), active, active && sumsShown);
    };
    s.openEditor = [&main, &windows](shell::EditorMode mode, const QString &number, std::optional<qint64> identity) {
        return openDocumentEditor(main, windows, mode, number, identity);
    };
    s.periodDefined = lists::periodCheck(session.database(), session.dialogService());
    // The check is made anew from the session's rights at each call and applied to the one id,
    // whereas periodDefined above is made once and kept with the set.
    s.mayEditRegister = [&session](qint32 id) {
        return lists::editableRegisters(session.rights(), QStringLiteral("swrup"))(id);
    };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    return s;
}

}  // namespace

void registerOtherDocumentWindows(shell::mdiMenu &main, shell::WindowRegistry &windows)
{
    // The list ignores the owner it is offered and takes its surroundings from the main window;
    // the three windows below are made with the owner passed in.
    windows.registerWindow(QStringLiteral("karKVUPO"), [&main, &windows](QWidget *) -> QWidget * {
        return new karKVUPO(lists::mainWindowEnvironment(main, main.session().database()), listServices(main, windows));
    });
    windows.registerWindow(QStringLiteral("kreRejupo"), [&main, &windows](QWidget *owner) -> QWidget * {
        return new kreRejupo(upoServices(main, windows), owner);
    });
    windows.registerWindow(QStringLiteral("dlgParRejUpo"), [&main, &windows](QWidget *owner) -> QWidget * {
        return new dlgParRejUpo(upoServices(main, windows), owner);
    });
    // This name has to stay equal to kEditor, by which openDocumentEditor asks the registry for
    // the editor.
    windows.registerWindow(QStringLiteral("dokKVUPO"), [&main, &windows](QWidget *owner) -> QWidget * {
        return new dokKVUPO(upoServices(main, windows), owner);
    });
}

}  // namespace kv::registers
