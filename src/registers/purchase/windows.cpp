/*
 * Joins the purchase list, the document editor and the settlement window to the main window.
 * Registration only stores factories; when one runs, it fills a services struct with pointers,
 * copied settings and lambdas and hands it to the new window. The windows reach each other by name
 * through the registry: the list opens the editor with openPurchaseEditor, and the editor and the
 * settlement window look the list up to refresh a row. The lambdas hold the main window, the
 * registry and the session by reference, so those three must outlive the factories and the windows
 * made from them.
 */
#include "registers/purchase/windows.h"

#include "core/error_report.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/email.h"
#include "lists/list_environment.h"
#include "lists/dictionary_open.h"
#include "lists/view_lock.h"
#include "registers/purchase/dajzadok.h"
#include "registers/purchase/dokzadok.h"
#include "registers/purchase/dokzazap.h"
#include "registers/purchase/document_notice.h"
#include "shell/register_guards.h"
#include "registers/purchase/karzadok.h"
#include "shell/kartoteka.h"
#include "shell/mdi_menu.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QComboBox>

namespace kv::registers {

namespace {

// The same constant registers the list and later finds it for a row refresh, so the two uses
// cannot drift apart; the editor's name below works the same way.
const QString kList = QStringLiteral("karZADOK");
const QString kEditor = QStringLiteral("dokZADOK");
const QString kRegisterTable = QStringLiteral("swrza");

// Built afresh on each call, so a lambda that calls it sees the user, connection and chosen
// database of that moment, not those of the time the window was made. Without a connection the
// database pointer is null.
core::RightsContext rightsOf(core::Session &session)
{
    core::RightsContext rights;
    rights.database = session.base.connected ? &session.database() : nullptr;
    rights.Indoso = session.user.Indoso;
    rights.Poziom = session.user.Poziom;
    const int index = session.databaseChooser().currentIndex();
    // A combo box with nothing chosen gives index -1, and the chooser may hold more entries than
    // the list; in both cases databaseReadOnly keeps its default.
    if (index >= 0 && index < session.base.list.size())
        rights.databaseReadOnly = session.base.list.at(index).ReadOnly;
    return rights;
}

// The main window's month chooser set to its empty entry, and the change told to every list.
void clearMonth(shell::mdiMenu &main)
{
    if (QComboBox *period = main.combo(QStringLiteral("cmbOkres"))) {
        for (int i = 0; i < period->count(); ++i) {
            if (period->itemData(i).toString().isEmpty()) {
                period->setCurrentIndex(i);
                break;
            }
        }
    }
    // Runs even when the chooser is absent or has no empty entry, in which case the selection
    // stays as it was.
    main.state().periodChanged();
}

// The title, the read-only background and the documents folder are copied when the editor is made,
// so a later change reaches only editors made afterwards. What sits in a lambda is read again at
// each call.
ZakEditorServices editorServices(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    ZakEditorServices s;
    s.database = &session.database();
    s.dialogs = &session.dialogService();
    s.desktop = &session.mailDesktop();
    s.title = core::programTitle();
    s.state = &main.state();
    s.readOnly = [&session](qint32 id) { return core::UserReadOnly(core::rightsNow(session), kRegisterTable, id); };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(rightsOf(session)); };
    s.userSymbol = [&session] { return session.user.Indoso; };
    s.clock = &session.clock;
    // Two names are answered from the current program settings, and the fallback is ignored for
    // them; any other name gets the fallback back.
    s.option = [&session](const QString &name, const QString &fallback) {
        const core::ProgramSettings &p = session.program.settings;
        if (name == u"Nie zamykaj")
            return p.NieZamykaj;
        if (name == u"Bez MAPI")
            return p.BezMAPI;
        return fallback;
    };
    // The list is searched for at each call instead of being kept as a pointer, because it may be
    // closed while the editor lives; then there is nothing to refresh.
    s.refreshList = [&windows](const QString &opcja, const QString &number, const QDate &data) {
        if (auto *list = windows.findAs<shell::Kartoteka>(kList))
            list->KarRefreshRow(opcja, number, data);
    };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.makeWindow = [&windows](const QString &name, QWidget *owner) { return windows.create(name, owner); };
    s.scanAvailable = [&windows] { return bool(windows.factory(QStringLiteral("dlgScaner"))); };
    s.openDictionary = [&session, &windows](const QString &name, QWidget *owner) {
        // Only "sloSWWKS" is opened with "ZA"; other dictionaries get an empty string in that
        // place.
        lists::SlownikOpen(name, owner, name == u"sloSWWKS" ? QStringLiteral("ZA") : QString(), session.user.Poziom, windows,
                           windows.factory(name));
    };
    s.attachmentMenu.menu = [&main] { return main.menu(QStringLiteral("mnuZrodlo")); };
    s.notify = [&session](const ZakNoticeFields &fields) {
        sendZakNotice({session.dialogService(), session.mailDesktop()},
                      zakNotice(fields, session.program.settings.BezMAPI, [](const QString &section, const QString &key) {
                          return core::OdczytSzablonEmail(section, key);
                      }));
    };
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    s.documentsFolder = session.program.settings.FolderDokumenty;
    return s;
}

ZakListServices listServices(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    ZakListServices s;
    s.state = &main.state();
    s.dialogs = &session.dialogService();
    s.title = core::programTitle();
    s.readOnly = [&session](qint32 id) { return core::UserReadOnly(core::rightsNow(session), kRegisterTable, id); };
    // Both states pass through here: the register combo is shown on activation only, while the
    // menu calls run on deactivation too and switch their commands off. The sums are enabled only
    // for an active list that shows them.
    s.activation = [&main, &session](bool active, bool sumsShown) {
        if (active)
            main.showRegisterCombo(QStringLiteral("SWRZA"));
        core::KarMenuEnable(main.session(), active, active && sumsShown);
        session.mainCommands().setEnabled(QStringLiteral("mnuKarRozlicz"), active);
    };
    s.clearMonth = [&main] { clearMonth(main); };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(rightsOf(session)); };
    // Called once, while the struct is filled; the check it returns is what the list keeps.
    s.periodDefined = lists::periodCheck(session.database(), session.dialogService());
    s.mayEditRegister = [&session](qint32 id) { return lists::editableRegisters(rightsOf(session), kRegisterTable)(id); };
    s.checkRegister = [&main, &session] { return shell::SprawdzZakRejestr(main.state(), session.dialogService()); };
    s.openVatRates = [&main] { main.mnuSloStawkiVAT_Click(); };
    s.openEditor = [&main, &windows](shell::EditorMode mode, const QString &number, std::optional<qint64> identity) {
        return openPurchaseEditor(windows, &main, mode, number, identity);
    };
    s.settle = [&main, &session](const QString &column, const QString &inddok, const QString &number, const QDate &data,
                                 std::optional<qint64> identity) {
        shell::RozliczDokZak(column, inddok, number, data, main.state(), session.dialogService(), identity);
    };
    return s;
}

ZakSettlementServices settlementServices(shell::WindowRegistry &windows, core::Session &session)
{
    ZakSettlementServices s;
    s.database = &session.database();
    s.dialogs = &session.dialogService();
    s.title = core::programTitle();
    s.readOnly = [&session](qint32 id) { return core::UserReadOnly(core::rightsNow(session), kRegisterTable, id); };
    s.editOwnOnly = [&session] { return core::UserEditOwnOnly(rightsOf(session)); };
    s.userSymbol = [&session] { return session.user.Indoso; };
    s.clock = &session.clock;
    // A settlement changes a stored document, so the refresh goes out as "popraw", whereas the
    // editor passes its own operation.
    s.refreshList = [&windows](const QString &number, const QDate &data) {
        if (auto *list = windows.findAs<shell::Kartoteka>(kList))
            list->KarRefreshRow(QStringLiteral("popraw"), number, data);
    };
    s.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    return s;
}

}  // namespace

bool openPurchaseEditor(shell::WindowRegistry &windows, QWidget *owner, shell::EditorMode mode, const QString &number,
                        std::optional<qint64> identity)
{
    // When the question is refused the result is still true, so true does not prove that the
    // wanted document was opened; false is kept for an editor that could not be opened. The
    // question comes first, before anything is done to the open editor.
    if (auto *open = windows.findAs<shell::DocumentEditor>(kEditor); open && !open->closeWithQuestion())
        return true;
    lists::dropLockedEditor(windows, kEditor);
    QWidget *window = shell::openDocumentEditor(windows, kEditor, owner, kList, mode, number, {identity});
    if (!window)
        return false;
    // showNormal also brings back a minimised or maximised window, which raise and activateWindow
    // alone would not do.
    window->showNormal();
    window->raise();
    window->activateWindow();
    return true;
}

// Must run before any of these windows is asked for by name. The list's factory ignores the owner
// passed to it, the editor's passes it on, and the settlement window is returned in a unique_ptr,
// so its caller owns it.
void registerPurchaseWindows(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    windows.registerWindow(kList, [&main, &windows, &session](QWidget *) -> QWidget * {
        return new karZADOK(lists::mainWindowEnvironment(main, session.database()), listServices(main, windows, session));
    });
    windows.registerWindow(kEditor, [&main, &windows, &session](QWidget *owner) -> QWidget * {
        return new dokZADOK(editorServices(main, windows, session), owner);
    });
    registerDocumentPickers(main, windows, session);
    windows.setSettlementWindowFactory([&main, &windows, &session]() -> std::unique_ptr<shell::SettlementWindow> {
        return std::make_unique<dokZAZAP>(settlementServices(windows, session), &main);
    });
}

}  // namespace kv::registers
