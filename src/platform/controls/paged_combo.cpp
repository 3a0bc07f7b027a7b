/*
 * Shows a long paged list in a combo box while holding a small part of it: the model carries the
 * chosen entry alone when closed and a stretch of neighbouring entries when open. Keys and the
 * wheel in the closed list read one entry and pass it to choose, which sets m_chosen and raises
 * valueChanged. Opening fills the stretch around the chosen entry, and scrolling or keys then
 * extend it at either end. A row taken in the drop-down is told after hidePopup has begun, so
 * m_closing keeps the rows in place until taken, or a queued timer, brings the list back to the
 * chosen entry.
 */
#include "platform/controls/paged_combo.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <utility>

namespace kv::controls {

namespace {

// How near an edge of the entries held the view may come before the next page is read there.
constexpr int kEdge = 20;

}  // namespace

// The entries the list holds: a stretch of the list (closed, the chosen entry alone), with the
// empty choice before them when they begin at the list's top.
class PagedCombo::Held : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent asks for the children of an entry, and a flat list has none.
        return parent.isValid() ? 0 : emptyRows() + int(m_entries.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        // With the empty choice shown, row 0 gives -1 here and row 1 gives entry 0.
        const int at = index.row() - emptyRows();
        if (at < 0)
            return emptyText;
        return at < m_entries.size() ? QVariant(m_entries.at(at).text) : QVariant();
    }

    // The empty choice takes a row just while the stretch held begins at the list's top, so a row
    // number is not an entry's position until this is subtracted.
    int emptyRows() const { return withEmpty && m_atStart ? 1 : 0; }
    bool atStart() const { return m_atStart; }
    bool atEnd() const { return m_atEnd; }
    const QList<grid::PagedEntry> &entries() const { return m_entries; }
    // The row of an entry held, -1 when none holds it.
    int rowOf(const QVariant &code) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).code == code)
                return emptyRows() + int(i);
        }
        return -1;
    }
    std::optional<grid::PagedEntry> entryAt(int row) const
    {
        // The empty choice and a row out of range, such as -1 for no current row, both give
        // nothing.
        const int at = row - emptyRows();
        if (at < 0 || at >= m_entries.size())
            return std::nullopt;
        return m_entries.at(at);
    }

    void reset(QList<grid::PagedEntry> entries, bool atStart, bool atEnd)
    {
        beginResetModel();
        m_entries = std::move(entries);
        m_atStart = atStart;
        m_atEnd = atEnd;
        endResetModel();
    }
    void append(const QList<grid::PagedEntry> &more, bool atEnd)
    {
        if (!more.isEmpty()) {
            // The row numbers are worked out before the entries go in: with 100 entries and the
            // empty choice held, 100 more become rows 101 to 200.
            beginInsertRows({}, rowCount(), rowCount() + int(more.size()) - 1);
            m_entries += more;
            endInsertRows();
        }
        m_atEnd = atEnd;
    }
    // `more` nearest first, as a backward read gives them; gives the rows added before the first
    // held (the empty choice among them once the list's top is reached).
    int prepend(const QList<grid::PagedEntry> &more, bool atStart)
    {
        // Reaching the top brings in the empty choice as a row of its own: 30 entries read then
        // add 31 rows, and a read that finds nothing more still adds 1.
        const int added = int(more.size()) + (atStart && withEmpty ? 1 : 0);
        if (added > 0) {
            beginInsertRows({}, 0, added - 1);
            for (const grid::PagedEntry &e : more)
                m_entries.prepend(e);
            // Has to change before endInsertRows: rowCount counts the empty choice by it, and the
            // views may ask for the count as soon as the insertion ends.
            m_atStart = atStart;
            endInsertRows();
        }
        m_atStart = atStart;
        return added;
    }
    // Lets go of `count` entries at the top (with the empty choice), or at the bottom; gives the
    // rows taken away.
    int dropFront(int count)
    {
        count = std::min(count, int(m_entries.size()));
        // The empty choice goes with the top: dropping 100 entries then takes away 101 rows, the
        // number by which the caller has to move the scroll bar.
        const int rows = count + emptyRows();
        if (rows == 0)
            return 0;
        beginRemoveRows({}, 0, rows - 1);
        m_entries.remove(0, count);
        m_atStart = false;
        endRemoveRows();
        return rows;
    }
    void dropBack(int count)
    {
        count = std::min(count, int(m_entries.size()));
        if (count == 0)
            return;
        beginRemoveRows({}, rowCount() - count, rowCount() - 1);
        m_entries.remove(m_entries.size() - count, count);
        // The list's end is no longer held, so coming near the bottom again makes edges read
        // forward once more.
        m_atEnd = false;
        endRemoveRows();
    }

    bool withEmpty = false;
    QString emptyText;

private:
    QList<grid::PagedEntry> m_entries;
    bool m_atStart = true;
    bool m_atEnd = true;
};

PagedCombo::PagedCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    // The width comes from the minimum length and not from the entries held, which change with
    // every page; otherwise the field would resize as the user scrolls.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    m_held = new Held(this);
    setModel(m_held);
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    // One unit of the scroll bar is then one row, which lets readForward and readBackward correct
    // its value by a number of rows.
    view()->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The open drop-down's keys go to the view and not to keyPressEvent, so eventFilter handles
    // them.
    view()->installEventFilter(this);
    connect(view()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { edges(); });
    connect(this, &QComboBox::activated, this, &PagedCombo::taken);
    holdChosen();
}

PagedCombo::~PagedCombo() = default;

void PagedCombo::setPages(std::shared_ptr<const grid::EntryPages> pages)
{
    // The rows in an open drop-down came from the old pages, so it closes before these are
    // replaced.
    hidePopup();
    m_pages = std::move(pages);
}

template<typename Read>
bool PagedCombo::reading(Read &&read) const
{
    // No pages gives false without a beep; the reads passed in may therefore use m_pages
    // unchecked.
    if (!m_pages)
        return false;
    try {
        read();
        return true;
    } catch (const std::exception &) {
        // A read refused (another user's write held it past the busy time): nothing moves.
        QApplication::beep();
        return false;
    }
}

QAbstractItemView *PagedCombo::popupList() const { return m_open && view()->isVisible() ? view() : nullptr; }

void PagedCombo::setValue(const QVariant &code)
{
    std::optional<grid::PagedEntry> entry;
    // The code already chosen needs no read.
    if (m_chosen && m_chosen->code == code)
        entry = m_chosen;
    else if (code.isValid() && !code.isNull() && m_pages)
        reading([&] { entry = m_pages->find(code); });
    choose(entry);
}

QString PagedCombo::ItemText() const { return m_chosen ? m_chosen->text : (m_canBeNull ? m_nullString : QString()); }

void PagedCombo::Refresh()
{
    if (!m_chosen || !m_pages)
        return;
    std::optional<grid::PagedEntry> entry;
    // A failed read keeps the choice, while a read that worked and found no entry clears it.
    if (reading([&] { entry = m_pages->find(m_chosen->code); }))
        choose(entry);
}

void PagedCombo::setCanbenull(bool canBeNull)
{
    m_canBeNull = canBeNull;
    m_held->withEmpty = canBeNull;
    holdChosen();
}

void PagedCombo::setNullstring(const QString &text)
{
    m_nullString = text;
    m_held->emptyText = text;
    holdChosen();
}

void PagedCombo::choose(const std::optional<grid::PagedEntry> &entry)
{
    const QVariant before = Value();
    m_chosen = entry;
    // While the drop-down is open or closing, the model has to keep its rows: the row number that
    // activated brings refers to them.
    if (!m_open && !m_closing)
        holdChosen();
    const QVariant now = Value();
    // Validity is compared apart from the value, so going from no choice to a chosen code, or
    // back, counts as a change.
    if (before.isValid() != now.isValid() || before != now)
        Q_EMIT valueChanged();
}

void PagedCombo::holdChosen()
{
    // Rebuilding the rows moves the current index though the user chose nothing, so the combo
    // box's own signals are held back. The model's signals still reach the view.
    const QSignalBlocker quiet(this);
    m_held->reset(m_chosen ? QList<grid::PagedEntry>{*m_chosen} : QList<grid::PagedEntry>(), true, true);
    // The chosen entry is row 1 below the empty choice and row 0 without it. With nothing chosen,
    // the index is 0 on the empty choice, or -1 when there is none.
    setCurrentIndex(m_chosen ? m_held->emptyRows() : (m_canBeNull ? 0 : -1));
}

void PagedCombo::step(bool forwards)
{
    // Nothing lies before the empty choice. Forwards from it is allowed and reads from the list's
    // top, which gives the first entry.
    if (!forwards && !m_chosen)
        return;
    QList<grid::PagedEntry> next;
    if (!reading([&] {
            next = m_pages->read(m_chosen ? std::optional<QVariantList>(m_chosen->place) : std::optional<QVariantList>(),
                                 !forwards, 1);
        }))
        return;
    // An empty read means the end in that direction: past the last entry the choice stays, before
    // the first it becomes the empty choice if that is allowed.
    if (!next.isEmpty())
        choose(next.constFirst());
    else if (!forwards && m_canBeNull)
        choose(std::nullopt);  // before the first entry: the empty choice
}

void PagedCombo::chooseFirst()
{
    // The empty choice stands before the first entry, and taking it needs no read.
    if (m_canBeNull) {
        choose(std::nullopt);
        return;
    }
    QList<grid::PagedEntry> first;
    if (reading([&] { first = m_pages->read(std::nullopt, false, 1); }) && !first.isEmpty())
        choose(first.constFirst());
}

void PagedCombo::chooseLast()
{
    QList<grid::PagedEntry> last;
    // A backward read without a starting place begins at the list's end, so its one entry is the
    // last.
    if (reading([&] { last = m_pages->read(std::nullopt, true, 1); }) && !last.isEmpty())
        choose(last.constFirst());
}

std::optional<grid::PagedEntry> PagedCombo::typedSearch(const QString &text, const std::optional<grid::PagedEntry> &from)
{
    // The time runs from the previous key and starts anew with each one, so slow typing begins a
    // new text however long the old one was.
    const bool goOn = m_typedAt.isValid() && m_typedAt.elapsed() < QApplication::keyboardInputInterval();
    m_typedAt.start();
    m_typed = goOn ? m_typed + text : text;
    // The same key again and again goes from one entry of that letter to the next.
    const bool sameKey = m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size();
    // "kk" typed quickly searches for "k" again after `from`, and so moves on; "ko" searches for
    // the whole text.
    const QString typed = sameKey ? QString(m_typed.front()) : m_typed;
    // A longer text may still fit the entry reached: on "Kowal", "k" then "o" stays there without
    // a read, where a search after `from` would skip it.
    if (goOn && !sameKey && from && grid::beginsWithTyped(from->text, typed))
        return from;
    std::optional<grid::PagedEntry> found;
    reading([&] {
        found = m_pages->search(typed, from ? std::optional<QVariantList>(from->place) : std::optional<QVariantList>());
    });
    return found;
}

void PagedCombo::showPopup()
{
    if (!m_pages)
        return;
    // The rows are read before the drop-down appears; if that fails, it stays closed.
    if (!(m_chosen ? reading([&] { openAround(*m_chosen); }) : reading([&] { openTop(); })))
        return;
    // The chosen entry is the combo's current row, which the drop-down opens on; the rows are read
    // again at an edge only once the drop-down stands on it, as the user scrolls.
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(m_chosen ? m_held->rowOf(m_chosen->code) : (m_canBeNull ? 0 : -1));
    }
    // Opening scrolls the view to the current row, and edges would answer that by reading more
    // pages, so it is shut out until the view stands.
    m_inEdges = true;
    m_open = true;
    QComboBox::showPopup();
    m_inEdges = false;
}

void PagedCombo::hidePopup()
{
    if (m_open) {
        // The combo box closes its drop-down before it tells which row the user took (a click,
        // Enter): the row taken comes by activated; closed otherwise (Esc, a click elsewhere),
        // the chosen entry stays, and the list holds it alone again once the events of closing
        // are done.
        m_open = false;
        // Tells taken that an activated row belongs to this closing; the first of taken and the
        // timer to run clears it, and the other then does nothing.
        m_closing = true;
        const QSignalBlocker quiet(this);
        setCurrentIndex(m_chosen ? m_held->rowOf(m_chosen->code) : (m_canBeNull ? 0 : -1));
        QTimer::singleShot(0, this, [this] {
            if (std::exchange(m_closing, false))
                holdChosen();
        });
    }
    QComboBox::hidePopup();
}

void PagedCombo::taken(int row)
{
    // Without a closing under way the row does not come from the drop-down, and the choice stays.
    if (!std::exchange(m_closing, false))
        return;
    const std::optional<grid::PagedEntry> entry = m_held->entryAt(row);
    // No entry here means the empty choice was taken, which counts only where it is allowed.
    if (entry || m_canBeNull)
        choose(entry);
    holdChosen();
}

void PagedCombo::openTop()
{
    const QList<grid::PagedEntry> first = m_pages->read(std::nullopt, false, kPage);
    // A page shorter than asked for shows that the end is reached. If exactly 100 entries exist,
    // the end is learnt from the next read, which comes back empty.
    m_held->reset(first, true, first.size() < kPage);
}

void PagedCombo::openBottom()
{
    QList<grid::PagedEntry> last = m_pages->read(std::nullopt, true, kPage);
    const bool atStart = last.size() < kPage;
    // A backward read gives the last entry first; the rows need list order.
    std::reverse(last.begin(), last.end());
    m_held->reset(last, atStart, true);
}

void PagedCombo::openAround(const grid::PagedEntry &entry)
{
    // Up to 50 entries before, the entry itself and up to 100 after make at most 151, besides the
    // empty choice. Neither read gives the entry, so it is put between them.
    QList<grid::PagedEntry> before = m_pages->read(entry.place, true, kPage / 2);
    const QList<grid::PagedEntry> after = m_pages->read(entry.place, false, kPage);
    const bool atStart = before.size() < kPage / 2;
    std::reverse(before.begin(), before.end());
    m_held->reset(before + QList<grid::PagedEntry>{entry} + after, atStart, after.size() < kPage);
}

void PagedCombo::makeCurrent(int row, int hint)
{
    // Moves the view's current row and leaves m_chosen alone; the choice changes when the user
    // takes the row.
    const QModelIndex index = m_held->index(std::clamp(row, 0, std::max(0, m_held->rowCount() - 1)));
    view()->setCurrentIndex(index);
    view()->scrollTo(index, QAbstractItemView::ScrollHint(hint));
}

void PagedCombo::readForward()
{
    const QList<grid::PagedEntry> &held = m_held->entries();
    const std::optional<QVariantList> from =
        held.isEmpty() ? std::optional<QVariantList>() : std::optional<QVariantList>(held.constLast().place);
    const QList<grid::PagedEntry> more = m_pages->read(from, false, kPage);
    m_held->append(more, more.size() < kPage);
    // Those far above go; the view stays on the same entries.
    const int over = int(m_held->entries().size()) - kHeldAtMost;
    // Holding 1000 and reading 100 makes 100 too many at the top. With the bar at 950 and 100 rows
    // dropped, it goes to 850 and the same entries stay in sight.
    if (over > 0) {
        QScrollBar *bar = view()->verticalScrollBar();
        const int value = bar->value();
        const int dropped = m_held->dropFront(over);
        const int step = view()->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : view()->sizeHintForRow(0);
        bar->setValue(value - dropped * step);
    }
}

void PagedCombo::readBackward()
{
    const QList<grid::PagedEntry> &held = m_held->entries();
    if (held.isEmpty())
        return;
    const QList<grid::PagedEntry> more = m_pages->read(held.constFirst().place, true, kPage);
    QScrollBar *bar = view()->verticalScrollBar();
    // Read before the rows go in, since the insertion may move the bar itself. Trimming the bottom
    // afterwards needs no correction, as the rows above keep their numbers.
    const int value = bar->value();
    const int added = m_held->prepend(more, more.size() < kPage);
    const int step = view()->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : view()->sizeHintForRow(0);
    bar->setValue(value + added * step);
    const int over = int(m_held->entries().size()) - kHeldAtMost;
    if (over > 0)
        m_held->dropBack(over);
}

void PagedCombo::edges()
{
    if (!m_open || m_inEdges || !view()->isVisible())
        return;
    // Correcting the scroll bar raises valueChanged and would come back here in the middle of a
    // read. reading keeps exceptions in, so the flag is cleared after a failed read too.
    m_inEdges = true;
    const QAbstractItemView *list = view();
    const int first = list->indexAt(QPoint(1, 1)).row();
    const int last = list->indexAt(QPoint(1, list->viewport()->height() - 2)).row();
    // No row at the viewport's bottom means the rows do not fill it, which counts as standing at
    // the end. With 101 rows held, the next page is read once row 81 is in sight.
    if (!m_held->atEnd() && (last < 0 ? m_held->rowCount() : last) >= m_held->rowCount() - kEdge)
        reading([&] { readForward(); });
    else if (!m_held->atStart() && first >= 0 && first <= kEdge)
        reading([&] { readBackward(); });
    m_inEdges = false;
}

bool PagedCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != view() || event->type() != QEvent::KeyPress || !m_open)
        return QComboBox::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Arrows on the numeric keypad carry this modifier and should act as the plain ones.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int current = view()->currentIndex().row();
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // One more page at the edge first, so that the key moves on beyond the rows held.
        if (mods == Qt::NoModifier && !m_held->atEnd() && current >= m_held->rowCount() - (key->key() == Qt::Key_Down ? 1 : 10))
            reading([&] { readForward(); });
        // The view makes the move itself, now with the new rows below.
        return false;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (mods == Qt::NoModifier && !m_held->atStart() && current <= (key->key() == Qt::Key_Up ? 0 : 9))
            reading([&] { readBackward(); });
        return false;
    case Qt::Key_Home:
        // The top may not be among the rows held, so the key replaces them, and the view does not
        // get it.
        if (reading([&] { openTop(); }))
            makeCurrent(0, QAbstractItemView::PositionAtTop);
        return true;
    case Qt::Key_End:
        if (reading([&] { openBottom(); }))
            makeCurrent(m_held->rowCount() - 1, QAbstractItemView::PositionAtBottom);
        return true;
    default:
        break;
    }
    if (key->text().isEmpty() || !key->text().at(0).isPrint() || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const std::optional<grid::PagedEntry> found = typedSearch(key->text(), m_held->entryAt(current));
    if (found) {
        int row = m_held->rowOf(found->code);
        // An entry found outside the rows held replaces them with those around it; if that read
        // fails, the row stays -1 and nothing moves.
        if (row < 0 && reading([&] { openAround(*found); }))
            row = m_held->rowOf(found->code);
        if (row >= 0)
            makeCurrent(row, QAbstractItemView::EnsureVisible);
    }
    return true;
}

void PagedCombo::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (plain) {
            Q_EMIT insertPressed();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (plain) {
            step(false);
            return;
        }
        // With a modifier the key goes on to QComboBox, so Alt+Down still opens the list.
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (plain) {
            step(true);
            return;
        }
        break;
    case Qt::Key_Home:
        if (plain) {
            chooseFirst();
            return;
        }
        break;
    case Qt::Key_End:
        if (plain) {
            chooseLast();
            return;
        }
        break;
    default:
        // The key ends here even when nothing is found, as QComboBox's own search would see just
        // the rows held. Space is left to QComboBox, which opens the drop-down with it.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))
            && event->key() != Qt::Key_Space) {
            if (const std::optional<grid::PagedEntry> entry = typedSearch(event->text(), m_chosen))
                choose(entry);
            return;
        }
        break;
    }
    QComboBox::keyPressEvent(event);
}

void PagedCombo::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    // Turning the wheel towards the user gives a negative delta and goes to the next entry, one
    // per event whatever its size.
    if (delta != 0)
        step(delta < 0);
    // Accepted even when nothing moved, so that a scrolling parent does not move under the
    // pointer.
    event->accept();
}

}  // namespace kv::controls
