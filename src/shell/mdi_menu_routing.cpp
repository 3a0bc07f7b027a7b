// The main window's commands: which window each menu entry and toolbar button reaches.
#include "shell/mdi_menu.h"

#include "core/base_list.h"
#include "core/email.h"
#include "core/error_report.h"
#include "core/frmabout.h"
#include "core/help.h"
#include "core/login.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/session.h"
#include "core/sys_reg.h"
#include "platform/db/database.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "shell/editors.h"
#include "shell/kartoteka.h"
#include "shell/printer_setup.h"
#include "shell/register_guards.h"
#include "shell/working_state.h"

#include <QPointer>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QUrl>

#include <utility>

namespace kv::shell {

namespace {

// Shows a window of a later part: a dialog modally, any other window non-modal.
void showWindow(QWidget *window, bool modal)
{
    // For a dialog exec() returns only once it is closed, so code after the call sees the finished
    // result. Any other window is made application modal and shown, and the call returns at once.
    if (modal) {
        if (auto *dialog = qobject_cast<QDialog *>(window)) {
            dialog->exec();
            return;
        }
        window->setWindowModality(Qt::ApplicationModal);
    }
    window->show();
    // The window may be an already open one lying behind others, which show() alone would not
    // bring forward.
    window->raise();
    window->activateWindow();
}

}  // namespace

void mdiMenu::runToolButton(const QString &toolTip)
{
    const QString command = toolButtonCommand(toolTip);
    if (!command.isEmpty())
        runCommand(command);
}

// Central dispatch by entry name. The entry's target decides first; entries with the target Own go
// to runListCommand and, if it does not take them, to the chain of names below. A name that
// matches nothing there is silently ignored.
void mdiMenu::runCommand(const QString &name)
{
    const MenuEntry *e = findMenuEntry(name);
    // Unknown names and commands not available at the moment stop here, so the branches below need
    // not repeat the check.
    if (!e || !commandAvailable(m_windows, name))
        return;
    switch (e->target) {
    case CommandTarget::List:
        openList(e->window);
        return;
    case CommandTarget::Calendar:
        openCalendar();
        return;
    case CommandTarget::Dictionary:
        openDictionary(e->window);
        return;
    case CommandTarget::Modal:
    case CommandTarget::Modeless:
        openWindow(e->window, e->target);
        // The user is applied again after the window has been opened. If it is a modal dialog,
        // this happens only after it closes. Without an open database there is nothing to apply
        // the user to.
        if (name == u"mnuBazaUzyt" && m_session.base.connected)
            core::BaseSetUser(m_session, m_session.database(), m_session.user.Indoso);
        return;
    case CommandTarget::Report:
        printReportMenu(name);
        return;
    case CommandTarget::Later:
        return;
    case CommandTarget::Own:
        break;
    }
    // The list commands get the first chance, so a name handled there never reaches the chain
    // below.
    if (runListCommand(name))
        return;

    if (name == u"mnuNarzDefrag" || name == u"mnuNarzArchiw" || name == u"mnuNarzZapisz" || name == u"mnuNarzNapraw" ||
        name == u"mnuNarzOdtworz") {
        runMaintenance(name);
    } else if (name == u"mnuBazaOtworz") {
        if (core::BaseListAdd(m_session))
            BaseSwitch(true);
    } else if (name == u"mnuNarzZudidov") {
        startCompanion(QStringLiteral("zudidov"), false);
    } else if (name == u"mnuNarzWersja") {
        startCompanion(QString(), true);
    } else if (name == u"mnuZakoncz" || name == u"mnuTrayClose") {
        close();
    } else if (name == u"mnuNarzZmienUzyt") {
        changeUser();
    } else if (name == u"mnuBazaUstawDruk") {
        printerSetup();
    } else if (name == u"mnuParRejestr") {
        openRegisterParams();
    } else if (name == u"mnuSloWyrozniki") {
        openAccountingMarkers(QStringLiteral("ZA"), QStringLiteral("Wyróżniki dokumentów zakupu #1"), true);
    } else if (name == u"mnuSloWyrozniki2") {
        openAccountingMarkers(QStringLiteral("Z2"), QStringLiteral("Wyróżniki dokumentów zakupu #2"), false);
    } else if (name == u"mnuOknoKaskada") {
        m_mdi->cascadeSubWindows();
        updateCaption();
    } else if (name == u"mnuOknoPoziomo" || name == u"mnuOknoPionowo") {
        // Horizontal tiling stacks the windows one above another; vertical puts them side by side.
        const bool horizontal = name == u"mnuOknoPoziomo";
        // The windows to tile are collected first because the share of each depends on their final
        // count. Minimised ones keep their place and take no share.
        QList<QMdiSubWindow *> open;
        for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
            if (!sub->isMinimized())
                open.append(sub);
        }
        const QRect area = m_mdi->viewport()->rect();
        for (qsizetype i = 0; i < open.size(); ++i) {
            QMdiSubWindow *sub = open.at(i);
            // A maximised window has to return to its normal state before the geometry set below
            // can place it.
            sub->showNormal();
            const int n = static_cast<int>(open.size());
            const int k = static_cast<int>(i);
            // Multiplying before dividing keeps the integer positions close to even: a height of
            // 1000 with three windows gives tops 0, 333 and 666, each 333 high. With no open
            // window the loop does not run, so n is never 0 here.
            if (horizontal)
                sub->setGeometry(0, area.height() * k / n, area.width(), area.height() / n);
            else
                sub->setGeometry(area.width() * k / n, 0, area.width() / n, area.height());
        }
        updateCaption();
    } else if (name == u"mnuOknoUporzadkuj") {
        // Minimised windows are lined up from the left along the bottom edge, each starting where
        // the previous one ends. Two of width 160 stand at 0 and 160. The row does not wrap when
        // it is wider than the area.
        int x = 0;
        for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
            if (!sub->isMinimized())
                continue;
            sub->move(x, m_mdi->viewport()->height() - sub->height());
            x += sub->width();
        }
    } else if (name == u"mnuPomocSpis" || name == u"mnuPomocIndeks") {
        // The path is looked up on first use and then kept in m_helpFile, so a later change of the
        // help folder shows only after HelpFileSet runs again.
        if (m_helpFile.isEmpty())
            HelpFileSet();
        showHelp(m_helpFile, name == u"mnuPomocIndeks" ? QStringLiteral("indeks") : QString(), core::helpHint());
    } else if (name == u"mnuPomocPodrecznik") {
        const QString folder = core::helpFolder(m_session.program.settings.FolderPomoc, core::programFolder());
        showHelp(QDir(folder).filePath(QStringLiteral("Korvelin.pdf")), QString(), core::manualHint());
    } else if (name == u"mnuPomocPytanie") {
        ui::BusyCursor busy;
        core::QuestionSend({m_session.dialogService(), m_session.mailDesktop()}, m_session.program.settings.BezMAPI,
                           core::programTitle(), core::versionText());
    } else if (name == u"mnuPomocInternet") {
        core::OpenWebPage(m_session.mailDesktop(), m_session.dialogService(), QUrl(core::programWebPageAddress()));
    } else if (name == u"mnuPomocOprog") {
        core::frmAbout about(m_session.mailDesktop(), m_session.dialogService(), this);
        about.exec();
    } else if (name == u"mnuTrayRestore") {
        mnuTrayRestore_Click();
    } else if (name == u"mnuZrodloNowy" || name == u"mnuZrodloUsun" || name == u"mnuZrodloPlik" ||
               name == u"mnuZrodloNazwa") {
        // Cutting off the leading "mnu" gives the member name that sendToActiveEditor compares, so
        // "mnuZrodloNowy" becomes "ZrodloNowy".
        sendToActiveEditor(name.mid(3));
    }
}

// Reuses the registered window of that name or creates and registers one, then shows it. A name
// without a factory, or a factory that gives no window, ends the command quietly.
void mdiMenu::openWindow(const QString &window, CommandTarget target)
{
    const WindowFactory create = m_windows.factory(window);
    if (!create)
        return;
    // The purchase register wizard opens a further window on every use.
    QWidget *open = window == u"kreRejzak" ? nullptr : m_windows.find(window);
    if (!open) {
        // The busy cursor covers only the creation. Its scope ends before showWindow, which may
        // stay in a modal dialog for as long as the user likes.
        ui::BusyCursor busy;
        open = create(this);
        if (!open)
            return;
        m_windows.add(window, open);
    }
    showWindow(open, target == CommandTarget::Modal);
}

void mdiMenu::openList(const QString &name)
{
    const WindowFactory create = m_windows.factory(name);
    if (!create)
        return;
    // The callback holds references to local variables, so it is valid only until openList returns
    // and must not be stored for later use.
    KarOpen(m_windows, name, [this, &create] { return create(this); });
}

// Brings the one calendar window forward or creates it. An existing calendar is only activated; a
// new one is registered, shown and then filled.
void mdiMenu::openCalendar()
{
    const QString name = QStringLiteral("karTETER");
    ui::BusyCursor busy;
    QWidget *window = m_windows.find(name);
    if (window) {
        // Painting is held back while the window is activated and the pending events are handled,
        // then switched on again at the common end below.
        window->setUpdatesEnabled(false);
        activateChild(window);
        QApplication::processEvents();
    } else {
        window = m_windows.create(name, this);
        if (!window)
            return;
        // Registered before it is shown, so that code run by showing it or by processEvents can
        // already find the calendar by name.
        m_windows.add(name, window, QString::fromUtf16(kTagListWindow));
        showChild(window);
        QApplication::processEvents();
        // The window has been shown and its first events handled by now. Painting stops so that
        // the refresh does not draw the grid in steps.
        window->setUpdatesEnabled(false);
        if (auto *calendar = dynamic_cast<CalendarView *>(window))
            calendar->KarRefreshCalendar(false, false);
    }
    // Both paths arrive here with updates off. A return added between them and this line would
    // leave the calendar frozen on screen.
    window->setUpdatesEnabled(true);
    FormCloseDialogs(m_windows, nullptr);
}

void mdiMenu::openDictionary(const QString &name)
{
    // Checked before findOrCreate, so a name without a factory does nothing, even if a window of
    // that name is registered.
    if (!m_windows.factory(name))
        return;
    QWidget *window = m_windows.findOrCreate(name, this);
    if (!window)
        return;
    // showNormal also brings back a minimised dictionary, which raise() would leave minimised.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void mdiMenu::openRegisterParams()
{
    // The dialog follows from the exact window title, so it depends on the list window that is
    // maximised. Any other title gives an empty name and nothing opens.
    const QString dialog = registerParamsDialog(windowTitle());
    if (dialog.isEmpty())
        return;
    // The register guard of the kind offers the register wizard when there is no register.
    WorkingState &s = m_state;
    qint32 id = 0;
    // The scheduler is the default kind, which is why the last branch below sets only the id.
    RegisterKind kind = RegisterKind::Scheduler;
    if (dialog == u"dlgParRejKor")
        kind = RegisterKind::Correspondence, id = s.KorRejestr.Indrko;
    else if (dialog == u"dlgParRejZak")
        kind = RegisterKind::Purchase, id = s.ZakRejestr.Indrza;
    else if (dialog == u"dlgParRejUpo")
        kind = RegisterKind::OtherDocuments, id = s.UpoRejestr.Indrup;
    else
        id = s.TerRejestr.Indrte;
    // The guard runs before the dialog is looked up or created, so no parameters window appears
    // for a register that fails the check.
    if (!CheckRegister(kind, s, m_session.dialogService()) || !m_windows.factory(dialog))
        return;
    ui::BusyCursor busy;
    QWidget *window = m_windows.find(dialog);
    if (!window) {
        window = m_windows.factory(dialog)(this);
        if (!window)
            return;
        m_windows.add(dialog, window);
    }
    // The dialog is reused between calls and may still hold another register. The number is
    // therefore set each time, and before RejestrChange, which is the notice that it changed.
    if (auto *params = dynamic_cast<RegisterParamsDialog *>(window)) {
        params->setNumRejestr(id);
        params->RejestrChange();
    }
    // The cursor object lives to the end of the method, so it is restored by hand before the
    // window appears.
    busy.restore();
    showWindow(window, false);
}

// Both marker commands share one window, sloSWWKS. The second command does not open another but
// gives the open one its own program code and title.
void mdiMenu::openAccountingMarkers(const QString &program, const QString &title, bool moveOwnCode)
{
    const QString procedure = moveOwnCode ? QStringLiteral("mnuSloWyrozniki_Click")
                                          : QStringLiteral("mnuSloWyrozniki2_Click");
    try {
        // Old rows are moved before the window is found or created, so a newly created one does
        // not start from rows still under the former code. An error from the update is reported
        // below, and the window is not shown.
        if (moveOwnCode)
            moveOwnAccountingMarkers(m_session.database());
        const QString name = QStringLiteral("sloSWWKS");
        QWidget *window = m_windows.find(name);
        if (!window) {
            window = m_windows.create(name, this);
            if (!window)
                return;
            m_windows.add(name, window);
        }
        window->setProperty("UstawProgram", program);
        window->setWindowTitle(title);
        window->showNormal();
        window->raise();
        window->activateWindow();
    } catch (const std::exception &) {
        core::ErrorShow(procedure);
    }
}

// With updater set only the message appears and fileName is not used, which is why that caller
// passes an empty name.
void mdiMenu::startCompanion(const QString &fileName, bool updater)
{
    if (updater) {
        // No updater program belongs to this system: new versions come with the system's
        // package manager.
        m_session.dialogService().message(QStringLiteral("Program jest aktualizowany razem z pakietami systemu: nową wersję "
                                             "programu instaluje się menedżerem pakietów systemu."),
                              QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    const QString path = core::companionProgramPath(m_session.program.settings, fileName);
    if (path.isEmpty()) {
        m_session.dialogService().message(companionMissingMessage(fileName, core::companionFolders(m_session.program.settings)), QString(),
                              ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    m_session.mailDesktop().launch(path, {});
}

void mdiMenu::HelpFileSet()
{
    m_helpFile = core::HelpFileSet(m_session.program.settings.FolderPomoc, core::programFolder());
}

void mdiMenu::showHelp(const QString &path, const QString &anchor, const QString &hint)
{
    // The file name and folder are taken apart because both the check before opening and the
    // message after a failure want them separately.
    const QFileInfo file(path);
    if (!core::FileOpenCheck(file.fileName(), file.path(), hint, m_session.dialogService()))
        return;
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    // The anchor goes in as the URL's fragment, after the '#', so that it does not become part of
    // the file path.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    // The outcome may arrive after the main window is gone. QPointer turns null then, and the
    // callback does nothing. The name, folder and hint are captured by value because the
    // references passed in may no longer be valid.
    const QPointer<mdiMenu> self(this);
    mail::handOverUrl(m_session.mailDesktop(), url,
                      [self, name = file.fileName(), folder = file.path(), hint](const mail::LaunchResult &) {
                          if (self)
                              core::FileOpenFailed(name, folder, hint, self->m_session.dialogService());
                      });
}

// Logs another user into the database that is already open. A refused login or an empty symbol
// leaves the present user and working state untouched.
void mdiMenu::changeUser()
{
    if (!m_session.base.connected)
        return;
    QString symbol;
    // A window that stays open keeps the user logged in now: the message says who that is.
    const QString kept = m_session.user.ImieNazwisko.trimmed();
    // The sentence is in force only while the login runs: exchange keeps the former text, and it
    // is put back as soon as BaseLogin returns, whether or not the login succeeded.
    const QString outcome = std::exchange(
        m_closeOutcome, QStringLiteral("Użytkownik nie został zmieniony; pracuje nadal: %1.").arg(kept));
    const bool loggedIn = core::BaseLogin(m_session, m_session.database(), symbol, true);
    m_closeOutcome = outcome;
    if (!loggedIn || symbol.isEmpty())
        return;
    // The symbol is also noted in the database's list entry, because a database switch takes the
    // user from there. The index may be -1 or past the end of the list.
    const int index = currentIndex();
    if (index >= 0 && index < m_session.base.list.size())
        m_session.base.list[index].UserSymbol = symbol;
    core::BaseSetUser(m_session, m_session.database(), symbol);
    // Comes after BaseSetUser, so the scheduler registers are filled for the new user.
    m_state.WypelnijTerRejestry();
}

// The order matters: the level is read again first, then the commands, the working state's rights
// and finally the register choosers are brought in line with it.
void mdiMenu::refreshRights()
{
    if (!m_session.base.connected)
        return;
    core::rereadUserLevel(m_session);
    core::UserCommandsEnable(m_session);
    m_state.UstawUprawnienia();
    m_state.refreshRegisterChoosers();
}

void mdiMenu::printerSetup()
{
    // Created on first use and kept by the main window, so what one dialog sets is still there
    // when the next one opens.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    PrinterSetupDialog dialog(*m_printer, this);
    dialog.exec();
}

void mdiMenu::sendToActiveEditor(const QString &member)
{
    // The active window may be null or some other window; the cast gives null for both, and the
    // command is dropped.
    auto *editor = dynamic_cast<DocumentEditor *>(QApplication::activeWindow());
    if (!editor)
        return;
    if (member == u"ZrodloNowy")
        editor->ZrodloNowy();
    else if (member == u"ZrodloUsun")
        editor->ZrodloUsun();
    else if (member == u"ZrodloPlik")
        editor->ZrodloPlik();
    else if (member == u"ZrodloNazwa")
        editor->renameAttachment();
}

// Worked out each time the menu opens, because the title changes with the active child and the
// rights can change with the user. A level containing 'D' disables the register parameters even
// where the title fits.
void mdiMenu::onToolsMenuAboutToShow()
{
    setEnabled(QStringLiteral("mnuParRejestr"), registerParamsEnabled(windowTitle()) &&
                                                    !m_session.user.Poziom.contains(QLatin1Char('D')));
    const bool admin = m_session.user.Admin;
    setEnabled(QStringLiteral("mnuNarzZamDzien"), admin);
    setEnabled(QStringLiteral("mnuNarzZamMies"), admin);
}

}  // namespace kv::shell
