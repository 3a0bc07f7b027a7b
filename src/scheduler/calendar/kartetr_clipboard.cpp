// The calendar's clipboard: one note copied, cut and pasted, and the grids' rows as text.
#include "scheduler/calendar/kartetr.h"

#include "core/rights.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/updates_frozen.h"
#include "scheduler/calendar/note_commands.h"
#include "scheduler/notes/row_check.h"

#include <QApplication>
#include <QClipboard>
#include <QTableWidget>

#include <optional>

namespace kv::scheduler {

// Copies the note under the cursor into the note clipboard m_e.clipboard, deletes it as well for a
// cut, and pastes it at the cell under the cursor; the grids' rows are marked and exported as text
// by a separate route through the system clipboard. The copy must come before the deletion,
// because the note has to be read while it is still there. Marking paints the cells itself, as the
// grids allow a single selected cell, and tags them under Qt::UserRole; eventFilter() reads that
// tag on a mouse release in gridTERMI and refreshes the calendar.
void karTETER::RTKopiuj(const QString &opcja)
{
    const bool inOverdue = focusWidget() == gridZALEG;
    const bool cut = opcja == u"wytnij";
    // Taken before the copy below overwrites the clipboard, and for a cut alone, since a plain
    // copy has nothing to restore.
    const std::optional<TerSchowek> before = cut && m_e.clipboard ? std::optional(*m_e.clipboard) : std::nullopt;
    if (m_e.clipboard && m_e.s.database) {
        try {
            scheduler::RTKopiuj(*m_e.s.database, keyUnderCursor(), *m_e.clipboard);
        } catch (const std::exception &) {
            report(QStringLiteral("RTKopiuj"));
        }
    }
    if (!cut)
        return;
    // A cut the calendar refuses leaves the clipboard as it was: the note stays where it is, and
    // is not there to be pasted a second time. Declined by the user, it stays copied.
    if (deleteShown(inOverdue ? QStringLiteral("zaleg") : QStringLiteral("termi")) == Deletion::Refused && before)
        *m_e.clipboard = *before;
}

// A clipboard whose Indrte is zero or less counts as empty.
bool karTETER::clipboardHeld() const { return m_e.clipboard && m_e.clipboard->Indrte > 0; }

void karTETER::RTWklej()
{
    if (!clipboardHeld() || !m_e.s.database)
        return;
    if (readOnly()) {
        tellViewOnly(core::viewOnlySaveMessage());
        return;
    }
    Paste w;
    w.data = cellDate();
    w.hour = cellHour();
    w.rejestr = rejestr();
    // In the register view the column under the cursor names the register; column 0 holds the
    // labels, so there the calendar's own register stays.
    if (m_view == ViewKind::Registers && gridTERMI->currentColumn() > 0)
        w.rejestr = m_grid.columnRegisters.value(gridTERMI->currentColumn());
    const ColumnRegister shown = shownRegister(w.rejestr);
    w.registerName = shown.nazwa;
    w.registerStored = shown.stored;
    w.user = user();
    w.now = m_e.s.clock->now();
    PasteResult result;
    // The lambda fills result; when the write fails there is nothing to tell or refresh.
    if (!writeRetrying(QStringLiteral("RTWklej"), [&] {
            ui::BusyCursor busy;
            result = scheduler::RTWklej(*m_e.s.database, *m_e.clipboard, w, m_e.s.dialogs ? checkAgainstSchema(*m_e.s.dialogs) : RowCheck{});
        }))
        return;
    showAll(result.message);
    if (result.registerGone)
        registerGone();
    else if (result.pasted)
        refreshLocked();
}

void karTETER::ZaznaczFGrid(const QString &grid)
{
    QTableWidget *t = grid == u"gridZALEG" ? gridZALEG : grid == u"gridTERMI" ? gridTERMI : nullptr;
    if (!t)
        return;
    ui::BusyCursor busy;
    const ui::UpdatesFrozen frozen(*this);
    for (int r = 1; r < t->rowCount(); ++r) {
        for (int c = 1; c < t->columnCount(); ++c) {
            QTableWidgetItem *item = t->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                t->setItem(r, c, item);
            }
            item->setBackground(palette().color(QPalette::Highlight));
            item->setForeground(palette().color(QPalette::HighlightedText));
            item->setData(Qt::UserRole, true);
        }
    }
    t->setCurrentCell(0, 0);
}

void karTETER::KopiujFGrid(const QString &grid)
{
    QTableWidget *t = grid == u"gridZALEG" ? gridZALEG : grid == u"gridTERMI" ? gridTERMI : nullptr;
    if (!t)
        return;
    if (m_e.statusText)
        m_e.statusText(QStringLiteral("Kopiowanie wierszy do schowka...."));
    // The calendar's cells as they were built (a header keeps its CR LF); the list's as shown.
    QList<QList<QString>> cells;
    for (int r = 0; r < t->rowCount(); ++r) {
        QList<QString> row;
        for (int c = 0; c < t->columnCount(); ++c) {
            // setCell() strips the carriage returns from the shown items, hence m_grid here. A
            // cell outside m_grid or without an item still adds a string, so that the columns stay
            // aligned.
            if (t == gridTERMI && r < m_grid.rows() && c < m_grid.columns)
                row << m_grid.at(r, c).text;
            else
                row << (t->item(r, c) ? t->item(r, c)->text() : QString());
        }
        cells << row;
    }
    t->setCurrentCell(0, 0);
    QApplication::clipboard()->setText(gridText(cells));
    refreshLocked();
    if (m_e.statusText)
        m_e.statusText(QString());
}

}  // namespace kv::scheduler
