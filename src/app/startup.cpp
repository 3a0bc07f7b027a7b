/*
 * Starts the program and joins its modules. Main sets up the session and its dialog services,
 * shows the splash, checks for a running copy, builds Program with the main window, opens the
 * start database and enters the event loop. The helpers in between fill environment structures,
 * largely with lambdas that read the session or the window when called, and register factories
 * that make windows by name. What those lambdas refer to lives in Program's Parts or in Main's
 * session, so both must outlast the windows. The modules are wired before OpenStartDatabase runs.
 */
#include "app/startup.h"

#include "app/first_screen_mark.h"
#include "app/frmsplash.h"
#include "app/instance_check.h"
#include "admin/admin_windows.h"
#include "contractors/contractor_windows.h"
#include "core/base_db.h"
#include "core/base_list.h"
#include "core/current_user.h"
#include "core/dlgerror.h"
#include "core/error_report.h"
#include "core/frminput.h"
#include "core/login.h"
#include "core/maintenance.h"
#include "core/login_dialogs.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/progress_window.h"
#include "core/rights.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "dictionaries/dictionary_windows.h"
#include "lists/dlgfiltrustaw.h"
#include "lists/dlgznajdz.h"
#include "lists/list_environment.h"
#include "lists/dictionary_open.h"
#include "platform/settings/registry.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/alt_letters.h"
#include "platform/ui/qt_translations.h"
#include "scheduler/calendar/dlgterkolor.h"
#include "scheduler/calendar/kartetr.h"
#include "scheduler/calendar/note_commands.h"
#include "scheduler/notes/dlgprzypo.h"
#include "scheduler/notes/karkvter.h"
#include "scheduler/notes/scheduler.h"
#include "registers/correspondence/windows.h"
#include "registers/purchase/register_windows.h"
#include "registers/other/windows.h"
#include "registers/purchase/windows.h"
#include "reports/print_run.h"
#include "reports/rapprint.h"
#include "reports/report_dialogs.h"
#include "schema/schema.h"
#include "shell/dlgparpakiet.h"
#include "shell/logo_read.h"
#include "shell/register_guards.h"
#include "shell/mdi_menu.h"
#include "shell/mdi_menu_commands.h"
#include "shell/status_text.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPrinterInfo>
#include <QStringList>

namespace kv::app {

// Sets the colours of read-only fields for the whole program. The background setting is also kept
// in the session, where the window environments below read it later, so this has to run before
// windows are made; the text colour goes only into the shared look.
void ColorsRead(QApplication &app, core::Session &session)
{
    // The settings store raises nothing; a value that is no colour leaves its colour as it was.
    core::ProgramSettings &s = session.program.settings;
    s.PoleOdczytTlo = core::RegValueRead(session.settings(), core::ProgKey(), QStringLiteral("Kolor tla"),
                                         QStringLiteral("-2147483624"));
    const QPalette palette = app.palette();
    const QColor background = colourFromSetting(s.PoleOdczytTlo, palette);
    // The grey of disabled text as the first start found it, made dark enough to read on the
    // background (the usual desktop palettes pair a very light grey with a light background, and
    // the background may be changed later in the program's parameters).
    const QString text = core::RegValueRead(session.settings(), core::ProgKey(), QStringLiteral("Pole odczyt tekst"),
                                            colourSetting(palette.color(QPalette::Disabled, QPalette::Text)));
    QColor foreground = colourFromSetting(text, palette);
    // Without a valid background there is nothing to measure the contrast against, so the text
    // colour stays as read.
    if (background.isValid())
        foreground = ui::readableOn(foreground, background);
    ui::setReadOnlyFieldsLook(background, foreground);
}

namespace {

// What the scheduler's windows work with in this process.
scheduler::SchedulerEnvironment schedulerEnvironment(core::Session &session, shell::mdiMenu &window)
{
    scheduler::SchedulerEnvironment s;
    // The address is taken before OpenStartDatabase runs, so the same Database object has to serve
    // the databases opened later.
    s.database = &session.database();
    s.state = &window.state();
    s.windows = &window.windows();
    s.dialogs = &session.dialogService();
    s.user = &session.user;
    // Worked out anew at each call rather than stored, so a change of user or rights can reach
    // windows already open.
    s.readOnly = [&session] { return core::UserReadOnly(core::rightsNow(session), QString(), 0); };
    s.lockedBackground = [&session] { return session.program.settings.PoleOdczytTlo; };
    s.reportError = [](const QString &procedure) { core::ErrorShow(procedure); };
    s.clock = &session.clock;
    s.createWindow = [&window](const QString &name, QWidget *owner) { return window.windows().create(name, owner); };
    s.command = [&window](const QString &command) { window.runCommand(command); };
    s.menu = [&window](const QString &name) { return window.menu(name); };
    s.showMenu = [](QMenu *menu, const QPoint &where) { menu->exec(where); };
    s.checkRegister = [&window, &session] { return shell::SprawdzTerRejestr(window.state(), session.dialogService()); };
    s.refreshRights = [&window] { window.refreshRights(); };
    return s;
}

// The scheduler's settings are reloaded with every database and tell the main window whether
// minimising goes to the notification area; its windows are made by name.
void wireScheduler(shell::mdiMenu &window, scheduler::Scheduler &scheduler, core::Session &session,
                   scheduler::TerSchowek &clipboard)
{
    window.state().setTerminarzKeyOpen([&scheduler] { scheduler.KeyOpen(); });
    window.setMinimiseToTray([&scheduler] { return scheduler.minimisesToTray(); });
    // Each lambda takes its own copy of the name, as the loop variable is gone when the window is
    // made; the three names lead to the same createWindow, which is told by the name what to make.
    for (const QString &name : {QStringLiteral("dlgParRejTer"), QStringLiteral("dokKVTER"), QStringLiteral("kreRejter")})
        window.windows().registerWindow(name, [&scheduler, name](QWidget *owner) { return scheduler.createWindow(name, owner); });
    window.windows().registerWindow(QStringLiteral("karKVTER"), [&window, &scheduler](QWidget *owner) -> QWidget * {
        lists::ListEnvironment list = lists::mainWindowEnvironment(window, *scheduler.environment().database);
        // The sums count only for an active list: a window left with its sums shown, (false,
        // true), gives KarMenuEnable(session, false, false).
        list.activation = [&session = window.session()](bool active, bool sumsShown) {
            core::KarMenuEnable(session, active, active && sumsShown);
        };
        return new scheduler::karKVTER(scheduler.environment(), std::move(list), owner);
    });
    // The calendar and its settings dialog; the note clipboard outlives the calendar window.
    auto calendar = [&scheduler, &session, &clipboard] {
        // Both factories below keep a copy of this lambda after wireScheduler has returned. Its
        // captures refer to the objects passed in, not to locals of this function. Each call
        // builds a fresh environment, yet the calendar and its settings dialog work on the same
        // settings and the same clipboard.
        scheduler::CalendarEnvironment e;
        e.s = scheduler.environment();
        e.settings = &scheduler.settings();
        e.saveSettings = [&scheduler] { return scheduler.KeySave(); };
        e.clipboard = &clipboard;
        e.rejestr = &session.settings();
        e.programKey = core::ProgKey();
        e.readOption = [](const QString &name, const QString &fallback) { return core::RegParProgRead(name, fallback); };
        e.saveOption = [](const QString &name, const QString &value) { core::RegParProgSave(name, value); };
        e.doubleClickOpens = [&session] { return session.program.settings.Popraw2Click; };
        e.statusText = [](const QString &text) { shell::StatusText(text); };
        e.mayPrint = [&session] { return core::PrintAllowed(session); };
        // Printing comes on with the calendar; leaving it switches every list command off.
        e.activation = [&session](bool active) {
            if (active)
                core::PrintEnable(session, true);
            else
                core::KarMenuEnable(session, false, false);
        };
        return e;
    };
    window.windows().registerWindow(QStringLiteral("karTETER"), [calendar](QWidget *owner) -> QWidget * {
        return new scheduler::karTETER(calendar(), owner);
    });
    window.windows().registerWindow(QStringLiteral("dlgTerKolor"), [calendar](QWidget *owner) -> QWidget * {
        return new scheduler::dlgTerKolor(calendar(), owner);
    });
}

// The contractor and representative windows: the dictionaries' grid font, the session's
// database, dialogs, user and settings.
contractors::ContractorEnvironment contractorEnvironment(core::Session &session, shell::mdiMenu &window,
                                                         shell::WorkingState &state)
{
    contractors::ContractorEnvironment e;
    // The base environment comes first: the font size and activation set next replace its own, and
    // assigning it later would undo them.
    e.list = lists::mainWindowEnvironment(window, session.database());
    e.list.fontSize = [&session] { return session.program.settings.RozmiarCzcionkiSlownika.toInt(); };
    e.list.activation = [&session](bool active, bool) { core::RecordListMenuEnable(session, active); };
    e.dialogs = &session.dialogService();
    e.windows = &window.windows();
    e.readOnly = [&session] { return core::UserReadOnly(core::rightsNow(session), QString(), 0); };
    e.userSymbol = [&session] { return session.user.Indoso; };
    e.clock = &session.clock;
    e.readOnlyBackground = [&session] { return session.program.settings.PoleOdczytTlo; };
    e.window = [&window](const QString &name, QWidget *owner) { return window.windows().create(name, owner); };
    e.openDictionary = [&session, &window](const QString &name, QWidget *owner) {
        lists::SlownikOpen(name, owner, QString(), session.user.Poziom, window.windows(),
                           window.windows().factory(name));
    };
    e.dictionaryChanged = [&state, &window](const QString &table) { lists::ComboRefreshBySlownik(table, window.windows(), state); };
    e.mailRoute = [&session] { return session.program.settings.BezMAPI; };
    e.desktop = &session.mailDesktop();
    e.mainGeometry = [&window] { return window.frameGeometry(); };
    e.readValue = [](const QString &name, const QString &fallback) { return core::RegProgValueRead(name, fallback); };
    e.saveValue = [](const QString &name, const QString &value) { core::RegProgValueSave(name, value); };
    return e;
}

// The search dialog and the saved-filter list serve every list and picker of the program.
lists::FindEnvironment findEnvironment(core::Session &session, shell::WindowRegistry &windows)
{
    lists::FindEnvironment e;
    e.windows = &windows;
    e.database = &session.database();
    e.catalog = &schema::catalog();
    e.dialogs = &session.dialogService();
    e.registry = &session.settings();
    e.filtersKey = core::FiltersKey();
    // Copied as a plain value, not as a call like in the other environments; that is enough
    // because the factories build this environment anew for each dialog.
    e.readOnlyBackground = session.program.settings.PoleOdczytTlo;
    e.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    e.clock = &session.clock;
    e.readOption = [](const QString &name, const QString &fallback) { return core::RegParProgRead(name, fallback); };
    e.saveOption = [](const QString &name, const QString &value) { core::RegParProgSave(name, value); };
    return e;
}

void wireFindDialogs(core::Session &session, shell::WindowRegistry &windows)
{
    windows.registerWindow(QStringLiteral("dlgZnajdz"), [&session, &windows](QWidget *owner) -> QWidget * {
        return new lists::dlgZnajdz(findEnvironment(session, windows), owner);
    });
    windows.registerWindow(QStringLiteral("dlgFiltrUstaw"), [&session, &windows](QWidget *owner) -> QWidget * {
        return new lists::dlgFiltrUstaw(findEnvironment(session, windows), owner);
    });
}

// The windows of the administration commands, made by name when their command runs.
void registerAdministrationWindows(shell::mdiMenu &window)
{
    window.windows().registerWindow(QStringLiteral("dlgParPakiet"), [&window](QWidget *owner) -> QWidget * {
        shell::SuiteParamsApply apply;
        apply.helpFileSet = [&window] { window.HelpFileSet(); };
        apply.timerSet = [&window](int minutes) { window.TimerSet(minutes); };
        apply.mdiSizeSet = [&window](const QString &size) { window.MdiSizeSet(size); };
        apply.gridRefreshAll = [&window] { window.GridRefreshAll(); };
        core::Session &session = window.session();
        // The dialog can be made with no database connected; it then gets a null pointer and has
        // to do without one.
        db::Database *database = session.base.connected ? &session.database() : nullptr;
        return new shell::dlgParPakiet(database, session.program.settings, std::move(apply), session.dialogService(), owner);
    });
    // Compacting and the copy at start, for each registered database that passed its check;
    // no database is open then.
    window.session().maintenance = [&window](const QString &path, const QString &password) {
        // Compacting runs before the copy, so the copy is taken of the database as compacting left
        // it; one host serves both steps.
        core::MaintenanceHost host = window.maintenanceHost();
        core::BaseDefrag(path, password, false, host);
        core::BaseCopy(path, password, false, host);
    };
}

// Every printout goes through the print dialog; its printer starts as the system's default.
void wireReports(core::Session &session, shell::mdiMenu &window, shell::WindowRegistry &windows, reports::ReportState &report,
                 reports::PrintRun &run)
{
    report.systemDefault = [] { return QPrinterInfo::defaultPrinterName(); };
    // Another company's database brings its own report style.
    window.state().setReportStyleReset([&report] { report.style.Standard.clear(); });
    reports::PrintEnvironment env;
    env.database = &session.database();
    env.registry = &session.settings();
    env.dialogs = &session.dialogService();
    env.state = &window.state();
    env.windows = &windows;
    env.report = &report;
    env.run = &run;
    env.clock = &session.clock;
    env.userSymbol = [&session] { return session.user.Indoso; };
    env.printers = [] { return QPrinterInfo::availablePrinterNames(); };
    env.createWindow = [&windows](const QString &name, QWidget *owner) { return windows.create(name, owner); };
    env.printerPage = [](const QString &printer) { return reports::systemPrinterPage(printer); };
    env.errorShow = [](const QString &procedure) { core::ErrorShow(procedure); };
    env.workingFolder = [&session] { return core::workingFolder(session.program.settings, core::stateFolder()); };
    env.reportFolder = [&session] { return session.program.settings.FolderRaport; };
    env.documentsFolder = [&session] { return session.program.settings.FolderDokumenty; };
    env.mailRoute = [&session] { return session.program.settings.BezMAPI; };
    env.desktop = &session.mailDesktop();
    env.logoPath = [&session] {
        // LogoRead hands its result back through path; where it sets none, the caller gets an
        // empty string.
        QString path;
        shell::LogoRead(session.database(), session.program.settings.FolderRoboczy, path, session.dialogs);
        return path;
    };
    // The windows are registered first, since the next line moves env away and it can no longer be
    // read after that.
    reports::registerReportWindows(env);
    reports::installReportPrintService(windows, std::move(env));
}

}  // namespace

// Opens the registered database currently selected in the main window and returns whether it is
// connected. Three conditions must hold in turn: the databases key can be enumerated, the list is
// read, and BaseConnect succeeds. The first to fail ends the attempt, and the menus are then
// switched to the state without a database. An exception is not caught here but goes on to the
// caller.
bool OpenStartDatabase(shell::mdiMenu &window)
{
    core::Session &session = window.session();
    ui::BusyCursor busy;
    bool connected = false;
    QStringList names;
    if (core::RegKeyEnum(core::DatabasesKey(), names))
        connected = core::BaseListRead(session);
    core::PrintEnable(session, false);

    if (connected) {
        const int index = window.currentIndex();
        const QList<core::BaseListEntry> &list = session.base.list;
        // The index may point nowhere: with two entries, 1 gives the second, while -1 or 2 gives a
        // default entry. It is a copy, so it holds whatever BaseConnect does to session.base.
        const core::BaseListEntry entry =
            index >= 0 && index < list.size() ? list.at(index) : core::BaseListEntry{};
        connected = core::BaseConnect(session.base, window.currentCode(), entry.Password, entry.ReadOnly, false);
        if (connected) {
            window.state().PoOtwarciuBazy();
            // The user comes from the entry's symbol and is set before StartOkno, so whatever that
            // call does already finds him in the session.
            core::BaseSetUser(session, session.database(), entry.UserSymbol);
            window.StartOkno();
            window.TimerSet(shell::autoRefreshMinutes(session.program.settings.AutoRefresh));
        }
    }
    if (!connected)
        core::MenuBaseEnable(session, false);
    return connected;
}

// Holds what lives as long as the main window, in an order that matters: members are built as
// declared and destroyed in reverse. The window takes references to state and windows, the
// scheduler is built from the window, and the reminder from the scheduler. The constructor's body
// runs after them all, so the registrations there can refer to the clipboard, the report state and
// the print pipeline, which are declared after the window.
struct Program::Parts {
    explicit Parts(core::Session &session)
        : window(session, state, windows),
          scheduler(schedulerEnvironment(session, window), session.settings(), core::ProgKey()),
          // The reminders ride on the main window's minute; "« Program" brings the window back.
          reminder(scheduler.environment(), scheduler.settings(), [this] { window.mnuTrayRestore_Click(); }, &window)
    {
        window.registerServices();
        wireScheduler(window, scheduler, session, clipboard);
        wireFindDialogs(session, windows);
        window.setReminderHook(&reminder);
        registerAdministrationWindows(window);
        wireReports(session, window, windows, reportState, printRun);
        dictionaries::registerDictionaryWindows({
            .database = session.database(),
            .dialogs = session.dialogService(),
            .windows = windows,
            .state = state,
            .rights = [&session] { return core::rightsNow(session); },
            .readOnlyBackground = [&session] { return session.program.settings.PoleOdczytTlo; },
        });
        registers::registerCorrespondenceWindows(window, windows);
        registers::registerPurchaseWindows(window, windows, session);
        registers::registerPurchaseRegisterWindows(window, windows, session);
        registers::registerOtherDocumentWindows(window, windows);
        contractors::registerContractorWindows(contractorEnvironment(session, window, state));
        admin::registerAdminWindows(session, window, windows, state);
        // Comes last, when the windows of each module above are registered, so that it finds the
        // complete set.
        window.commandsRegistered();
    }
    // The reminder, declared after the window, is destroyed before it; clearing the hook first
    // keeps the window from calling a reminder that is gone.
    ~Parts() { window.setReminderHook(nullptr); }

    shell::WorkingState state;
    shell::WindowRegistry windows;  // the windows loaded by name
    shell::mdiMenu window;
    scheduler::Scheduler scheduler;
    scheduler::TerSchowek clipboard;  // the note clipboard outlives the calendar window
    scheduler::ReminderWatch reminder;
    reports::ReportState reportState;
    reports::PrintPipeline printRun;
};

Program::Program(core::Session &session) : m(std::make_unique<Parts>(session)) {}

// Defined here because unique_ptr can delete Parts only where the type is complete, which it is
// from its definition above onwards.
Program::~Program() = default;

shell::mdiMenu &Program::window() { return m->window; }

// Runs the start from first to last and returns the exit code: 0 when this start gives way to a
// running copy, otherwise what the event loop ends with. The objects made here are locals that
// stay alive while exec runs and are destroyed in reverse order, the program and its windows
// before the dialogs and the session they use. An exception is not handled here but goes to the
// caller.
int Main(QApplication &app)
{
    FirstScreenMark::installWhenAsked(app);
    ui::installPolishQtTexts(app);
    ui::guardAltLetters(app);
    // One icon for every window, the about box and the notification area.
    if (QFileInfo(core::programIconPath()).isFile())
        QApplication::setWindowIcon(QIcon(core::programIconPath()));

    // What the program shares, for as long as it runs.
    core::Session session;
    core::SessionScope useSession(session);
    ui::QtDialogService qtDialogs;
    core::InputBoxDialogs boxes(qtDialogs);
    // The session holds bare addresses of these locals, so each must be set before the code that
    // needs it runs and must last until the windows are gone.
    session.dialogs = &boxes;
    core::DialogLoginPrompter loginDialogs(session);
    session.prompter = &loginDialogs;
    core::DialogErrorPresenter errorDialog(session);
    session.errors = &errorDialog;
    core::ProgressWindow progressWindow(session);
    session.progress = &progressWindow;

    // Pushed once and popped on both ways out, before the early return and before the event loop;
    // without the pop the wait cursor would stay for the whole run.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    frmSplash splash;
    splash.showNow();

    // Told once the window is up: a settings file read from its backup, or one of a newer
    // program that is only read. Taken before the first write, which repairs a damaged file.
    const QString settingsProblem = session.settings().problem();
    // The key is created before it is opened, so a first start finds one to open. Both calls come
    // before ColorsRead, which reads settings.
    core::RegPakietKeyCreate();
    core::RegPakietKeyOpen();
    ColorsRead(app, session);

    InstanceGuard guard(InstanceGuard::defaultName(core::programTitle()));
    // Checked before Program is built, so a start that gives way makes no main window and opens no
    // database. The guard lives until Main returns, so it can answer later starts for the whole
    // run.
    if (InstanceCheck(guard, session.dialogService())) {
        splash.close();
        QApplication::restoreOverrideCursor();
        return 0;
    }

    Program program(session);
    shell::mdiMenu &window = program.window();
    // The window is the connection's context, so Qt drops the connection when the window is
    // destroyed, which happens before the guard goes.
    QObject::connect(&guard, &InstanceGuard::raiseRequested, &window, [&window] {
        window.showMaximized();
        window.raise();
        window.activateWindow();
    });
    window.Load();
    window.show();
    splash.close();
    QApplication::processEvents();
    if (!settingsProblem.isEmpty())
        session.dialogService().message(settingsProblem, core::programTitle(), ui::Buttons::Ok, ui::Icon::Warning);

    // The result is not needed: without a database the program still enters its event loop, and
    // the function has then already switched the menus.
    OpenStartDatabase(window);
    QApplication::restoreOverrideCursor();
    return QApplication::exec();
}

}  // namespace kv::app
