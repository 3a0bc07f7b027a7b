// The main window's life: the choosers, the database switch, the timer, the tray and closing.
#include "shell/mdi_menu.h"

#include "core/error_report.h"
#include "core/program_info.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "core/tray_icon.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "shell/kartoteka.h"
#include "shell/stored_register.h"
#include "shell/user_window.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

#include <exception>

namespace kv::shell {

void mdiMenu::Load()
{
    MdiSizeSet(m_session.program.settings.RozmiarMDI);
    HelpFileSet();
    BarsSetWidth(coolMenu(), windowTitle(), 1);
}

void mdiMenu::StartOkno()
{
    const QString command = startWindowCommand(
        core::RegValueRead(core::ProgKey(), QStringLiteral("Okno start"), QString()));
    if (!command.isEmpty())
        runCommand(command);
}

void mdiMenu::TimerSet(int minutes)
{
    if (minutes <= 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(60000);
    m_refresh.reset();
}

void mdiMenu::AutoRefreshTick()
{
    const int minutes = autoRefreshMinutes(m_session.program.settings.AutoRefresh);
    WindowRegistry &windows = m_windows;
    const QWidget *active = activeWindow();
    const bool listActive = active && windows.nameOf(active).startsWith(u"kar");
    if (!m_refresh.tick(minutes, isMinimized(), listActive))
        return;
    try {
        // The refresh leaves the focus where the user left it: in the control of the active
        // window that had it (the calendar's notes grid), not on the window itself.
        QPointer<QWidget> remembered = activeWindow();
        QPointer<QWidget> focused = remembered ? remembered->focusWidget() : nullptr;
        for (const LoadedWindow &w : windows.windows()) {
            if (w.window.isNull() || !w.name.startsWith(u"kar"))
                continue;
            if (auto *calendar = dynamic_cast<CalendarView *>(w.window.data())) {
                ui::BusyCursor busy;
                w.window->setUpdatesEnabled(false);
                calendar->KarRefreshCalendar(false, false);
                if (w.window)
                    w.window->setUpdatesEnabled(true);
            } else if (auto *list = dynamic_cast<Kartoteka *>(w.window.data())) {
                list->KarRefresh(true);
            }
        }
        QApplication::processEvents();
        if (focused && focused->isVisibleTo(remembered) && focused->isEnabled())
            focused->setFocus();
        else if (remembered)
            remembered->setFocus();
        m_refresh.done();
    } catch (const std::exception &) {
        // A failing refresh stops the automatic refresh without a message.
        m_timer.stop();
        core::ErrorSkipped(QStringLiteral("AutoRefresh"));
    }
}

void mdiMenu::minuteTick()
{
    AutoRefreshTick();
    if (m_reminders)
        m_reminders->SprawdzPrzypomnienia();
}

void mdiMenu::GridRefreshAll()
{
    for (const LoadedWindow &w : m_windows.windows()) {
        if (w.window.isNull() || !(w.name.startsWith(u"kar") || w.name.startsWith(u"daj")))
            continue;
        try {
            if (auto *list = dynamic_cast<Kartoteka *>(w.window.data()))
                list->GridRefresh();
        } catch (const std::exception &) {
            // A window that fails is skipped.
            core::ErrorSkipped(QStringLiteral("GridRefreshAll:") + w.name);
        }
    }
    QApplication::processEvents();
}

void mdiMenu::MdiSizeSet(const QString &size)
{
    if (const std::optional<QSize> normal = mdiSizeFor(size)) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        resize(*normal);
    } else {
        // The frame the window comes back to is the screen's free area too: it is also what a
        // desktop without a window manager shows, where nothing maximises the window, and the
        // windows placed over it then stand in the middle of the screen, not in its corner.
        // A window maximised already keeps its frame: a window manager keeps a maximised
        // window's size and passes over a new one without a word, and the window would lay
        // itself out in a size it does not have, its status bar below the screen's edge.
        const QScreen *screen = QWidget::screen();
        if (screen && !isMaximized())
            setGeometry(screen->availableGeometry());
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    }
}

void mdiMenu::BaseSwitch(bool forced)
{
    shell::BaseSwitch(m_session, *this, forced, m_state, m_windows);
}

void mdiMenu::onDatabaseChosen() { BaseSwitch(false); }

void mdiMenu::onRegisterChosen(const QString &slownik)
{
    RegisterKind kind = RegisterKind::Correspondence;
    if (slownik == u"SWRZA")
        kind = RegisterKind::Purchase;
    else if (slownik == u"SWRUP")
        kind = RegisterKind::OtherDocuments;
    else if (slownik == u"SWRTE")
        kind = RegisterKind::Scheduler;
    else if (slownik != u"SWRKO")
        return;
    // The name the user chose, as the chooser showed it before it is filled again.
    const QComboBox *combo = m_registerCombos.value(slownik);
    const QString name = combo != nullptr ? combo->currentText() : QString();
    if (!m_state.registerChosen(kind))
        m_session.dialogService().message(registerDeletedMessage(name, {}), core::programTitle(), ui::Buttons::Ok,
                                          ui::Icon::Information);
}

void mdiMenu::onMonthChosen() { m_state.periodChanged(); }

// ---- window state, tray and timer ----

void mdiMenu::windowStateChanged()
{
    if (isMinimized()) {
        if (!m_minimised) {
            m_minimised = true;
            m_activeAtMinimise = windowUserWorksIn(this);
            m_shownAtMinimise.clear();
            for (QWidget *shown : QApplication::topLevelWidgets()) {
                if (shown != this && shown->isVisible() && shown->windowType() != Qt::Popup && shown->windowType() != Qt::ToolTip)
                    m_shownAtMinimise.append(shown);
            }
        }
        {
            ui::BusyCursor busy;
            for (const QPointer<QWidget> &hidden : FormVisibleByName(m_windows, QStringLiteral("daj"), false))
                m_hiddenByMinimise.append({hidden, hidden->pos()});
        }
        if (m_minimiseToTray && m_minimiseToTray())
            minimiseToTray();
        TimerSet(1);
        return;
    }
    if (m_minimised)
        bringBackAfterMinimise();
    if (isMaximized())
        setMessage(QStringLiteral(" "));
}

void mdiMenu::bringBackAfterMinimise()
{
    m_minimised = false;
    for (const auto &[window, stood] : std::exchange(m_hiddenByMinimise, {})) {
        if (window.isNull() || window->isVisible())
            continue;
        // Minimised with the main window while it was shown: mapped minimised, it would take its
        // owners down with it again.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->move(stood);
        window->show();
    }
    // The window manager brings back the windows it minimised with the main window, but for one
    // whose owner was hidden meanwhile (an editor opened from a picker): out of sight, with no
    // place in the task bar, it would stay minimised.
    m_broughtBack = std::exchange(m_shownAtMinimise, {});
    for (const QPointer<QWidget> &window : std::as_const(m_broughtBack)) {
        if (!window.isNull() && window->isVisible() && window->isMinimized()) {
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->show();
        }
    }
    // The window manager gives the input to the main window it brings back, before or after
    // this, and at times to the window the user was in first and to the main window after: for a
    // moment, or until the user clicks or types (on a title bar too), the main window hands it on
    // whenever it gets it.
    m_handBack = std::exchange(m_activeAtMinimise, nullptr);
    if (m_handBack.isNull() || m_handBack == this) {
        stopHandBack();
        return;
    }
    m_handBackInputs = userInputs();
    // A button held already (a task bar that brings the window back on the press) is not the
    // user's answer to the restore.
    m_pressedAtRestore = userPressing();
    m_handBackTicks = 0;
    m_handBackTime.start();
    QTimer::singleShot(0, this, [this] {
        if (QWidget *active = QApplication::activeWindow(); active != nullptr && active != m_handBack)
            handBackInput(active);
    });
}

void mdiMenu::handBackInput(QWidget *active)
{
    const QPointer<QWidget> window = m_handBack;
    // A window that came back with the main window (a picker shown again) may get it from the
    // window manager too.
    const bool cameBack = active == this || m_broughtBack.contains(active);
    if (window.isNull() || !window->isVisible() || (!cameBack && active != window) || userInputs() != m_handBackInputs) {
        stopHandBack();
        return;
    }
    // A window still minimised is on its way back with the main window: it is looked at again.
    if (active == window || window->isMinimized())
        return;
    QTimer::singleShot(0, window.data(), [this, window] {
        if (m_handBackStep)
            m_handBackStep();
        // A press the program has not taken in yet (on the main window's title bar as it comes
        // back) would reach the window manager before this request and be undone by it: the
        // user's press decides.
        if (!m_handBack.isNull() && !m_pressedAtRestore && userPressing()) {
            stopHandBack();
            return;
        }
        // A second request for the window that has the input already would take it back from
        // a window the user clicks meanwhile.
        if (!window.isNull() && m_handBack == window && QApplication::activeWindow() != window && window->isVisible()
            && !window->isMinimized()) {
            window->raise();
            window->activateWindow();
        }
    });
}

void mdiMenu::stopHandBack()
{
    m_handBack = nullptr;
    m_handBackTime.stop();
    m_broughtBack.clear();
}

void mdiMenu::minimiseToTray()
{
    if (m_reminders)
        m_reminders->minimisedToTray();
    if (!core::TrayIconAdd(this, windowIcon()))
        return;  // no notification area: the window stays minimised on the task bar
    hide();
    if (QSystemTrayIcon *icon = core::trayIcon()) {
        icon->setContextMenu(menu(QStringLiteral("mnuTray")));
        connect(icon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { trayActivated(static_cast<int>(reason)); },
                Qt::UniqueConnection);
    }
    QApplication::processEvents();
}

void mdiMenu::trayActivated(int reason)
{
    // Left click restores; the context menu opens by itself on a right click.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        ui::BusyCursor busy;
        mnuTrayRestore_Click();
    }
}

void mdiMenu::mnuTrayRestore_Click()
{
    showMaximized();
    runCommand(QStringLiteral("mnuKarTerkal"));
    show();
    raise();
    activateWindow();
    core::TrayIconRemove();
    TimerSet(autoRefreshMinutes(m_session.program.settings.AutoRefresh));
    QWidget *reminder = nullptr;
    if (FormFind(m_windows, QStringLiteral("dlgPrzypo"), reminder) && reminder)
        reminder->close();
}

void mdiMenu::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        windowStateChanged();
}

void mdiMenu::resizeEvent(QResizeEvent *event)
{
    // Panel 1 takes the room the other panels leave through the status bar's layout (its
    // stretch); a minimum width kept from an earlier size would cut the texts of the others.
    QMainWindow::resizeEvent(event);
}

bool mdiMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && !m_panels.isEmpty()) {
        if (watched == m_panels.at(1)) {
            runCommand(QStringLiteral("mnuNarzZmienUzyt"));
            return true;
        }
        if (watched == m_panels.at(3)) {
            runCommand(QStringLiteral("mnuKarFiltr"));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void mdiMenu::closeEvent(QCloseEvent *event)
{
    // Child windows and editors close first, each with its own question; one refusal keeps
    // the program running and stores nothing.
    if (!closeChildren(QStringLiteral("Program nie zakończył pracy."))) {
        event->ignore();
        return;
    }
    storeOptionsAtExit(currentText(), m_state);
    updateCaption();
    BarsSaveWidth(coolMenu(), windowTitle());
    m_timer.stop();
    core::TrayIconRemove();
    event->accept();
}

}  // namespace kv::shell
