/*
 * Makes the two register windows creatable by name. Each factory builds a new set of services when
 * it is called and hands it to its window, which reaches the database, the shell state and the
 * session through it. The factories and the callbacks in the set hold references to the main
 * window, the registry and the session, so these three must outlive both.
 */
#include "registers/purchase/register_windows.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "core/session.h"
#include "lists/dictionary_open.h"
#include "registers/purchase/dlgparrejzak.h"
#include "registers/purchase/krerejzak.h"
#include "shell/mdi_menu.h"
#include "shell/mdi_menu_commands.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

namespace kv::registers {

namespace {

RegisterDialogServices services(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    RegisterDialogServices s;
    s.database = &session.database();
    s.state = &main.state();
    s.windows = &windows;
    s.dialogs = &session.dialogService();
    // Every control bound to the registers reads them again; the working state fills the main
    // window's chooser on the notice, keeping the active register.
    s.registersWritten = [&main, &windows] { lists::ComboRefreshBySlownik(QStringLiteral("SWRZA"), windows, main.state()); };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.clock = &session.clock;
    // The user's level and the dictionary's factory are looked up at each opening, not when the
    // services are built, so a level changed or a dictionary registered in between is taken into
    // account.
    s.openDictionary = [&windows, &session](const QString &name, QWidget *owner) {
        lists::SlownikOpen(name, owner, QString(), session.user.Poziom, windows, windows.factory(name));
    };
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    s.title = core::programTitle();
    s.owner = &main;
    return s;
}

}  // namespace

void registerPurchaseRegisterWindows(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    windows.registerWindow(QStringLiteral("dlgParRejZak"), [&main, &windows, &session](QWidget *owner) -> QWidget * {
        return new dlgParRejZak(services(main, windows, session), owner);
    });
    windows.registerWindow(QStringLiteral("kreRejzak"), [&main, &windows, &session](QWidget *owner) -> QWidget * {
        return new kreRejzak(services(main, windows, session), owner);
    });
}

}  // namespace kv::registers
