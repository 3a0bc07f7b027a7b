/*
 * Builds what list windows are given by the main window: callbacks that pass options, status texts
 * and refreshes on to the session and the shell, and two checks, one for registers and one for
 * dates. The callbacks hold references and pointers, so the main window, its session and the
 * database must outlive whatever keeps them.
 */
#include "lists/list_environment.h"

#include "core/error_report.h"
#include "core/period_check.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "shell/mdi_menu.h"
#include "shell/status_text.h"
#include "shell/working_state.h"

namespace kv::lists {

ListEnvironment mainWindowEnvironment(shell::mdiMenu &main, db::Database &database)
{
    ListEnvironment env;
    env.database = &database;
    env.popup = &main;
    env.progress = main.Probar();
    env.status = [](const QString &text) { shell::StatusText(text); };
    env.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    core::Session &session = main.session();
    env.readOption = [&session](const QString &name, const QString &fallback) { return session.option(name, fallback); };
    env.saveOption = [&session](const QString &name, const QString &value) { session.program.cache.save(name, value); };
    env.filterStatus = [](const QString &name, QWidget *window) { shell::FilterStatusSet(QString(), name, window); };
    // Read at each call, so a changed setting counts without building a new environment.
    env.fontSize = [&session] { return session.program.settings.RozmiarCzcionkiKartoteki.toInt(); };
    env.clock = &session.clock;
    env.dialogs = &session.dialogService();
    env.refreshRights = [&main] { main.refreshRights(); };
    env.refreshRegisters = [&main] { main.state().refreshRegisterChoosers(); };
    return env;
}

// The excluded registers are read once, here, while UserReadOnly is asked at each call of the
// returned function; a later change to the stored list needs a new function.
std::function<bool(qint32)> editableRegisters(const core::RightsContext &rights, const QString &registerTable)
{
    QString excluded;
    if (rights.database) {
        try {
            excluded = rights.database
                           ->scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE indpar = ?"),
                                    {QString(QStringLiteral("WYK") + rights.Indoso + registerTable)})
                           .toString();
        } catch (const std::exception &) {
            excluded.clear();
        }
    }
    // The entries are compared as text: from "3,17" come "3" and "17", so register 17 is refused
    // and 7 goes on to UserReadOnly.
    const QStringList ids = excluded.split(u',', Qt::SkipEmptyParts);
    return [rights, registerTable, ids](qint32 id) {
        return !ids.contains(QString::number(id)) && !core::UserReadOnly(rights, registerTable, id);
    };
}

std::function<bool(const QDate &)> periodCheck(db::Database &database, ui::DialogService &dialogs)
{
    return [&database, &dialogs](const QDate &date) {
        // OkresCheck takes variables for year and month; they are dropped here and its answer
        // alone is passed on.
        qint16 year = 0;
        quint8 month = 0;
        return core::OkresCheck(database, dialogs, date, year, month);
    };
}

}  // namespace kv::lists
