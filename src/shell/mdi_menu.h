#pragma once

#include "core/base_db.h"
#include "core/commands.h"
#include "core/main_link.h"
#include "core/maintenance.h"
#include "shell/layout_memory.h"
#include "shell/list_popup.h"
#include "shell/mdi_menu_commands.h"
#include "shell/mdi_menu_rules.h"
#include "shell/reminder_hook.h"
#include "shell/status_text.h"
#include "shell/window_registry.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace kv::core {
class Session;
}

namespace kv::shell {

class ComboChooser;
class WorkingState;

// The main window: menus, toolbar, the cool bar with the database, register and month
// choosers, the status bar, the child list windows, the tray icon and the minute timer.
// It is the command set of the program's switches, the status bar of the status helpers, the
// link of the login and the host of the window registry while it stands.
class mdiMenu final : public QMainWindow,
                      public core::CommandSet,
                      public MainStatus,
                      public core::MainWindowLink,
                      public core::DatabaseChooser,
                      public core::ReplicaCommands,
                      public WindowHost,
                      public ListPopupHost {
    Q_OBJECT
public:
    // The session is the program's shared state the window works in; the working state holds
    // the active registers and month; the registry holds the open windows by name.
    mdiMenu(core::Session &session, WorkingState &state, WindowRegistry &windows, QWidget *parent = nullptr);
    ~mdiMenu() override;

    // Lays the window out as it is first shown: its size by "Rozmiar MDI" and the remembered
    // band widths.
    void Load();
    // Registers the window with core and the shell (commands, status, link, chooser, host).
    void registerServices();
    // Enables again the commands whose windows were registered after the menus were built.
    void commandsRegistered();

    // ---- core::CommandSet: menu entries, whole menus and combos by control name ----
    void setEnabled(const QString &name, bool enabled) override;
    bool isEnabled(const QString &name) const override;
    void setChecked(const QString &name, bool checked) override;
    bool isChecked(const QString &name) const override;
    void setAllToolButtonsEnabled(bool enabled) override;
    void setToolButtonsEnabled(const QString &toolTip, bool enabled) override;
    bool toolButtonEnabled(const QString &toolTip) const override;
    void setToolButtonsPressed(const QString &toolTip, bool pressed) override;
    bool toolButtonPressed(const QString &toolTip) const override;

    // ---- MainStatus ----
    void setMessage(const QString &text) override;
    void setFilterIndicator(bool enabled) override;
    void refreshSumsCommand() override;

    // ---- core::MainWindowLink ----
    void setStatusMessage(const QString &text) override { setMessage(text); }
    void setUserPanel(const QString &text) override;
    bool closeAllWindows() override;
    void userApplied() override;
    QWidget *dialogParent() override { return this; }

    // ---- core::DatabaseChooser over cmbBaza ----
    bool exists(const QString &code) const override;
    void addEntry(const QString &code, const QString &text) override;
    void selectCode(const QString &code) override;
    void selectText(const QString &text) override;
    int currentIndex() const override;
    QString currentText() const override;
    QString currentCode() const override;

    // ---- core::ReplicaCommands ----
    QString databaseComboText() const override { return currentText(); }
    void setReplicaCommandsEnabled(bool enabled) override;

    // ---- WindowHost ----
    void showChild(QWidget *window) override;
    void activateChild(QWidget *window) override;
    QWidget *activeWindow() const override;

    // ---- commands ----
    // Runs the command of a menu entry by its control name, as its menu entry does.
    void runCommand(const QString &name);
    // Runs the command of the toolbar button with that tool tip; nothing when none matches.
    void runToolButton(const QString &toolTip);
    // A list's or the calendar's refresh (F5): the user's rights level read again (one small
    // query) and the main window's commands set by it, and the register choosers filled with the
    // registers as the database holds them now. Another user may have changed either since the
    // login; nothing else of the login is done again.
    void refreshRights();
    // The commands other windows call.
    void mnuNarzKreKoresp_Click() { runCommand(QStringLiteral("mnuNarzKreKoresp")); }
    void mnuNarzKreDokzak_Click() { runCommand(QStringLiteral("mnuNarzKreDokzak")); }
    void mnuNarzKreUpowaz_Click() { runCommand(QStringLiteral("mnuNarzKreUpowaz")); }
    void mnuNarzKreTermin_Click() { runCommand(QStringLiteral("mnuNarzKreTermin")); }
    void mnuSloDokZak_Click() { runCommand(QStringLiteral("mnuSloDokZak")); }
    void mnuSloFormyPlat_Click() { runCommand(QStringLiteral("mnuSloFormyPlat")); }
    void mnuSloKomorki_Click() { runCommand(QStringLiteral("mnuSloKomorki")); }
    void mnuSloStawkiVAT_Click() { runCommand(QStringLiteral("mnuSloStawkiVAT")); }
    void mnuSloSzaUpo_Click() { runCommand(QStringLiteral("mnuSloSzaUpo")); }
    void mnuSloStatter_Click() { runCommand(QStringLiteral("mnuSloStatter")); }
    // Brings the window back from the notification area, maximised, with the calendar in front.
    void mnuTrayRestore_Click();
    // A note dragged from the calendar's grids passes over the toolbar: it shows the no-drop
    // picture. `source` is the widget the drag started from.
    void toolMenu_DragOver(QObject *source);
    // Sets the check of "&Sumuj" and the toolbar button "Sumuj" from the active list's sums row.
    void GridSumButtonSet();

    // ---- life cycle ----
    // Opens the window named by "Okno start".
    void StartOkno();
    // Minutes above 0 switch the minute timer on with the counter at 0; 0 or less switch it off.
    void TimerSet(int minutes);
    // One minute tick: the automatic refresh of the list windows.
    void AutoRefreshTick();
    // The timer's minute: the automatic refresh, then the reminders.
    void minuteTick();
    // The scheduler's reminders; null for none.
    void setReminderHook(ReminderHook *hook) { m_reminders = hook; }
    // "GridRefresh" to every list window and picker.
    void GridRefreshAll();
    // "640x480", "800x600", "1024x768" set that size; anything else maximises.
    void MdiSizeSet(const QString &size);
    // The maintenance of the database file with this window's questions, status and reopening.
    core::MaintenanceHost maintenanceHost();
    // Opens the chosen database again with its check and login, then the whole switch.
    void reopenChecked();
    // Points the help commands at the help file of "Folder pomoc".
    void HelpFileSet();
    QString helpFile() const { return m_helpFile; }
    // Switches to the database chosen in cmbBaza (see shell::BaseSwitch).
    void BaseSwitch(bool forced);
    // The window's state changed: minimised, maximised or normal.
    void windowStateChanged();
    // Updates the caption from the maximised child window.
    void updateCaption();
    // The cool bar shows the register chooser of the active child window's kind.
    void followActiveChild();

    bool timerActive() const { return m_timer.isActive(); }
    // The moment after a restore in which the input the window manager gives the main window
    // goes on to the window the user was in.
    bool handingInputBack() const { return !m_handBack.isNull(); }
    // Runs as the main window is about to hand the input on after a restore: the moment in which
    // a press of the user's can cross its request to the window manager.
    void setHandBackStep(std::function<void()> step) { m_handBackStep = std::move(step); }
    int refreshCounter() const { return m_refresh.value(); }

    // ---- the list pop-up ----
    void PokazMenuKartoteki(const ListPopupRequest &request, QWidget *window, const QPoint &globalPos) override;
    // How the prepared pop-up is opened; tests look at it instead of waiting on a modal menu.
    void setPopupExec(std::function<void(QMenu *menu, const QPoint &globalPos)> exec) { m_popupExec = std::move(exec); }

    // ---- parts the tests and the other windows reach ----
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QToolBar *toolMenu() const { return m_toolbar; }
    QList<QToolButton *> toolButtons() const;
    QComboBox *combo(const QString &name) const;
    QLabel *statusPanel(int number) const;  // 1 to 7
    QMdiArea *mdiArea() const { return m_mdi; }
    QProgressBar *Probar() const { return m_progress; }
    // The cool bar's bands, as the layout memory keeps them.
    BandBar &coolMenu() const;
    WorkingState &state() const { return m_state; }
    // The session the window was made for.
    core::Session &session() const { return m_session; }
    // The registry of the windows it holds.
    WindowRegistry &windows() const { return m_windows; }
    // Whether minimising hides the window into the notification area (the scheduler's settings
    // say); without it minimising is a plain minimise.
    void setMinimiseToTray(std::function<bool()> ask) { m_minimiseToTray = std::move(ask); }
    // Brings the register combo of a kind ("SWRKO", "SWRZA", "SWRUP", "SWRTE") to the top.
    void showRegisterCombo(const QString &slownik);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class CoolBar;

    void buildMenus();
    void buildToolbar();
    void buildCoolBar();
    // The register choosers' band keeps room for the longest register name of any kind.
    void fitRegisterChoosers();
    void buildStatusBar();
    void applyAvailability(const QString &name);
    void onToolsMenuAboutToShow();

    // Routing.
    void openWindow(const QString &window, CommandTarget target);
    void openList(const QString &name);
    void openCalendar();
    void openDictionary(const QString &name);
    void openRegisterParams();
    void openAccountingMarkers(const QString &program, const QString &title, bool moveOwnCode);
    void startCompanion(const QString &fileName, bool updater);
    // Opens a help file (at an anchor) through the desktop after checking it can be opened.
    bool otherWindowsOpen() const;
    // "&Defragmentuj...", "&Utwórz kopię...", "Zapisz &jako...", "&Napraw...", "&Otwórz kopię...".
    void runMaintenance(const QString &name);
    // The database's copy folder exists; without one the user is asked for a folder, which is
    // kept for the database. False when none was given.
    bool copyFolderReady(const QString &path);
    void showHelp(const QString &path, const QString &anchor, const QString &hint);
    void changeUser();
    // Closes every window but this one; when one refuses, tells the user which, followed by the
    // outcome ("Program nie został zamknięty."). False then.
    bool closeChildren(const QString &outcome);
    void printerSetup();
    void sendToActiveEditor(const QString &member);

    // Printing, the Edit menu and the list, calendar and scheduler pop-ups (mdi_menu_print.cpp).
    void connectListCommands();
    void installRegisterWizardRunner();
    // Carries out a command of these menus; false for any other name.
    bool runListCommand(const QString &name);
    void printActiveChild();
    void printReportMenu(const QString &name);
    void onEditMenuAboutToShow();
    void editClipboard(const QString &name);
    void openSearchOrFilter(const QString &window);
    void toggleSums();
    void saveWindowLayout(bool calendar);
    void settlePurchaseDocument();
    // The main window's active child window: the active list window or the calendar.
    QWidget *activeChild() const;

    // The choosers.
    void onDatabaseChosen();
    void onRegisterChosen(const QString &slownik);
    void onMonthChosen();

    void trayActivated(int reason);
    void minimiseToTray();
    // The window came back from a minimise: the pickers the minimise hid come back where they
    // stood, and the window the user was in gets the input back.
    void bringBackAfterMinimise();
    // A window took the input (`active`) a moment after the main window came back: where the
    // window manager gave it to the main window, the main window hands it on to the window the
    // user was in, as often as the window manager's late answers give it back within that moment
    // and until the user clicks (a title bar too) or types; another window of the program keeps it.
    void handBackInput(QWidget *active);
    void stopHandBack();

    core::Session &m_session;
    WorkingState &m_state;
    WindowRegistry &m_windows;
    std::function<bool()> m_minimiseToTray;
    ReminderHook *m_reminders = nullptr;
    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolbar = nullptr;
    QToolBar *m_coolHolder = nullptr;
    CoolBar *m_cool = nullptr;
    QComboBox *m_cmbBaza = nullptr;
    QComboBox *m_cmbOkres = nullptr;
    QStackedWidget *m_registerStack = nullptr;
    QHash<QString, QComboBox *> m_registerCombos;  // by slownik
    std::unique_ptr<ComboChooser> m_choosers[5];
    QProgressBar *m_progress = nullptr;
    std::function<void(QMenu *, const QPoint &)> m_popupExec;
    QList<QLabel *> m_panels;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, bool> m_requested;  // the enabled state asked for, before availability
    QTimer m_timer;
    std::unique_ptr<QPrinter> m_printer;  // the printer and page chosen under "&Drukarkę..."
    AutoRefreshCounter m_refresh;
    QString m_helpFile;
    // Across a minimise: the window the user worked in, to get the input back once the main
    // window is back, the pickers the minimise hid, with where they stood, and the other windows
    // that were shown, to come back with it.
    QPointer<QWidget> m_activeAtMinimise;
    QPointer<QWidget> m_handBack;
    QTimer m_handBackTime;  // while the window manager's answers to a restore may come
    int m_handBackTicks = 0;
    quint64 m_handBackInputs = 0;  // the user's keys and clicks counted at the restore
    bool m_pressedAtRestore = false;
    std::function<void()> m_handBackStep;
    QList<std::pair<QPointer<QWidget>, QPoint>> m_hiddenByMinimise;
    QList<QPointer<QWidget>> m_shownAtMinimise;
    QList<QPointer<QWidget>> m_broughtBack;  // those shown again with the main window, while it hands the input on
    bool m_minimised = false;
    bool m_registered = false;
    bool m_closing = false;
    // What a refused closing of the windows means for the command that asked for it.
    QString m_closeOutcome = QStringLiteral("Polecenie nie zostało wykonane.");
};

}  // namespace kv::shell
