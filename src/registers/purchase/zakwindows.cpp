/*
 * Supplies the main window with the purchase list and the settlement window by registering a
 * factory for each. A factory fills a services struct when it runs, so pointers and copied
 * settings date from that moment, while the lambdas read the session again at each call. After a
 * settlement the list is found by name in the registry and its row refreshed. The main window,
 * registry and session are captured by reference and must outlive the factories and windows.
 */
#include "registers/purchase/zakwindows.h"

#include "core/errorreport.h"
#include "core/menuswitch.h"
#include "core/programinfo.h"
#include "core/rights.h"
#include "core/session.h"
#include "lists/listenvironment.h"
#include "registers/purchase/dokzazap.h"
#include "registers/purchase/karzadok.h"
#include "shell/kartoteka.h"
#include "shell/mdimenu.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QComboBox>

namespace kv::registers {

namespace {

// Used both to register the list and to find it again, so a new name has to be changed here only.
const QString kList = QStringLiteral("karZADOK");
const QString kRegisterTable = QStringLiteral("swrza");

// A snapshot of the present rights; it is made anew for each check, so that a change of user or
// database counts at once.
core::RightsContext rightsOf(core::Session &session)
{
    core::RightsContext rights;
    rights.database = session.base.connected ? &session.database() : nullptr;
    rights.Indoso = session.user.Indoso;
    rights.Poziom = session.user.Poziom;
    const int index = session.databaseChooser().currentIndex();
    // Guards against index -1, which a combo box gives when nothing is chosen, and against an
    // entry beyond the list.
    if (index >= 0 && index < session.base.list.size())
        rights.databaseReadOnly = session.base.list.at(index).ReadOnly;
    return rights;
}

// The main window's month chooser set to its empty entry, and the change told to every list.
void clearMonth(shell::mdiMenu &main)
{
    if (QComboBox *okres = main.combo(QStringLiteral("cmbOkres"))) {
        for (int i = 0; i < okres->count(); ++i) {
            if (okres->itemData(i).toString().isEmpty()) {
                okres->setCurrentIndex(i);
                break;
            }
        }
    }
    // Told even if no empty entry was found and the chooser did not move.
    main.state().ZmianaOkresu();
}

ZakListServices listServices(shell::mdiMenu &main, core::Session &session)
{
    ZakListServices s;
    s.state = &main.state();
    s.dialogs = &session.dialogService();
    s.title = core::programTitle();
    s.readOnly = [&session](qint32 id) { return core::UserReadOnly(rightsOf(session), kRegisterTable, id); };
    s.activation = [&main, &session](bool active, bool sumsShown) {
        if (active)
            main.showRegisterCombo(QStringLiteral("SWRZA"));
        // Called for both states, so leaving the list switches the commands off again; the second
        // flag needs an active list as well as visible sums.
        core::KarMenuEnable(active, active && sumsShown);
        session.mainCommands().setEnabled(QStringLiteral("mnuKarRozlicz"), active);
    };
    s.clearMonth = [&main] { clearMonth(main); };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(rightsOf(session)); };
    s.periodDefined = lists::periodCheck(session.database(), session.dialogService());
    // The predicate is rebuilt from the current rights for each id asked about.
    s.mayEditRegister = [&session](qint32 id) { return lists::editableRegisters(rightsOf(session), kRegisterTable)(id); };
    return s;
}

ZakSettlementServices settlementServices(shell::WindowRegistry &windows, core::Session &session)
{
    ZakSettlementServices s;
    s.database = &session.database();
    s.dialogs = &session.dialogService();
    s.title = core::programTitle();
    s.readOnly = [&session](qint32 id) { return core::UserReadOnly(rightsOf(session), kRegisterTable, id); };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(rightsOf(session)); };
    s.userSymbol = [&session] { return session.user.Indoso; };
    // The date is taken at each call, so a window left open past midnight gets the new day.
    s.today = [] { return QDate::currentDate(); };
    s.now = [] { return QDateTime::currentDateTime(); };
    s.refreshList = [&windows](const QString &numer, const QDate &data) {
        // A closed list is not found, and the refresh is then simply skipped.
        if (auto *list = windows.findAs<shell::Kartoteka>(kList))
            list->KarRefreshRow(QStringLiteral("popraw"), numer, data);
    };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    return s;
}

}  // namespace

// Only stores the factories; the list and the settlement window are made when they are asked for.
void registerPurchaseWindows(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    shell::registerWindow(kList, [&main, &session](QWidget *) -> QWidget * {
        return new karZADOK(lists::mainWindowEnvironment(main, session.database()), listServices(main, session));
    });
    shell::setSettlementWindowFactory([&main, &windows, &session]() -> std::unique_ptr<shell::SettlementWindow> {
        return std::make_unique<dokZAZAP>(settlementServices(windows, session), &main);
    });
}

}  // namespace kv::registers
