/*
 * Drives the calendar window: it keeps the view and period shown, builds the note grid for them
 * from the database, and runs the new, edit and delete commands on the current cell. A change of
 * view or day goes through UstawWidokGrid, which sets the period, its registers and holidays, and
 * then KarRefreshCalendar, which reads the notes into m_grid and fills the tables; reversed, the
 * old period would be read. Commands take their note from m_grid or m_overdue by the table's
 * current row and column, so both must match what the tables show. They copy the key before they
 * open a dialog or an editor, because a refresh replaces these lists. Settings, rights, dialogs
 * and the shared register state come through m_e, whose callbacks are mostly tested before use.
 */
#include "scheduler/calendar/kartetr.h"

#include "core/current_user.h"
#include "core/locked_retry.h"
#include "core/rights.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/updates_frozen.h"
#include "scheduler/calendar/note_commands.h"
#include "scheduler/notes/card_list.h"
#include "scheduler/notes/layout_grid.h"
#include "scheduler/notes/note_editor_open.h"
#include "shell/child_activation.h"
#include "shell/editors.h"
#include "shell/layout_memory.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace kv::scheduler {

namespace {

const QString kTitle = QStringLiteral("Kalendarz");

// The grid as the remembered layout sees it: row 0 holds the headers, row 1 is the first row.
class CalendarLayoutGrid final : public LayoutGrid {
public:
    // Keeps only a reference, so the table must outlive the adapter; the methods below make one on
    // the stack for a single save or load.
    explicit CalendarLayoutGrid(QTableWidget &t) : m_t(t) {}
    int columnCount() const override { return m_t.columnCount(); }
    // A hidden column is given as width 0, which setColumnWidth turns back into hiding, so the
    // hidden state survives in the widths alone.
    int columnWidth(int c) const override
    {
        return m_t.isColumnHidden(c) ? 0 : ui::pixelsToTwips(m_t.columnWidth(c), Qt::Horizontal);
    }
    void setColumnWidth(int c, int twips) override
    {
        m_t.setColumnHidden(c, twips == 0);
        if (twips > 0)
            m_t.setColumnWidth(c, ui::twipsToPixels(twips, Qt::Horizontal));
    }
    int rowHeight() const override { return ui::pixelsToTwips(m_t.rowCount() > 1 ? m_t.rowHeight(1) : 0, Qt::Vertical); }
    // Sets the header row and the first row only; rowHeight reads back row 1, or 0 when the table
    // has nothing below its headers.
    void setRowHeight(int twips) override
    {
        for (int r = 0; r < qMin(2, m_t.rowCount()); ++r)
            m_t.setRowHeight(r, ui::twipsToPixels(twips, Qt::Vertical));
    }

private:
    QTableWidget &m_t;
};

}  // namespace

karTETER::karTETER(const CalendarEnvironment &environment, QWidget *parent) : QWidget(parent), m_e(environment)
{
    setObjectName(QStringLiteral("karTETER"));
    setWindowTitle(kTitle);
    // Closing the window also destroys it, so a pointer to it held elsewhere does not stay valid
    // after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Load works on the controls at once, so build has to create them first.
    build();
    Load();
}

karTETER::~karTETER()
{
    // Going away while active is leaving: the list commands go off.
    shell::stopFollowingActivation(this);
    // Only a window that is active reports leaving; otherwise closing one in the background would
    // switch off the commands of the window now in use.
    if (m_active && m_e.activation)
        m_e.activation(false);
}

void karTETER::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown many times. The comparison with m_active lets only a real change
    // through to m_e.activation, however often the same state is told.
    shell::followActivation(this, [this](bool active) {
        if (active == m_active)
            return;
        m_active = active;
        if (m_e.activation)
            m_e.activation(active);
    });
}

// Puts the window at today in the remembered view. It reads registers and holidays through
// UstawWidokGrid but no notes, so BaseChange calls KarRefreshCalendar after it.
void karTETER::Load()
{
    kalData->setSelectedDate(m_e.s.clock->today());
    const QString remembered = m_e.readOption ? m_e.readOption(QStringLiteral("Widok ") + kTitle, QStringLiteral("tydzien"))
                                                : QStringLiteral("tydzien");
    // A remembered name that matches no view falls back to the week.
    m_view = viewFromName(remembered).value_or(ViewKind::Week);
    setViewButton();
    applyRights();
    UstawWidokGrid(kalData->selectedDate());
    // The first set-up of both grids.
    gridZALEG->setRowCount(2);
    // The row count is set before this because setItem needs an existing row; the table then owns
    // the item.
    auto *header = new QTableWidgetItem(QStringLiteral("Zaległe sprawy"));
    header->setBackground(palette().color(QPalette::Button));
    gridZALEG->setItem(0, 1, header);
    gridZALEG->setColumnWidth(0, ui::twipsToPixels(kOverdueDayWidth));
    gridTERMI->setCurrentCell(0, 0);
}

// ---------------------------------------------------------------- the state the rules read

qint32 karTETER::rejestr() const { return m_e.s.state ? m_e.s.state->TerRejestr.Indrte : 0; }
qint32 karTETER::backgroundRegister() const { return m_e.s.state ? m_e.s.state->TerRejestr.TerPodRejestr : 0; }
// Without the callback the user counts as one who may also write.
bool karTETER::readOnly() const { return m_e.s.readOnly && m_e.s.readOnly(); }
QString karTETER::user() const { return m_e.s.user ? m_e.s.user->Indoso : QString(); }

CalendarHours karTETER::hours() const
{
    // Without a state the default hours of CalendarHours stand.
    CalendarHours g;
    if (m_e.s.state) {
        const shell::SchedulerRegister &r = m_e.s.state->TerRejestr;
        g = {r.Godzod, r.Godzdo, r.Godzodstep};
    }
    return g;
}

// Tells whether the remembered column widths apply to the current view: "1" means yes, as
// KarRefreshCalendar reads it. Each view has its own entry. Although const, the method writes "0"
// to the registry when the entry is missing, so that it exists from then on.
QString karTETER::widthFlag() const
{
    if (!m_e.rejestr)
        return QStringLiteral("0");
    const QString name = QStringLiteral("Kol ") + kTitle + QStringLiteral(" - ") + viewName(m_view);
    const std::optional<QString> v = m_e.rejestr->value(m_e.programKey, name);
    if (!v) {
        m_e.rejestr->setValue(m_e.programKey, name, QStringLiteral("0"));
        return QStringLiteral("0");
    }
    return *v;
}

// The title goes in front of the procedure: "KarRefresh" is reported as "Kalendarz:KarRefresh".
void karTETER::report(const QString &procedure)
{
    if (m_e.s.reportError)
        m_e.s.reportError(kTitle + u':' + procedure);
}

void karTETER::tellViewOnly(const QString &text)
{
    showAll(UserMessage{text, QString(), UserMessage::Icon::Information});
}

void karTETER::tellResult(const std::optional<UserMessage> &message, bool stale)
{
    // The message comes before the refresh, so the user reads it while the note it speaks of is
    // still on screen.
    showAll(message);
    if (stale)
        refreshLocked();
}

void karTETER::registerGone()
{
    if (m_e.s.state)
        m_e.s.state->refreshRegisterChoosers();
    refreshLocked();
}

// The id is returned even when no register matches; a caller tells that case by the empty name and
// stored row.
ColumnRegister karTETER::shownRegister(qint32 id) const
{
    if (m_view == ViewKind::Registers) {
        for (const ColumnRegister &r : m_registers) {
            if (r.indrte == id)
                return r;
        }
    }
    if (m_e.s.state && m_e.s.state->TerRejestr.Indrte == id)
        return {id, m_e.s.state->TerRejestr.nazwa, m_e.s.state->TerRejestr.stored};
    return {id, QString(), QByteArray()};
}

// Each retry runs `write` again from its start, so it must bear being repeated and should set its
// results afresh, as the delete below does with `deleted`.
bool karTETER::writeRetrying(const QString &procedure, const std::function<void()> &write)
{
    for (;;) {
        try {
            write();
            return true;
        } catch (const std::exception &error) {
            if (core::lockedByAnotherUser(error)) {
                // Without dialogs nobody can be asked, so a locked write ends here instead of
                // looping for ever. Giving up on a lock is not reported as an error.
                if (m_e.s.dialogs && core::askRetryLocked(*m_e.s.dialogs, kTitle))
                    continue;
                return false;
            }
            if (!procedure.isEmpty())
                report(procedure);
            return false;
        }
    }
}

void karTETER::showAll(const std::optional<UserMessage> &k)
{
    if (!k || !m_e.s.dialogs)
        return;
    // Every icon other than Information is shown as a warning.
    const ui::Icon icon = k->icon == UserMessage::Icon::Information ? ui::Icon::Information : ui::Icon::Warning;
    m_e.s.dialogs->message(k->text, k->title, ui::Buttons::Ok, icon);
}

// ---------------------------------------------------------------- the period shown and its refresh

void karTETER::setViewButton()
{
    // Each action carries its view's name as data, in the spelling of viewName; an action with
    // another spelling would never be checked.
    for (QAction *a : m_views->actions())
        a->setChecked(a->data().toString() == viewName(m_view));
}

// As in the register lists: a user who may only view gets no "Nowy", "Popraw" or "Usuń"; "Nowy"
// stays without a register, whose check offers to create one.
void karTETER::applyRights()
{
    const bool reading = readOnly();
    cmdNowy->setEnabled(!reading || rejestr() <= 0);
    cmdPopraw->setEnabled(!reading);
    cmdUsun->setEnabled(!reading);
}

// Lays out the period around `data` for the current m_view, so a caller that changes the view must
// set m_view first. The notes on screen stay as they are until KarRefreshCalendar runs.
void karTETER::UstawWidokGrid(const QDate &data)
{
    const ViewRange z = viewRange(m_view, data);
    m_chosenDay = data;
    m_shownStart = z.first;
    m_last = z.last;
    {
        // Without the blocker the month view would signal a new selection, as though the user had
        // picked the day.
        const QSignalBlocker quiet(kalData);
        kalData->setSelectedDate(data);
    }
    // Works from m_shownStart and m_last, so it comes after both are set.
    markWeek();
    if (m_view == ViewKind::Registers && m_e.s.database) {
        try {
            m_registers = calendarRegisters(*m_e.s.database, user());
        } catch (const std::exception &) {
            m_registers.clear();  // the register columns stay without headers
        }
    }
    // Cleared first, so that without a database the flags of the previous period do not stay on
    // the new days.
    m_holidays = {};
    if (m_e.s.database) {
        try {
            m_holidays = holidaysOfPeriod(*m_e.s.database, m_shownStart, m_last);
        } catch (const std::exception &) {
            m_holidays = {};  // every day is drawn as a working day; nothing else depends on it
        }
    }
}

void karTETER::markWeek()
{
    // The month view keeps a format for each date until it is replaced, so the former week's days
    // are reset one by one from m_marked. In the other views nothing is marked afterwards.
    for (const QDate &d : std::as_const(m_marked))
        kalData->setDateTextFormat(d, QTextCharFormat());
    m_marked.clear();
    if (m_view != ViewKind::Week)
        return;
    QTextCharFormat f;
    f.setBackground(palette().color(QPalette::Highlight).lighter(170));
    // The validity test ends the loop for an invalid start: such a date compares as earlier than a
    // valid one and stays invalid after addDays, so the loop would not end.
    for (QDate d = m_shownStart; d.isValid() && d <= m_last; d = d.addDays(1)) {
        kalData->setDateTextFormat(d, f);
        m_marked.append(d);
    }
}

// Reads the notes of the period already laid out and refills both tables, keeping scroll position
// and current cell where they still fit. m_grid is assigned only once the build has succeeded, so
// after a failed query it keeps its former contents and the tables are not refilled.
void karTETER::KarRefreshCalendar(bool useFilter, bool setWidth)
{
    (void)useFilter;
    if (!m_e.s.database || !m_e.s.database->isOpen())
        return;
    // The position is taken before the refill; rowAt and columnAt give -1 where the viewport shows
    // no row or column at 0.
    const int firstRow = gridTERMI->rowAt(0);
    const int firstColumn = gridTERMI->columnAt(0);
    const int row = gridTERMI->currentRow();
    const int column = gridTERMI->currentColumn();
    // A height below 5 leaves m_lowestRow as it was; 10, for example, gives 567 twips.
    if (m_e.s.state && m_e.s.state->TerRejestr.WysWiersza >= 5)
        m_lowestRow = int(std::rint(m_e.s.state->TerRejestr.WysWiersza * 56.7));
    ui::BusyCursor busy;
    try {
        // The registers view needs two registers at least.
        const QList<ColumnRegister> available = calendarRegisters(*m_e.s.database, user());
        m_registersAction->setEnabled(available.size() >= 2);
        // The list is read anew at each refresh, so registers may have gone since the view was
        // chosen. With fewer than two the window falls back to the week, and the period must be
        // laid out again because the two views need not start on the same day. m_view changes
        // first, as UstawWidokGrid reads it.
        if (available.size() < 2 && m_view == ViewKind::Registers) {
            m_view = ViewKind::Week;
            setViewButton();
            UstawWidokGrid(m_chosenDay);
        }
        if (m_view == ViewKind::Registers)
            m_registers = available;
        CalendarParams p = shownParams();
        p.view = m_view;
        p.first = m_shownStart;
        p.registers = m_registers;
        p.holidays = m_holidays;
        m_grid = scheduler::KarRefreshCalendar(*m_e.s.database, p);
    } catch (const std::exception &) {
        report(QStringLiteral("KarRefresh"));
        return;
    }
    fillGrid();
    const QString flag = widthFlag();
    // With flag "0" the argument is true. With flag "1" it is true only when setWidth is, and the
    // remembered widths are then laid over the defaults; with flag "1" and no setWidth it is
    // false.
    SetDefaultColumnWidths(flag != u"1" || setWidth);
    if (flag == u"1" && setWidth && m_e.rejestr) {
        CalendarLayoutGrid layout(*gridTERMI);
        ColumnsFGridSetWidth(layout, {*m_e.rejestr, m_e.programKey, shell::screenWidth()},
                             kTitle + QStringLiteral(" - ") + viewName(m_view));
    }
    const int rows = gridTERMI->rowCount();
    const int columns = gridTERMI->columnCount();
    // The new grid may have fewer rows or columns than the old one, so each remembered index is
    // checked before its item is used.
    if (firstRow > 0 && firstRow < rows)
        gridTERMI->scrollToItem(gridTERMI->item(firstRow, 0), QAbstractItemView::PositionAtTop);
    if (firstColumn > 0 && firstColumn < columns && firstRow >= 0 && firstRow < rows)
        gridTERMI->scrollToItem(gridTERMI->item(qMax(firstRow, 0), firstColumn), QAbstractItemView::PositionAtTop);
    // The cell is restored by position, not by note: after a change the same cell may show another
    // note. Header row and label column are not restored.
    if (row > 0 && column > 0 && row < rows && column < columns)
        gridTERMI->setCurrentCell(row, column);
    fillOverdue();
}

// The part common to every build. View, first day, registers and holidays stay at their defaults
// for the caller to fill in.
CalendarParams karTETER::shownParams() const
{
    CalendarParams p;
    p.hours = hours();
    p.indrte = rejestr();
    p.look = {m_e.settings, backgroundRegister(), m_e.s.state ? m_e.s.state->TerRejestr.TerPodKolor : 1, user()};
    p.now = m_e.s.clock->now();
    return p;
}

void karTETER::KarSaveParam(const QString &opcja)
{
    // The widths are saved before the refresh below, which may set them anew.
    if (m_e.rejestr) {
        CalendarLayoutGrid layout(*gridTERMI);
        ColumnsFGridSaveWidth(layout, {*m_e.rejestr, m_e.programKey, shell::screenWidth()},
                              kTitle + QStringLiteral(" - ") + viewName(m_view), opcja);
    }
    // Any number other than 0 saves the layout only. "0", or text that is no number, which toInt
    // reads as 0, also lays out the selected day and reads the notes again.
    if (opcja.toInt() != 0)
        return;
    ui::BusyCursor busy;
    const ui::UpdatesFrozen frozen(*this);
    UstawWidokGrid(kalData->selectedDate());
    KarRefreshCalendar(true, false);
}

// Reads the same period again, with drawing held back until the tables are filled and `frozen`
// goes out of scope.
void karTETER::refreshLocked(bool setWidth)
{
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    KarRefreshCalendar(false, setWidth);
}

void karTETER::KarRefreshLocked()
{
    // The rights are renewed first, since applyRights sets the buttons from them.
    if (m_e.s.refreshRights)
        m_e.s.refreshRights();
    applyRights();
    refreshLocked();
}

void karTETER::BaseChange()
{
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    // Load returns to today and to the remembered view, so the day and view on screen are not
    // kept.
    Load();
    KarRefreshCalendar(true, false);
}

void karTETER::RejestrChange()
{
    // Whether cmdNowy is enabled also depends on there being a register, so a change of register
    // alone can change the buttons.
    applyRights();
    refreshLocked();
}

void karTETER::MonthChange()
{
    QDate d = kalData->selectedDate();
    if (!m_e.s.state || m_e.s.state->AktRok <= 0) {
        d = m_e.s.clock->today();
    } else {
        const int rok = m_e.s.state->AktRok;
        const int miesiac = m_e.s.state->AktMiesiac;
        // Keeps the day of the month where the new month has it, else takes the last one: from the
        // 31st to a month of 30 days gives min(31, 30) = 30. QDate would be invalid for a day past
        // the month's end.
        d = QDate(rok, miesiac, qMin(d.day(), QDate(rok, miesiac, 1).daysInMonth()));
    }
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    UstawWidokGrid(d);
    KarRefreshCalendar(true, false);
}

void karTETER::closeEvent(QCloseEvent *event)
{
    // Stored under the same name that Load reads, so the next window opens in this view.
    if (m_e.saveOption)
        m_e.saveOption(QStringLiteral("Widok ") + kTitle, viewName(m_view));
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- the note under the cursor

karTETER::GridKind karTETER::chosenGrid(QWidget *button) const
{
    // This is the window's own focus child, not the application's, so it is known even while
    // another window is active.
    const QWidget *active = focusWidget();
    if (active == gridTERMI)
        return GridKind::Notes;
    if (active == gridZALEG)
        return GridKind::Overdue;
    // Clicking a button can take the focus from the table, so m_lastGrid then tells which table
    // the command is meant for. With the focus on any other control the answer is None.
    if (button && active == button) {
        if (m_lastGrid == u"termi")
            return GridKind::Notes;
        if (m_lastGrid == u"zaleg")
            return GridKind::Overdue;
    }
    return GridKind::None;
}

NoteKey karTETER::keyUnderCursor() const
{
    // Unlike chosenGrid this always settles on a table: the notes, unless the overdue list has the
    // focus, or was the last one used and the notes table is not focused.
    if (focusWidget() == gridTERMI || (focusWidget() != gridZALEG && m_lastGrid != u"zaleg")) {
        const int r = gridTERMI->currentRow();
        const int c = gridTERMI->currentColumn();
        return r >= 0 && c >= 0 && r < m_grid.rows() && c < m_grid.columns ? m_grid.at(r, c).key : NoteKey{};
    }
    const int r = gridZALEG->currentRow();
    // Row 0 of the table is its header, so table row 1 shows entry 0 and the last valid row equals
    // the list's size.
    return r >= 1 && r <= m_overdue.rows.size() ? m_overdue.rows.at(r - 1).key : NoteKey{};
}

QDate karTETER::cellDate() const
{
    // Before a cell is chosen, and on the label column, the first day column stands for the cell:
    // a new note never goes to a day before the period on screen.
    return columnDate(m_view, m_shownStart, std::max(gridTERMI->currentColumn(), 1));
}

QString karTETER::cellHour() const
{
    // With no current row the label is an empty string, which labelHour must accept.
    return labelHour(m_grid.label(gridTERMI->currentRow()), hours());
}

// ---------------------------------------------------------------- New, Edit, Delete

shell::NoteEditor *karTETER::editor()
{
    // The cast gives null both when there is no window and when it is not a note editor, and
    // callers stop on null. They add date and hour themselves before they show it.
    auto *e = dynamic_cast<shell::NoteEditor *>(noteEditorWindow(m_e.s, window()));
    if (!e)
        return nullptr;
    e->setKarParent(QStringLiteral("karTETER"));
    e->setMode(shell::EditorMode::New);
    e->UstawDokument(rejestr());
    return e;
}

void karTETER::cmdNowy_Click()
{
    if (!cmdNowy->isEnabled())
        return;
    // The same condition as in applyRights, with the rights asked again: without a register a user
    // who may only view still goes on to checkRegister.
    if (readOnly() && rejestr() > 0) {
        // The rights were taken since the calendar applied them to its buttons.
        tellViewOnly(core::viewOnlyMessage());
        return;
    }
    if (m_e.s.checkRegister && !m_e.s.checkRegister())
        return;
    // Read before the editor is shown, because that may move the focus away from the table.
    const GridKind s = chosenGrid(cmdNowy);
    ui::BusyCursor busy;
    shell::NoteEditor *e = editor();
    if (!e)
        return;
    if (s == GridKind::Notes) {
        e->setData(cellDate());
        e->setHour(cellHour());
    } else if (s == GridKind::Overdue) {
        // From the overdue list the new note gets the day just before the period shown: a period
        // from the 8th gives the 7th.
        e->setData(m_shownStart.addDays(-1));
    }
    showNoteEditor(*e);
    e->focusField(shell::NoteField::Kind);
    // editor() has set the active register; in the registers view the column's own register
    // replaces it. Column 0 holds the labels and has no register.
    if (m_view == ViewKind::Registers && gridTERMI->currentColumn() > 0)
        e->UstawDokument(m_grid.columnRegisters.value(gridTERMI->currentColumn()));
    e->setbZmiana(false);
}

// `key` must be the caller's own copy, not a reference into m_grid or m_overdue, since the refresh
// on failure replaces their contents.
shell::NoteEditor *karTETER::PoprawDok(const NoteKey &key)
{
    shell::NoteEditor *e = openNoteEditor(
        m_e.s, window(), QStringLiteral("karTETER"), shell::EditorMode::Edit, [&key](shell::NoteEditor &editor) {
            return editor.PoprawKVTER(key.indrte, key.numer, {key.version.identity, true});
        });
    if (!e)
        refreshLocked();
    return e;
}

void karTETER::cmdPopraw_Click()
{
    if (m_e.s.checkRegister && !m_e.s.checkRegister())
        return;
    const GridKind s = chosenGrid(cmdPopraw);
    NoteKey key;
    // On a cell without a note, or with no table chosen, the key stays empty and the command goes
    // on as one for a new note.
    if (s == GridKind::Notes || s == GridKind::Overdue) {
        if (s == GridKind::Notes) {
            const int r = gridTERMI->currentRow();
            const int c = gridTERMI->currentColumn();
            if (r >= 0 && c >= 0 && r < m_grid.rows() && c < m_grid.columns)
                key = m_grid.at(r, c).key;
        } else {
            const int r = gridZALEG->currentRow();
            if (r >= 1 && r <= m_overdue.rows.size())
                key = m_overdue.rows.at(r - 1).key;
        }
    }
    // A user who may only view opens a note to look at it, and no new one.
    if (key.numer.isEmpty() && readOnly())
        return;
    shell::NoteEditor *e = nullptr;
    if (key.numer.isEmpty()) {
        ui::BusyCursor busy;
        if (!(e = editor()))
            return;
        if (s == GridKind::Notes) {
            e->setData(cellDate());
            e->setHour(cellHour());
            if (m_view == ViewKind::Registers && gridTERMI->currentColumn() > 0)
                e->UstawDokument(m_grid.columnRegisters.value(gridTERMI->currentColumn()));
        } else {
            // Reached for the overdue list and also when no table was chosen; both get the day
            // before the period.
            e->setData(m_shownStart.addDays(-1));
        }
        showNoteEditor(*e);
    } else if (!(e = PoprawDok(key))) {
        return;
    }
    e->focusField(shell::NoteField::Content);
    e->setbZmiana(false);
}

void karTETER::cmdUsun_Click()
{
    const GridKind s = chosenGrid(cmdUsun);
    if (s == GridKind::Notes)
        UsunDok(QStringLiteral("termi"));
    else if (s == GridKind::Overdue)
        UsunDok(QStringLiteral("zaleg"));
}

void karTETER::UsunDok(const QString &opcja) { deleteShown(opcja); }

// Deletes the current note of one table in fixed steps: take key and text, check that the delete
// is allowed, ask, delete, refresh. Each step that fails ends the method, so nothing is written
// before the user has answered Yes.
karTETER::Deletion karTETER::deleteShown(const QString &opcja)
{
    // A QPointer, because the focused widget may be destroyed while a dialog is open; the guard
    // gives the focus back on every way out.
    QPointer<QWidget> active = QApplication::focusWidget();
    const auto back = qScopeGuard([&active] {
        if (active)
            active->setFocus();
    });
    if (!m_e.s.database || !m_e.s.dialogs)
        return Deletion::Refused;
    if (readOnly()) {
        // "Usuń" still on: the rights were taken since the calendar was read, and the user is told.
        if (cmdUsun->isEnabled())
            tellViewOnly(core::viewOnlyDeleteMessage());
        return Deletion::Refused;
    }
    NoteKey key;
    QString text;
    // Every value but "zaleg" means the notes table.
    if (opcja != u"zaleg") {
        const int r = gridTERMI->currentRow();
        const int c = gridTERMI->currentColumn();
        // Row 0 and column 0 hold headers and labels, never a note to delete.
        if (r < 1 || c < 1 || r >= m_grid.rows() || c >= m_grid.columns)
            return Deletion::Refused;
        key = m_grid.at(r, c).key;
        text = m_grid.at(r, c).text;
    } else {
        const int r = gridZALEG->currentRow();
        if (r < 1 || gridZALEG->currentColumn() != 1 || r > m_overdue.rows.size())
            return Deletion::Refused;
        key = m_overdue.rows.at(r - 1).key;
        text = m_overdue.rows.at(r - 1).text;
    }
    // An empty text would leave the question without a note to name.
    if (text.isEmpty())
        return Deletion::Refused;
    // The key is taken now, with the version of the note shown: a refresh while the question is
    // open rebuilds the grid under it.
    CommandResult check;
    // Checked before the question, so the user is not asked about a note whose delete would be
    // refused.
    try {
        check = calendarDeleteRefusal(*m_e.s.database, key, user());
    } catch (const std::exception &) {
        // A note that cannot be read is not judged by its owner.
        report(QStringLiteral("UsunDok"));
        return Deletion::Refused;
    }
    if (!check.done) {
        tellResult(check.message, check.stale);
        return Deletion::Refused;
    }
    const QString question = QStringLiteral("Notatka: ") + text + QStringLiteral(" - zostanie usunięta. Usunąć notatkę?");
    // Yes is the default button, and only Yes deletes; No, Cancel and closing the box count as
    // declined.
    if (m_e.s.dialogs->message(question, QStringLiteral("Komunikat"), ui::Buttons::YesNoCancel, ui::Icon::Question,
                               ui::Button::Yes) != ui::Button::Yes)
        return Deletion::Declined;
    CommandResult deleted;
    // The earlier check does not settle it, as the note may change while the question is open. The
    // delete therefore gets the same key with its version and gives a result of its own, tested
    // below.
    if (!writeRetrying(QStringLiteral("UsunDok"), [&] { deleted = deleteFromCalendar(*m_e.s.database, key, user()); }))
        return Deletion::Refused;
    if (!deleted.done) {
        tellResult(deleted.message, deleted.stale);
        return Deletion::Refused;
    }
    refreshLocked();
    return Deletion::Deleted;
}

// ---------------------------------------------------------------- status, clipboard, marks
void karTETER::openOverdue()
{
    const int r = gridZALEG->currentRow();
    if (r < 1 || r > gridZALEG->rowCount() - 1)
        return;
    // A row past the end of the list has no entry and gives an empty key, which below stands for a
    // new note.
    const NoteKey key = r <= m_overdue.rows.size() ? m_overdue.rows.at(r - 1).key : NoteKey{};
    // Notes of the background register are not opened from this list.
    if (key.indrte == backgroundRegister())
        return;
    // Opening needs the option set to "1"; an empty row also needs the right to write, since it
    // would start a new note.
    if (!m_e.doubleClickOpens || m_e.doubleClickOpens() != u"1" || (key.numer.isEmpty() && readOnly()))
        return;
    shell::NoteEditor *e = nullptr;
    if (key.numer.isEmpty()) {
        ui::BusyCursor busy;
        if (!(e = editor()))
            return;
        // The day before today, whatever period is shown, unlike the new note of cmdNowy_Click.
        e->setData(m_e.s.clock->today().addDays(-1));
        showNoteEditor(*e);
    } else if (!(e = PoprawDok(key))) {
        return;
    }
    e->setbZmiana(false);
}


namespace {

// The texts row by row, the header row and the label column included, in the order of the grid.
QList<QStringList> gridContents(const CalendarGrid &grid)
{
    QList<QStringList> cells;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.columns; ++c)
            row << grid.at(r, c).text;
        cells << row;
    }
    return cells;
}

}  // namespace

QList<QStringList> karTETER::KarGridContents() const
{
    return gridContents(m_grid);
}

QList<QStringList> karTETER::KarWeekContents(const QDate &day) const
{
    const ViewRange week = viewRange(ViewKind::Week, day);
    // The week on screen is given from m_grid without a query, so it is as old as the last
    // refresh.
    if (m_view == ViewKind::Week && week.first == m_shownStart)
        return KarGridContents();
    if (!week.first.isValid() || !m_e.s.database || !m_e.s.database->isOpen())
        return {};
    // Another view, or another week: the week's notes as the week view would show them. Only
    // the texts are read, so the holidays, which colour the days, are not looked up.
    CalendarParams p = shownParams();
    p.view = ViewKind::Week;
    p.first = week.first;
    // Builds a separate grid and leaves m_grid and the window as they are. A failing query is not
    // caught here and reaches the caller as db::Error.
    return gridContents(scheduler::KarRefreshCalendar(*m_e.s.database, p));
}

// ---------------------------------------------------------------- toolbar and month view

void karTETER::shiftPeriod(int direction, bool key)
{
    // The day view moves by one day and the week view by seven. The registers view moves by one
    // day from the toolbar but by seven when `key` is true. The step counts from the chosen day,
    // so moving by weeks keeps the weekday.
    const int days = m_view == ViewKind::Day || (m_view == ViewKind::Registers && !key) ? 1 : 7;
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    UstawWidokGrid(m_chosenDay.addDays(direction * days));
    KarRefreshCalendar(false, false);
}

void karTETER::toolTERMI_Click(const QString &tag)
{
    const ui::UpdatesFrozen frozen(*this);
    ui::BusyCursor busy;
    try {
        if (tag == u"poprzedni" || tag == u"nastepny") {
            shiftPeriod(tag == u"nastepny" ? 1 : -1, false);
        } else if (tag == u"dzisiaj") {
            kalData->setSelectedDate(m_e.s.clock->today());
            UstawWidokGrid(m_e.s.clock->today());
            KarRefreshCalendar(false, false);
        } else if (const std::optional<ViewKind> w = viewFromName(tag)) {
            // The day and week views show the day chosen (in the week view too); the registers
            // view shows today.
            const QDate day = *w == ViewKind::Registers ? m_e.s.clock->today() : m_chosenDay;
            // Set before UstawWidokGrid, which lays out the period for m_view.
            m_view = *w;
            setViewButton();
            UstawWidokGrid(day);
            // Widths are set anew for the week and registers views, not for the day view.
            KarRefreshCalendar(false, *w != ViewKind::Day);
        } else if (tag == u"parametry") {
            // Gives the normal pointer back before the command runs, which may wait for the user.
            busy.restore();
            if (m_e.s.command)
                m_e.s.command(QStringLiteral("mnuParKolter"));
        }
    } catch (const std::exception &) {
        // A failing step is passed over; drawing and the pointer come back.
    }
}

}  // namespace kv::scheduler
