// The calendar window's keys and mouse: the grids' keys, double clicks, and notes dragged to
// another band, day or register.
#include "scheduler/calendar/kartetr.h"

#include "core/rights.h"
#include "platform/ui/updates_frozen.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDrag>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>

namespace kv::scheduler {

namespace {

// Turns keys and mouse events on the grids, the tool bar and the month view into calendar
// commands, and carries a dragged note from press to drop. In eventFilter() a press arms the drag,
// and a move past the threshold calls startDrag(), which records the note in m_dragged and its
// origin in drag_wiersz, drag_kolumna and drag_data. A drop on gridTERMI or on a day of the month
// view hands that note to MoveNote(). A successful move sets drag_wiersz and drag_kolumna back to
// zero, which means that no drag is pending.
const QString kMime = QStringLiteral("application/x-korvelin-notatka");

// A drag picture: an arrow with a small note, or a crossed circle.
QPixmap dragPixmap(bool allowed)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    if (allowed) {
        g.setPen(Qt::black);
        g.setBrush(QColor(255, 255, 200));
        g.drawRect(10, 12, 18, 14);
        g.drawLine(13, 17, 25, 17);
        g.drawLine(13, 21, 22, 21);
        g.setBrush(Qt::white);
        const QPoint arrow[] = {{0, 0}, {0, 12}, {3, 9}, {6, 14}, {8, 13}, {5, 8}, {9, 8}};
        g.drawPolygon(arrow, 7);
    } else {
        g.setPen(QPen(Qt::red, 3));
        g.drawEllipse(5, 5, 22, 22);
        g.drawLine(9, 23, 23, 9);
    }
    return p;
}

// The month view's cell of the first of the month shown: the first cell numbered 1 (the days of
// the month before, drawn ahead of it, are its last days).
QModelIndex firstOfMonth(const QAbstractItemModel &model)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c) {
            // The next month's 1 may be on the same page, but further down, so a search row by row
            // meets the right one first.
            if (model.index(r, c).data().toString() == u"1")
                return model.index(r, c);
        }
    }
    return {};
}

}  // namespace

void karTETER::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button so that its handler closes the surrounding QMdiSubWindow where
        // there is one.
        cmdZamknij->click();
        return;
    }
    // F5 let through by the widget that has the focus (a button just pressed, the month calendar,
    // the one a closed message box gave the focus back to) refreshes as it does in the grids.
    if (event->key() == Qt::Key_F5 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        KarRefreshLocked();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true consumes the event; a break hands it on, so the widget still does its own work
// with it. Keys are matched on the grid itself, mouse and drag events on its viewport.
bool karTETER::eventFilter(QObject *watched, QEvent *event)
{
    QTableWidget *grid = nullptr;
    for (QTableWidget *t : {gridTERMI, gridZALEG}) {
        // The month view gets this filter before build() creates the grids, so the pointers are
        // checked first.
        if (t && (watched == t || watched == t->viewport()))
            grid = t;
    }
    QTableView *calendarView = kalData ? kalData->findChild<QTableView *>() : nullptr;
    const bool calendar = calendarView && (watched == calendarView || watched == calendarView->viewport());
    // Valid for drag enter, drag move and drop events alone, because of the cast. A drag from
    // another application has no source widget and so is not ours.
    const auto ours = [&] {
        auto *source = qobject_cast<QWidget *>(static_cast<QDropEvent *>(event)->source());
        return source == gridTERMI || source == gridZALEG;
    };

    switch (event->type()) {
    case QEvent::Resize:
        if (grid && watched == grid->viewport())
            gridAreaResized(watched);
        break;
    case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (grid && watched == grid) {
            const bool onTermi = grid == gridTERMI;
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (onTermi) {
                    cmdPopraw_Click();
                } else {
                    openOverdue();
                }
                return true;
            case Qt::Key_Insert:
                if (onTermi) {
                    cmdNowy_Click();
                    return true;
                }
                break;
            case Qt::Key_Delete:
                UsunDok(onTermi ? QStringLiteral("termi") : QStringLiteral("zaleg"));
                return true;
            case Qt::Key_F5:
                KarRefreshLocked();
                return true;
            case Qt::Key_Minus:
            case Qt::Key_Plus:
                // Plus and minus turn the period from the numeric keypad alone; those of the main
                // keys go on to the grid.
                if (onTermi && (k->modifiers() & Qt::KeypadModifier)) {
                    shiftPeriod(k->key() == Qt::Key_Plus ? 1 : -1, true);
                    return true;
                }
                break;
            default:
                break;
            }
        }
        break;
    }
    // Acts on the release because the month view has moved its date on the press, so
    // selectedDate() is already the new day.
    case QEvent::KeyRelease:
        if (calendar && watched == calendarView) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
                const ui::UpdatesFrozen frozen(*this);
                UstawWidokGrid(kalData->selectedDate());
                KarRefreshCalendar(false, false);
            }
        }
        break;
    case QEvent::FocusOut:
        if (watched == gridTERMI)
            m_lastGrid = QStringLiteral("termi");
        else if (watched == gridZALEG)
            m_lastGrid = QStringLiteral("zaleg");
        break;
    case QEvent::MouseButtonPress:
        if (grid && watched == grid->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            // The right button is consumed here and arms no drag. Other presses go on to the grid,
            // which makes the pressed cell current, and startDrag() reads that cell.
            if (m->button() == Qt::RightButton) {
                ShowCalendarMenu(grid, m->globalPosition().toPoint(), m->modifiers() != Qt::NoModifier);
                return true;
            }
            m_press = m->position().toPoint();
            m_pressed = grid;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (grid == gridTERMI && watched == grid->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            const int r = grid->rowAt(m->position().toPoint().y());
            const int c = grid->columnAt(m->position().toPoint().x());
            QTableWidgetItem *item = r >= 0 && c >= 0 ? grid->item(r, c) : nullptr;
            // A cell tagged by ZaznaczFGrid() shows marking colours; the refresh puts the
            // calendar's own look back.
            if (item && item->data(Qt::UserRole).toBool())
                KarRefreshLocked();
        }
        m_pressed = nullptr;
        break;
    case QEvent::MouseMove:
        if (grid && watched == grid->viewport() && m_pressed == grid) {
            const auto *m = static_cast<QMouseEvent *>(event);
            // The distance is horizontal plus vertical: with a threshold of 10, a move of 4 across
            // and 6 down starts the drag. A second button held down prevents it.
            if (m->buttons() == Qt::LeftButton &&
                (m->position().toPoint() - m_press).manhattanLength() >= QApplication::startDragDistance()) {
                // Disarmed before startDrag(), which does not return until the drag is over.
                m_pressed = nullptr;
                startDrag(grid);
                return true;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (grid && watched == grid->viewport()) {
            const auto *m = static_cast<QMouseEvent *>(event);
            if (grid == gridZALEG) {
                openOverdue();
                return true;
            }
            if (grid->rowAt(m->position().toPoint().y()) == 0) {
                const int c = grid->columnAt(m->position().toPoint().x());
                // Column 0 holds the labels, so column 1 is the first day shown: column 3 gives
                // m_shownStart plus 2 days. The day must be set before the switch to the day view.
                if (m_view == ViewKind::Week && c > 0)
                    m_chosenDay = m_shownStart.addDays(c - 1);
                toolTERMI_Click(QStringLiteral("dzien"));
                return true;
            }
            if (m_e.doubleClickOpens && m_e.doubleClickOpens() == u"1")
                cmdPopraw_Click();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (!ours())
            break;
        if (watched == toolTERMI) {
            m_dragIcon = QStringLiteral("no");
            static_cast<QDragMoveEvent *>(event)->ignore();
            return true;
        }
        if (grid && watched == grid->viewport()) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            const QPoint p = e->position().toPoint();
            const int r = grid->rowAt(p.y());
            const int c = grid->columnAt(p.x());
            if (grid == gridTERMI) {
                m_dragIcon = QStringLiteral("move");
                if (qobject_cast<QWidget *>(e->source()) == gridZALEG)
                    gridTERMI->setFocus();
                // Drag moves arrive in a stream, so the current cell is set just when the pointer
                // enters another one. drop() falls back on this cell when the pointer is over
                // none.
                if (r >= 0 && c >= 0 && (r != gridTERMI->currentRow() || c != gridTERMI->currentColumn()))
                    gridTERMI->setCurrentCell(r, c);
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                // The overdue list takes no drops; its current row still follows a note dragged
                // from it.
                m_dragIcon = QStringLiteral("no");
                if (qobject_cast<QWidget *>(e->source()) == gridZALEG && r >= 0 && r != gridZALEG->currentRow())
                    gridZALEG->setCurrentCell(r, gridZALEG->currentColumn());
                e->ignore();
            }
            return true;
        }
        if (calendar && watched == calendarView->viewport()) {
            auto *e = static_cast<QDragMoveEvent *>(event);
            m_dragIcon = QStringLiteral("move");
            // The chosen day follows the pointer within the month shown. A day of the month
            // before or after (drawn grey) is not chosen: choosing it would turn the page under
            // the pointer, so the day chosen when the drag began is chosen again, not the last
            // one the pointer crossed. The highlight stands on the day under the pointer all the
            // same, grey or not: the day the drop takes.
            const QPoint p = e->position().toPoint();
            const QDate d = dateUnderMouse(p);
            if (d.isValid()) {
                const bool shownMonth = d.month() == kalData->monthShown() && d.year() == kalData->yearShown();
                const QDate chosen = shownMonth ? d : m_chosenBeforeDrag;
                if (chosen.isValid() && chosen != kalData->selectedDate()) {
                    // Keeps kalData's signals quiet while the pointer merely crosses the days.
                    const QSignalBlocker quiet(kalData);
                    kalData->setSelectedDate(chosen);
                }
            }
            if (d.isValid())
                highlightDay(calendarView->indexAt(p));
            e->setDropAction(Qt::MoveAction);
            e->accept();
            return true;
        }
        break;
    case QEvent::DragLeave:
        // An invalid index puts the highlight back on the chosen day.
        if (calendar && watched == calendarView->viewport())
            highlightDay({});
        break;
    case QEvent::Drop:
        if (!ours())
            break;
        if (grid && watched == grid->viewport()) {
            auto *e = static_cast<QDropEvent *>(event);
            if (drop(grid, e))
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        if (calendar && watched == calendarView->viewport()) {
            auto *e = static_cast<QDropEvent *>(event);
            const QDate d = dateUnderMouse(e->position().toPoint());
            // MoveNote() stands last so that nothing is written without a pending drag, a valid
            // day and a day other than the note's own. The empty label names no band, and the
            // note's own register is passed on.
            if (d.isValid() && drag_wiersz > 0 && drag_kolumna > 0 && d != drag_data &&
                MoveNote(m_dragged, d, QString(), m_dragged.indrte)) {
                drag_wiersz = 0;
                drag_kolumna = 0;
                refreshLocked();
            }
            highlightDay({});
            // Ignored even after a successful move; startDrag() does not use the result of exec(),
            // so nothing here depends on it.
            e->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- drag and drop

void karTETER::startDrag(QTableWidget *source)
{
    const int r = source->currentRow();
    const int c = source->currentColumn();
    QTableWidgetItem *item = r >= 0 && c >= 0 ? source->item(r, c) : nullptr;
    // An empty cell has no note to drag.
    if (!item || item->text().isEmpty())
        return;
    if (source == gridTERMI) {
        // The bounds are checked before at(), and a note of the background register cannot be
        // dragged.
        if (r >= m_grid.rows() || c >= m_grid.columns || m_grid.at(r, c).key.indrte == backgroundRegister())
            return;
        drag_wiersz = r;
        drag_kolumna = c;
        m_dragged = m_grid.at(r, c).key;
        drag_data = columnDate(m_view, m_shownStart, c);
        m_dragIcon = QStringLiteral("move");
    } else {
        // Row 0 is the header, so row 3 shows rows.at(2). With 5 notes, row 6 is the filler and is
        // turned away here.
        if (r < 1 || r > m_overdue.rows.size() || m_overdue.rows.at(r - 1).key.indrte == backgroundRegister())
            return;
        // Not a position in the list: the drop handlers need both values above zero to see a
        // pending drag.
        drag_wiersz = 100;
        drag_kolumna = 100;
        m_dragged = m_overdue.rows.at(r - 1).key;
        drag_data = m_overdue.rows.at(r - 1).data;
        m_dragIcon = QStringLiteral("no");
    }
    // Kept for drag moves over grey days, which choose this day again.
    m_chosenBeforeDrag = kalData->selectedDate();
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    // The drop handlers here read m_dragged, not this data, which carries just the note's numer.
    data->setData(kMime, m_dragged.numer.toUtf8());
    drag->setMimeData(data);
    drag->setDragCursor(dragPixmap(true), Qt::MoveAction);
    drag->setDragCursor(dragPixmap(false), Qt::IgnoreAction);
    // Runs its own event loop until the drop, and eventFilter() handles the drag events meanwhile,
    // so the members above must be set by now.
    drag->exec(Qt::MoveAction);
}

QDate karTETER::dateUnderMouse(const QPoint &pos) const
{
    auto *view = kalData->findChild<QTableView *>();
    if (!view)
        return {};
    const QModelIndex target = view->indexAt(pos);
    // A cell with text that is no number, such as a day name, gives 0 and no date.
    if (!target.isValid() || target.data().toString().toInt() <= 0)
        return {};
    // The days run row by row from the first of the month shown.
    const QModelIndex first = firstOfMonth(*view->model());
    if (!first.isValid())
        return {};
    // With the 1st at row 1, column 4, the cell at row 2, column 2 is 7 - 2 = 5 days later, the
    // 6th. Cells ahead of the 1st give a negative offset and so fall in the month before.
    const QDate d = QDate(kalData->yearShown(), kalData->monthShown(), 1)
                        .addDays((target.row() - first.row()) * 7 + (target.column() - first.column()));
    // The number drawn must agree with the day worked out; a cell that is not a day of the page
    // gives an invalid date.
    return d.day() == target.data().toInt() ? d : QDate();
}

void karTETER::highlightDay(const QModelIndex &cell)
{
    auto *view = kalData->findChild<QTableView *>();
    if (!view || !view->selectionModel())
        return;
    QModelIndex shown = cell;
    if (!shown.isValid()) {
        // The chosen day's cell: the days run row by row over the last seven columns.
        const QModelIndex first = firstOfMonth(*view->model());
        const QDate chosen = kalData->selectedDate();
        // A chosen day outside the month shown has no cell that can be worked out below, so the
        // highlight stays where it is.
        if (!first.isValid() || chosen.month() != kalData->monthShown() || chosen.year() != kalData->yearShown())
            return;
        // Columns ahead of the last seven are not days and are left out of the count. With 7
        // columns, the 1st at row 1, column 4 and the 10th chosen, at is 7 + 4 + 9 = 20, which is
        // row 2, column 6.
        const int days = view->model()->columnCount() - 7;
        const int at = first.row() * 7 + first.column() - days + chosen.day() - 1;
        shown = view->model()->index(at / 7, days + at % 7);
    }
    if (shown.isValid() && view->selectionModel()->currentIndex() != shown)
        view->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
}

// Returns true just when the note has moved. The callers then clear the pending drag and refresh,
// as this method does not redraw the grids itself.
bool karTETER::MoveNote(const NoteKey &key, const QDate &data, const QString &label, qint32 rejestr)
{
    if (!m_e.s.database)
        return false;
    if (readOnly()) {
        tellViewOnly(core::viewOnlySaveMessage());
        return false;
    }
    MoveResult w;
    // The database refusing the move leaves the note where it was, unreported.
    if (!writeRetrying(QString(), [&] {
            const ColumnRegister target = shownRegister(rejestr);
            w = scheduler::MoveNote(*m_e.s.database, {key, data, label, rejestr, target.nazwa, target.stored}, hours(), user());
        }))
        return false;
    // Told before the return, so a move that was turned down still gives its message.
    tellResult(w.message, w.stale);
    if (w.registerGone)
        registerGone();
    return w.moved;
}

bool karTETER::drop(QTableWidget *target, QDropEvent *event)
{
    if (target != gridTERMI || drag_wiersz <= 0 || drag_kolumna <= 0)
        return false;
    // The cell under the pointer where the button was released, which the drag made current.
    const QPoint at = event->position().toPoint();
    // Outside the cells rowAt() or columnAt() gives -1, and the cell made current during the drag
    // stands.
    if (const int r = gridTERMI->rowAt(at.y()), c = gridTERMI->columnAt(at.x()); r >= 0 && c >= 0)
        gridTERMI->setCurrentCell(r, c);
    const int r = gridTERMI->currentRow();
    const int c = gridTERMI->currentColumn();
    // Dropped where it was picked up, the note stays and nothing is written.
    if (r == drag_wiersz && c == drag_kolumna)
        return false;
    // Columns stand for registers in the register view alone; the other views pass 0.
    const qint32 targetRegister = m_view == ViewKind::Registers ? m_grid.columnRegisters.value(c) : 0;
    // The column gives the new date and the row's label the new band. On failure the drag values
    // stay as they are and the drop is ignored.
    if (!MoveNote(m_dragged, columnDate(m_view, m_shownStart, c), m_grid.label(r), targetRegister))
        return false;
    drag_wiersz = 0;
    drag_kolumna = 0;
    refreshLocked();
    return true;
}

}  // namespace kv::scheduler
