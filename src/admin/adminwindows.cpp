/*
 * Puts three administration windows into the shell's registry by name, each with a factory that
 * asks for a fresh environment and hands it to the new window. An environment that brings no
 * dictionary callback of its own gets one that refreshes the combos of the open windows.
 */
#include "admin/adminwindows.h"

#include "admin/dlgbazafirma.h"
#include "admin/dlgbazarejestr.h"
#include "admin/dlgbazauzyt.h"
#include "lists/slownik.h"
#include "shell/mdimenu_commands.h"

namespace kv::admin {

void registerAdminWindows(std::function<AdminEnvironment()> environment, shell::WindowRegistry &windows,
                          shell::WorkingState &state)
{
    // Holds `windows` and `state` by reference, so both must outlive the registered factories.
    auto make = [environment = std::move(environment), &windows, &state] {
        AdminEnvironment env = environment();
        if (!env.slownikChanged)
            env.slownikChanged = [&windows, &state](const QString &table) {
                lists::ComboRefreshBySlownik(table, windows, state);
            };
        return env;
    };
    shell::registerWindow(QStringLiteral("dlgBazaUzyt"),
                          [make](QWidget *owner) -> QWidget * { return new dlgBazaUzyt(make(), owner); });
    shell::registerWindow(QStringLiteral("dlgBazaRejestr"),
                          [make](QWidget *owner) -> QWidget * { return new dlgBazaRejestr(make(), owner); });
    shell::registerWindow(QStringLiteral("dlgBazaFirma"),
                          [make](QWidget *owner) -> QWidget * { return new dlgBazaFirma(make(), owner); });
}

}  // namespace kv::admin
