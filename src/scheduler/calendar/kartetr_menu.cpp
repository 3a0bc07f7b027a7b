// The calendar's pop-up menu and the note status it sets.
#include "scheduler/calendar/kartetr.h"

#include "core/rights.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "scheduler/calendar/note_commands.h"
#include "scheduler/notes/card_list.h"
#include "scheduler/notes/status_menu.h"

#include <QMenu>
#include <QTableWidget>

namespace kv::scheduler {

// Works out the entries' states anew at each opening, from the cell under globalPos and the model
// row behind it, then hands one menu to showMenu. `editable` tells whether the note may be changed
// and `text` whether the cell shows anything; the entries that change a note need both, while
// mnuRTKopiuj needs the text alone.
void karTETER::ShowCalendarMenu(QTableWidget *grid, const QPoint &globalPos, bool withModifier)
{
    QMenu *menu = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTerminarz")) : nullptr;
    QMenu *statuses = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTStatus")) : nullptr;
    if (!menu)
        return;
    grid->setFocus();
    const QPoint pos = grid->viewport()->mapFromGlobal(globalPos);
    const int r = grid->rowAt(pos.y());
    const int c = grid->columnAt(pos.x());
    // rowAt and columnAt give -1 beyond the cells, and the cursor then stays where it was.
    // Otherwise it has to move to the clicked cell, because ZmienRTStatus takes its note from the
    // cursor, not from the click.
    if (r >= 0 && c >= 0)
        grid->setCurrentCell(r, c);
    bool editable = true;
    QString status;
    if (grid == gridTERMI) {
        if (r < 0 || c < 0 || r >= m_grid.rows() || c >= m_grid.columns)
            editable = false;
        else {
            editable = m_grid.at(r, c).key.indrte != backgroundRegister();
            status = m_grid.at(r, c).status;
        }
    } else {
        // Overdue rows sit one lower in the widget than in the list, so row 0 holds no note: with
        // three notes, rows 1 to 3 are valid and row 3 reads rows.at(2).
        if (r < 1 || r > m_overdue.rows.size())
            editable = false;
        else {
            editable = m_overdue.rows.at(r - 1).key.indrte != backgroundRegister();
            status = m_overdue.rows.at(r - 1).status;
        }
    }
    const auto action = [menu](const QString &name) -> QAction * {
        for (QAction *a : menu->actions()) {
            if (a->objectName() == name)
                return a;
        }
        return nullptr;
    };
    const auto enable = [&action](const QString &name, bool on) {
        if (QAction *a = action(name))
            a->setEnabled(on);
    };
    const bool allowed = !readOnly();
    // View-only mode overrides whatever the cell allowed; copying stays open because it does not
    // look at `editable`.
    if (!allowed)
        editable = false;
    enable(QStringLiteral("mnuRTWklej"), allowed && clipboardHeld());
    enable(QStringLiteral("mnuRTNowy"), allowed);
    QTableWidgetItem *item = r >= 0 && c >= 0 ? grid->item(r, c) : nullptr;
    const bool text = item && !item->text().isEmpty();
    if (QAction *a = statuses ? statuses->menuAction() : nullptr)
        a->setEnabled(text && editable);
    for (const QString &n : {QStringLiteral("mnuRTWytnij"), QStringLiteral("mnuRTPopraw"), QStringLiteral("mnuRTUsun")})
        enable(n, text && editable);
    enable(QStringLiteral("mnuRTKopiuj"), text);
    enable(QStringLiteral("mnuRTKopiujWiersze"), item && item->data(Qt::UserRole).toBool());
    enable(QStringLiteral("mnuRTDrukuj"), !m_e.mayPrint || m_e.mayPrint());
    QList<NoteStatus> durations;
    if (statuses) {
        try {
            durations = noteStatuses(*m_e.s.database);
        } catch (const std::exception &) {
            durations.clear();  // the menu offers no status, and no status is changed
        }
        fillStatusMenu(*statuses, durations, status);
    }
    // An empty status list, which is also what a failed read leaves, falls back to the main menu
    // even with the modifier held.
    QMenu *shown = withModifier && statuses && !durations.isEmpty() ? statuses : menu;
    if (m_e.s.showMenu)
        m_e.s.showMenu(shown, globalPos);
    if (statuses)
        trimStatusMenu(*statuses);
}

void karTETER::ZmienRTStatus(int index)
{
    if (!m_e.s.database)
        return;
    if (readOnly()) {
        tellViewOnly(core::viewOnlySaveMessage());
        return;
    }
    QMenu *menu = m_e.s.menu ? m_e.s.menu(QStringLiteral("mnuRTStatus")) : nullptr;
    const QList<QAction *> entries = menu ? menu->actions() : QList<QAction *>();
    // The index counts all actions of the menu; one without valid data carries no status id and is
    // passed over in silence.
    if (index < 0 || index >= entries.size() || !entries.at(index)->data().isValid())
        return;
    const NoteKey key = keyUnderCursor();
    if (key.isEmpty()) {
        if (m_e.s.dialogs)
            m_e.s.dialogs->message(QStringLiteral("Brak notatki w kartotece. Zmiana statusu niewykonalna."), QString(),
                                   ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    CommandResult result;
    // A failed update leaves the note as it was and is not reported; a write lock held by another
    // user is told, with "Ponów".
    if (!writeRetrying(QString(), [&] {
            // The clock is read inside the lambda, so a repeated attempt is stamped with its own
            // moment, while the key stays the one taken before the first attempt.
            result = setStatusFromCalendar(*m_e.s.database, key, entries.at(index)->data().toInt(), m_e.s.clock->now(), user());
        }))
        return;
    if (!result.done) {
        tellResult(result.message, result.stale);
        return;
    }
    refreshLocked();
}

}  // namespace kv::scheduler
