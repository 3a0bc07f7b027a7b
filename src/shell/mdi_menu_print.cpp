// The main window's commands that act on the window the user works in: printing and the
// report menu, the Edit menu and the clipboard, the list and calendar pop-ups, the sums toggle,
// remembering a window's layout, the scheduler's moves and the toolbar under a dragged note.
#include "shell/mdi_menu.h"

#include "core/error_report.h"
#include "core/menu_switch.h"
#include "core/program_info.h"
#include "core/session.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/updates_frozen.h"
#include "shell/clipboard.h"
#include "shell/kartoteka.h"
#include "shell/mdi_menu_print_rules.h"
#include "shell/register_guards.h"
#include "shell/report_service.h"
#include "shell/working_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QToolBar>

#include <exception>
#include <optional>

namespace kv::shell {

namespace {

// The name the calendar is looked up by in m_windows. The two grid names below are compared with
// objectName(), so they must match the names set on the calendar's widgets.
const QString kCalendar = QStringLiteral("karTETER");
const QString kGridTermi = QStringLiteral("gridTERMI");
const QString kGridZaleg = QStringLiteral("gridZALEG");

// The name of the control that has the focus in the window; empty without one.
QString activeControlName(const QWidget *window)
{
    // focusWidget() remembers the child that last got the focus within this window, so the answer
    // holds even while an open menu has the keyboard.
    const QWidget *control = window ? window->focusWidget() : nullptr;
    return control ? control->objectName() : QString();
}

QWidget *activeControl(const QWidget *window) { return window ? window->focusWidget() : nullptr; }

void putOnClipboard(const QString &text) { QApplication::clipboard()->setText(text); }

// Runs a step whose failure ends the command quietly.
template <class F>
void ignoringErrors(F &&step)
{
    // Commands run from Qt signal handlers, and an exception must not travel through Qt's event
    // loop. Only types derived from std::exception are caught here; ErrorSkipped receives a fixed
    // label, not the exception.
    try {
        step();
    } catch (const std::exception &) {
        core::ErrorSkipped(QStringLiteral("mdiMenu"));
    }
}

// The main window's drop target for notes dragged out of the calendar.
class ToolbarDragFilter final : public QObject {
public:
    // The parent owns the filter; the main window is only pointed to and must outlive it.
    ToolbarDragFilter(mdiMenu *main, QObject *parent) : QObject(parent), m_main(main) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both events because QDragEnterEvent derives from QDragMoveEvent.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // The source is null when the drag comes from another application; toolMenu_DragOver
            // accepts that and does nothing.
            m_main->toolMenu_DragOver(drag->source());
            drag->ignore();  // nothing can be dropped on the toolbar
            // Returning true keeps the event from the toolbar's own handling, so the refusal set
            // above stands.
            return true;
        }
        case QEvent::Drop:
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    mdiMenu *m_main;
};

// Maps a register kind to the menu command of its wizard. Cash has none and gives an empty string.
// The switch has no default label, so a compiler that warns about unhandled enum values can point
// to a newly added kind.
QString wizardCommand(RegisterKind kind)
{
    switch (kind) {
    case RegisterKind::Correspondence:
        return QStringLiteral("mnuNarzKreKoresp");
    case RegisterKind::Purchase:
        return QStringLiteral("mnuNarzKreDokzak");
    case RegisterKind::OtherDocuments:
        return QStringLiteral("mnuNarzKreUpowaz");
    case RegisterKind::Scheduler:
        return QStringLiteral("mnuNarzKreTermin");
    case RegisterKind::Cash:
        break;
    }
    return {};
}

// The index of the action among the menu's entries; -1 when it is not one of them.
int itemIndex(const QMenu *menu, const QAction *action)
{
    // Separators count as entries: with an item, a separator and a second item, the second item
    // has index 2. The const_cast only satisfies indexOf, which takes a non-const pointer; nothing
    // is changed through it.
    return menu ? static_cast<int>(menu->actions().indexOf(const_cast<QAction *>(action))) : -1;
}

}  // namespace

// Needs m_menus and the toolbar to be filled already, since the menu pointers are looked up once
// and captured. It should run once per window, as a second call would connect every handler again
// and make each status change happen twice.
void mdiMenu::connectListCommands()
{
    connect(m_menus.value(QStringLiteral("mnuEdycja")), &QMenu::aboutToShow, this, &mdiMenu::onEditMenuAboutToShow);
    connect(m_menus.value(QStringLiteral("mnuKartoteka")), &QMenu::aboutToShow, this, [this] {
        // The sums marks are brought up to date just before the menu is shown, and only while the
        // command is enabled.
        if (isEnabled(QStringLiteral("mnuKarSumuj")))
            GridSumButtonSet();
    });
    // The status items the scheduler's windows put into the pop-ups, by their position.
    QMenu *status = m_menus.value(QStringLiteral("mnuStatus"));
    // QMenu also emits triggered for entries of its submenus. Those are not among its own actions,
    // so itemIndex gives -1 and the choice is passed over. The position is what the cards window
    // receives, so the order of the entries matters.
    connect(status, &QMenu::triggered, this, [this, status](QAction *item) {
        const int index = itemIndex(status, item);
        if (auto *cards = m_windows.findAs<SchedulerCards>(QStringLiteral("karKVTER")); cards && index >= 0)
            ignoringErrors([&] { cards->ZmienStatus(index); });
    });
    QMenu *rtStatus = m_menus.value(QStringLiteral("mnuRTStatus"));
    connect(rtStatus, &QMenu::triggered, this, [this, rtStatus](QAction *item) {
        const int index = itemIndex(rtStatus, item);
        if (auto *calendar = m_windows.findAs<CalendarView>(kCalendar); calendar && index >= 0)
            ignoringErrors([&] { calendar->ZmienRTStatus(index); });
    });
    // Without this the toolbar would get no drag events and the filter would have nothing to
    // watch. The toolbar is the filter's parent and deletes it.
    m_toolbar->setAcceptDrops(true);
    m_toolbar->installEventFilter(new ToolbarDragFilter(this, m_toolbar));
}

// Gives the window registry a way to start a register's wizard through the ordinary command path.
// A kind whose command is not available ends in a message instead. The stored lambda captures
// this, so it may be called only while the main window exists.
void mdiMenu::installRegisterWizardRunner()
{
    m_windows.setRegisterWizardRunner([this](RegisterKind kind) {
        const QString command = wizardCommand(kind);
        if (commandAvailable(m_windows, command)) {
            runCommand(command);
            return;
        }
        m_session.dialogService().message(QStringLiteral("Okno „") + registerWizardCaption(kind) +
                                  QStringLiteral("” nie jest jeszcze dostępne w tej wersji programu."),
                              core::programTitle(), ui::Buttons::Ok, ui::Icon::Information);
    });
}

// Returns the widget inside the active MDI frame, or null without one. It can differ from
// activeWindow(): a picker in front is the active window while the list beneath it is still the
// active child.
QWidget *mdiMenu::activeChild() const
{
    QMdiSubWindow *sub = m_mdi ? m_mdi->activeSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

// True means the name belongs to this group, even when nothing could be done, for instance with no
// list open; false means the name is not handled here. The order of the tests matters: the branch
// for names starting with "mnuRT" takes all that reach it, so printing from the calendar and
// saving its layout must be tested above it.
bool mdiMenu::runListCommand(const QString &name)
{
    if (name == u"mnuBazaDrukuj" || name == u"mnuRSDrukuj" || name == u"mnuRTDrukuj") {
        // The calendar's pop-up prints for whom the main window's "Drukuj..." prints.
        if (name == u"mnuRTDrukuj" && !core::PrintAllowed(m_session))
            return true;
        printActiveChild();
        return true;
    }
    if (name == u"mnuEdycjaKopiuj" || name == u"mnuEdycjaWytnij" || name == u"mnuEdycjaWklej") {
        ignoringErrors([&] { editClipboard(name); });
        return true;
    }
    if (name == u"mnuKarZnajdz" || name == u"mnuRSZnajdz") {
        openSearchOrFilter(QStringLiteral("dlgZnajdz"));
        return true;
    }
    if (name == u"mnuKarFiltr" || name == u"mnuRSFiltr") {
        openSearchOrFilter(QStringLiteral("dlgFiltrUstaw"));
        return true;
    }
    if (name == u"mnuKarSumuj" || name == u"mnuRSSumuj") {
        toggleSums();
        return true;
    }
    if (name == u"mnuKarRozlicz" || name == u"mnuRSRozlicz") {
        settlePurchaseDocument();
        return true;
    }
    if (name == u"mnuRSZapisz" || name == u"mnuRTZapamietaj") {
        saveWindowLayout(name == u"mnuRTZapamietaj");
        return true;
    }

    // The Edit menu's list commands act on the active child window, which they give the focus
    // first; the list pop-up's act on the window it was shown over (a picker when one is in front).
    const bool fromEditMenu = name.startsWith(u"mnuEdycja");
    // The list may be null when the target is some other kind of window; onList then skips the
    // step, but the command still counts as handled.
    QWidget *target = fromEditMenu ? activeChild() : activeWindow();
    auto *list = dynamic_cast<Kartoteka *>(target);
    const auto onList = [&](auto &&step) {
        ignoringErrors([&] {
            // Happens before the list test, so a child that is not a list gets the focus too.
            if (fromEditMenu && target)
                target->setFocus();
            if (list)
                step(*list);
        });
    };
    if (name == u"mnuEdycjaZaznaczWiersze" || name == u"mnuRSZaznacz") {
        onList([](Kartoteka &k) { k.KarMarkAll(); });
        return true;
    }
    if (name == u"mnuEdycjaKopiujWiersze" || name == u"mnuRSKopiuj") {
        // An empty optional leaves the clipboard's present content in place; an empty text would
        // replace it.
        onList([](Kartoteka &k) {
            if (const std::optional<QString> text = k.RowsCopy())
                putOnClipboard(*text);
        });
        return true;
    }
    if (name == u"mnuEdycjaKopiujAdres" || name == u"mnuRSAdres") {
        onList([](Kartoteka &k) {
            if (const std::optional<QString> text = k.AddressCopy())
                putOnClipboard(*text);
        });
        return true;
    }
    if (name == u"mnuRSNowy" || name == u"mnuRSDuplikuj" || name == u"mnuRSPopraw" || name == u"mnuRSUsun") {
        onList([&name](Kartoteka &k) {
            if (name == u"mnuRSNowy")
                k.cmdNowy_Click();
            else if (name == u"mnuRSDuplikuj")
                k.mnuDuplikuj_Click();
            else if (name == u"mnuRSPopraw")
                k.cmdPopraw_Click();
            else
                k.cmdUsun_Click();
        });
        return true;
    }

    // The calendar's pop-up works on the calendar's single instance.
    if (name.startsWith(u"mnuRT")) {
        // Looked up by name rather than taken from the active window, so the command reaches the
        // calendar wherever the focus is. If it is not open, the command ends here.
        QWidget *window = m_windows.find(kCalendar);
        auto *calendar = dynamic_cast<CalendarView *>(window);
        if (!calendar)
            return true;
        ignoringErrors([&] {
            const QString grid = activeControlName(window);
            // Marking and copying rows need to know which grid is meant, so they run only with the
            // focus in one of the two note grids. The other commands are passed on whatever has
            // the focus.
            const bool gridOfNotes = grid == kGridTermi || grid == kGridZaleg;
            if (name == u"mnuRTWytnij")
                calendar->RTKopiuj(QStringLiteral("wytnij"));
            else if (name == u"mnuRTKopiuj")
                calendar->RTKopiuj(QStringLiteral("kopiuj"));
            else if (name == u"mnuRTWklej")
                calendar->RTWklej();
            else if (name == u"mnuRTNowy")
                calendar->cmdNowy_Click();
            else if (name == u"mnuRTPopraw")
                calendar->cmdPopraw_Click();
            else if (name == u"mnuRTUsun")
                calendar->cmdUsun_Click();
            else if (name == u"mnuRTZaznacz" && gridOfNotes)
                calendar->ZaznaczFGrid(grid);
            else if (name == u"mnuRTKopiujWiersze" && gridOfNotes)
                calendar->KopiujFGrid(grid);
        });
        return true;
    }

    // The scheduler list's date moves count from today.
    if (const std::optional<int> dni = shiftDays(name, m_session.clock.today())) {
        if (auto *cards = m_windows.findAs<SchedulerCards>(QStringLiteral("karKVTER")))
            ignoringErrors([&] { cards->ZmienDate(*dni); });
        return true;
    }
    return false;
}

// Turns the active child into a report request from its title, its list interface if it has one,
// and the register ids held in m_state. With no child, or a child that yields no request, the user
// is told there is nothing to print.
void mdiMenu::printActiveChild()
{
    QWidget *child = activeChild();
    ActiveRegisterIds registers;
    registers.kor = m_state.KorRejestr.Indrko;
    registers.zak = m_state.ZakRejestr.Indrza;
    registers.upo = m_state.UpoRejestr.Indrup;
    const std::optional<ReportRequest> request =
        child ? printRequest(child->windowTitle(), dynamic_cast<const Kartoteka *>(child), registers) : std::nullopt;
    if (request)
        ReportPrint(m_windows, this, *request, m_session.dialogService());
    else
        ReportNothingToPrint(m_windows, m_session.dialogService());
}

// A name without a report is passed over silently, unlike in printActiveChild.
void mdiMenu::printReportMenu(const QString &name)
{
    if (const std::optional<ReportRequest> request = reportMenuRequest(name))
        ReportPrint(m_windows, this, *request, m_session.dialogService());
}

// Sets the Edit menu's entries just before it opens, from the window and control in use at that
// moment. The calendar is treated apart because its notes travel through its own clipboard.
void mdiMenu::onEditMenuAboutToShow()
{
    ignoringErrors([this] {
        QWidget *active = activeWindow();
        const QString control = activeControlName(active);
        if (m_windows.nameOf(active) == kCalendar) {
            auto *calendar = dynamic_cast<CalendarView *>(active);
            // Pasting a note needs the focus in the gridTERMI grid and a note held by the
            // calendar; text on the system clipboard does not matter here.
            setEnabled(QStringLiteral("mnuEdycjaWklej"), control == kGridTermi && calendar && calendar->clipboardHeld());
            return;
        }
        setEnabled(QStringLiteral("mnuEdycjaWklej"), clipboardHasText());
        const bool selection = hasSelectedText(activeControl(active));
        setEnabled(QStringLiteral("mnuEdycjaKopiuj"), selection);
        setEnabled(QStringLiteral("mnuEdycjaWytnij"), selection);
        // The active child is asked, not the active window, because runListCommand copies the
        // address from the child for this menu. Only these three lists offer it.
        const QString child = m_windows.nameOf(activeChild());
        setEnabled(QStringLiteral("mnuEdycjaKopiujAdres"),
                   child == u"karSWKON" || child == u"karSWPKO" || child == u"karKVKOR");
    });
}

// Expects one of the three names runListCommand passes: whatever is neither copy nor cut is taken
// as paste.
void mdiMenu::editClipboard(const QString &name)
{
    QWidget *active = activeWindow();
    if (m_windows.nameOf(active) == kCalendar) {
        // In the calendar the commands move notes through its note clipboard.
        auto *calendar = dynamic_cast<CalendarView *>(active);
        // With the focus elsewhere in the calendar the command ends here and does not fall through
        // to text editing.
        if (!calendar || activeControlName(active) != kGridTermi)
            return;
        if (name == u"mnuEdycjaKopiuj")
            calendar->RTKopiuj(QStringLiteral("kopiuj"));
        else if (name == u"mnuEdycjaWytnij")
            calendar->RTKopiuj(QStringLiteral("wytnij"));
        else
            calendar->RTWklej();
        return;
    }
    QWidget *control = activeControl(active);
    if (name == u"mnuEdycjaKopiuj")
        editCopy(control);
    else if (name == u"mnuEdycjaWytnij")
        editCut(control);
    else
        editPaste(control);
}

// Opens the filter as a modal dialog and the search as a modeless one, which lets the user go on
// working in the list. The filter also depends on mnuKarFiltr being enabled, even when it is
// called from the pop-up.
void mdiMenu::openSearchOrFilter(const QString &window)
{
    const bool filter = window == u"dlgFiltrUstaw";
    if (filter && !isEnabled(QStringLiteral("mnuKarFiltr")))
        return;
    ui::BusyCursor busy;
    try {
        if (QWidget *child = activeChild())
            child->setFocus();
        // The cursor must be back to normal before the window opens, as a modal dialog would
        // otherwise run its whole life under the busy cursor.
        busy.restore();
        openWindow(window, filter ? CommandTarget::Modal : CommandTarget::Modeless);
    } catch (const std::exception &) {
        // The dialog that failed is dropped; the next command loads it afresh.
        busy.restore();
        core::ErrorSkipped(window);
        if (QWidget *dialog = m_windows.find(window)) {
            // Taken out of the registry at once because deleteLater() only destroys the dialog
            // when control returns to the event loop; until then find() could still hand it out.
            m_windows.remove(dialog);
            dialog->deleteLater();
        }
    }
}

// Switches the sums row of the active child list, then lets GridSumButtonSet bring the marks and
// the toolbar button into line with what the list really shows.
void mdiMenu::toggleSums()
{
    ignoringErrors([this] {
        ui::BusyCursor busy;
        // The new state is the opposite of the list's sums row (which the check mark shows):
        // a checkable entry has already flipped its own mark when it was clicked.
        QWidget *child = activeChild();
        auto *list = dynamic_cast<Kartoteka *>(child);
        // A child that offers no sums, or no child at all, gives false, so the mark is cleared and
        // KarSumuj is not called.
        const bool show = list && list->offersSums() ? !list->sumsVisible() : false;
        setChecked(QStringLiteral("mnuRSSumuj"), show);
        if (child)
            child->setFocus();
        {
            // The list holds its drawing while its panes change. The main window is not held:
            // held and let go around the change, it stayed as it was on the screen, without the
            // sums row, until a click.
            std::optional<ui::UpdatesFrozen> frozen;
            // The optional lets the hold be conditional and still last to the end of the block;
            // without a child it stays empty.
            if (child)
                frozen.emplace(*child);
            // Caught separately, so a failure in the list does not skip the steps after it. If the
            // row could not be shown, GridSumButtonSet reads sumsVisible() and takes back the mark
            // set above.
            if (list && list->offersSums())
                ignoringErrors([&] { list->KarSumuj(show); });
            // Runs before the hold is released, so events posted by the change of panes are
            // handled while the list is still not drawing.
            QApplication::processEvents();
        }
        GridSumButtonSet();
    });
}

// Copies the list's sums state to the menu marks and the toolbar button, never the other way
// round. It can therefore be called at any time, as it is after each toggle and when the list menu
// opens.
void mdiMenu::GridSumButtonSet()
{
    ignoringErrors([this] {
        QWidget *active = activeWindow();
        // Windows whose name lacks this prefix, such as the "daj" pickers, leave the marks and
        // buttons as they are.
        if (!m_windows.nameOf(active).startsWith(u"kar"))
            return;
        const QString button = QStringLiteral("Sumuj");
        auto *list = dynamic_cast<Kartoteka *>(active);
        if (!list || !list->offersSums()) {
            setToolButtonsPressed(button, false);
            setToolButtonsEnabled(button, false);
            return;
        }
        const bool shown = list->sumsVisible();
        setChecked(QStringLiteral("mnuKarSumuj"), shown);
        setChecked(QStringLiteral("mnuRSSumuj"), shown);
        setToolButtonsEnabled(button, true);
        setToolButtonsPressed(button, shown);
    });
}

void mdiMenu::saveWindowLayout(bool calendar)
{
    QWidget *target = nullptr;
    if (!calendar) {
        // An open picker is saved in preference to the list under it.
        for (const LoadedWindow &w : m_windows.windows()) {
            // The first visible picker in registry order is taken. The pointer is tested first
            // because the entry may outlast its window.
            if (w.window && w.name.startsWith(u"daj") && w.window->isVisible()) {
                target = w.window;
                break;
            }
        }
    }
    if (!target)
        target = activeWindow();
    // A window that keeps no layout is not asked about.
    auto *window = dynamic_cast<Kartoteka *>(target);
    if (!window)
        return;
    // The preselected answer is No for the calendar and Yes for other windows, so pressing Enter
    // has a different result in each.
    const ui::Button answer =
        m_session.dialogService().message(layoutQuestion(calendar), core::programTitle(), ui::Buttons::YesNoCancel,
                              ui::Icon::Question, calendar ? ui::Button::No : ui::Button::Yes);
    if (answer == ui::Button::Cancel)
        return;
    // No is not the same as Cancel: it still calls KarSaveParam, with "0" in place of "1". Only
    // Cancel leaves the window's settings untouched.
    ignoringErrors([&] { window->KarSaveParam(answer == ui::Button::Yes ? QStringLiteral("1") : QStringLiteral("0")); });
}

// Works on the current row of karZADOK whichever window is active, and does nothing when that list
// is not loaded. Columns are addressed by number, so a change to that list's column order must be
// followed here.
void mdiMenu::settlePurchaseDocument()
{
    auto *list = m_windows.findAs<Kartoteka>(QStringLiteral("karZADOK"));
    if (!list)
        return;
    QDate data = QDate::fromString(list->KarCurrentText(2), QStringLiteral("dd.MM.yyyy"));
    // Text with dots, day first, is read by the attempt above; text with dashes, year first, fails
    // there and is read here as an ISO date. If both fail, an invalid QDate is passed on.
    if (!data.isValid())
        data = QDate::fromString(list->KarCurrentText(2), Qt::ISODate);
    RozliczDokZak(QString::fromUtf16(kColumnPaid), list->KarCurrentText(8), list->KarCurrentText(1), data,
                  m_state, m_session.dialogService(), list->KarCurrentIdentity());
}

void mdiMenu::toolMenu_DragOver(QObject *source)
{
    // A null source, or one that is not a widget, gives null here and ends the call.
    auto *grid = qobject_cast<QWidget *>(source);
    if (!grid || (grid->objectName() != kGridTermi && grid->objectName() != kGridZaleg))
        return;
    QWidget *window = m_windows.find(kCalendar);
    auto *calendar = dynamic_cast<CalendarView *>(window);
    // The object name alone could belong to a widget in another window, so the grid must also lie
    // inside the calendar.
    if (!calendar || !window->isAncestorOf(grid))
        return;
    // Drag moves arrive in quick succession; the test avoids setting the same icon again on each
    // of them.
    if (calendar->drag_icon() != u"no")
        calendar->showNoDropIcon();
}

}  // namespace kv::shell

namespace kv::shell {

namespace {

// Fills a register submenu afresh: one element per register, or one disabled "(brak)".
void fillRegisterMenu(QMenu *menu, const QList<RegisterTarget> &registers, QWidget *window, bool move)
{
    // The loop walks a copy, since removing an action changes the menu's own list.
    const QList<QAction *> old = menu->actions();
    for (QAction *a : old) {
        menu->removeAction(a);
        // The action leaves the menu at once but is destroyed later, so one whose triggered signal
        // is still being delivered does not vanish under its handler.
        a->deleteLater();
    }
    if (registers.isEmpty()) {
        menu->addAction(QStringLiteral("(brak)"))->setEnabled(false);
        return;
    }
    // The window may be closed before an entry is chosen. The guarded pointer then becomes null,
    // the cast yields null and nothing is moved.
    const QPointer<QWidget> target(window);
    for (const RegisterTarget &r : registers) {
        QAction *a = menu->addAction(r.nazwa);
        a->setData(r.id);
        // Copied out because r refers to the caller's list, which may be gone by the time the
        // entry is triggered.
        const qint32 id = r.id;
        QObject::connect(a, &QAction::triggered, menu, [target, id, move] {
            if (auto *list = dynamic_cast<Kartoteka *>(target.data()))
                ignoringErrors([&] { list->moveToRegister(id, move); });
        });
    }
}

}  // namespace

// Shows the shared list pop-up for one window: the plan sets which entries are visible and
// enabled, the register submenus are filled, the menu is run, and the common entries are made
// visible again. The menu object is reused for each list, so whatever one call changes stays until
// something sets it back.
void mdiMenu::PokazMenuKartoteki(const ListPopupRequest &request, QWidget *window, const QPoint &globalPos)
{
    QMenu *popup = m_menus.value(QStringLiteral("mnuRSlownik"));
    if (!popup)
        return;
    const QHash<QString, PopupItemState> plan = listPopupPlan(request);
    const QStringList items = listPopupItems();
    const QList<QAction *> actions = popup->actions();
    // The menu holds its items in the order of the plan's names, separators included.
    const auto actionOf = [&](const QString &item) -> QAction * {
        // Entries are matched by position: the name at index 3 means the fourth action. An entry
        // added to the menu but not to listPopupItems(), or the reverse, would shift all those
        // after it. A name past the end of the menu gives null.
        const qsizetype i = items.indexOf(item);
        return i >= 0 && i < actions.size() ? actions.at(i) : nullptr;
    };
    for (const QString &item : items) {
        QAction *a = actionOf(item);
        if (!a)
            continue;
        const PopupItemState state = plan.value(item);
        a->setVisible(state.visible);
        // An unset value means the plan has no say, and the entry keeps its enabled state.
        if (state.enabled) {
            if (m_actions.contains(item))
                setEnabled(item, *state.enabled);
            // Also reaches entries that have no command registered in m_actions.
            a->setEnabled(*state.enabled);
        }
    }
    setChecked(QStringLiteral("mnuRSSumuj"), request.sumsShown);
    // One entry's visibility decides for both submenus. They list the same registers and differ in
    // the last argument: true moves the rows, false copies them.
    if (plan.value(QStringLiteral("mnuRSKoipiuj")).visible) {
        ignoringErrors([&] {
            fillRegisterMenu(m_menus.value(QStringLiteral("mnuRSPrzenies")), request.registers, window, true);
            fillRegisterMenu(m_menus.value(QStringLiteral("mnuRSKoipiuj")), request.registers, window, false);
        });
    }
    // A handler set in m_popupExec takes the place of the menu's own exec(). exec() returns only
    // when the menu has closed, so the reset below does not disturb what the user sees.
    if (m_popupExec)
        m_popupExec(popup, globalPos);
    else
        popup->exec(globalPos);
    // Back to the neutral state.
    for (const char *item : {"mnuRSNowy", "mnuRSPopraw", "mnuRSUsun", "mnuRSSep1", "mnuRSDrukuj", "mnuRSZaznacz", "mnuRSKopiuj",
                             "mnuRSAdres", "mnuRSSumuj", "mnuRSSep2", "mnuRSSep3", "mnuRSSep5", "mnuRSZnajdz", "mnuRSFiltr"}) {
        // Only visibility is put back; enabled states and the sums mark stay. Entries missing from
        // this list keep the visibility of this call until the next plan sets it.
        if (QAction *a = actionOf(QString::fromLatin1(item)))
            a->setVisible(true);
    }
}

}  // namespace kv::shell
