/*
 * Shows coded entries as the rows of a flat tree, where the row at a position stands for the entry
 * at the same position in m_entries. Value, ItemText and ListIndexGet depend on that match, which
 * rebuild and appendRow keep. A move by the user raises valueChanged through currentItemChanged;
 * code changes the current row with the widget's signals blocked, and selectByCode then raises
 * valueChanged itself.
 */
#include "platform/controls/drvlist.h"

#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace kv::controls {

DrvList::DrvList(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(1);
    header()->setStretchLastSection(true);
    // The methods of this class move the current row under a QSignalBlocker, so they do not reach
    // this handler and leave DataChanged alone.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        m_dataChanged = true;
        Q_EMIT valueChanged();
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { Q_EMIT accepted(); });
}

void DrvList::setSql(const QString &sql, const db::Params &params)
{
    m_source.sql = sql;
    m_source.params = params;
}

void DrvList::Refresh()
{
    // Loading comes first, so an exception leaves entries and rows untouched. Value is read before
    // m_entries is replaced, because it looks the code up by row position in the old entries.
    QList<Entry> entries = m_source.load();
    const QVariant keep = Value();
    m_entries = std::move(entries);
    rebuild(keep);
}

void DrvList::rebuild(const QVariant &keep)
{
    const QSignalBlocker blocker(this);
    QTreeWidget::clear();
    // Drops the extra columns that the former texts needed; appendRow adds them again where the
    // new texts call for them.
    setColumnCount(1);
    for (const Entry &entry : std::as_const(m_entries))
        appendRow(entry);
    // With no code to keep, or one no longer listed, the first row becomes current; with no
    // entries there is no current row.
    const qsizetype found = keep.isValid() ? findCode(m_entries, keep) : -1;
    if (found >= 0)
        setCurrentItem(topLevelItem(int(found)));
    else if (!m_entries.isEmpty())
        setCurrentItem(topLevelItem(0));
}

void DrvList::appendRow(const Entry &entry)
{
    // "A<TAB>B<TAB>C" gives three columns. The column count only grows here, so a shorter text
    // leaves its last columns empty.
    const QStringList columns = entry.text.split(u'\t');
    if (columns.size() > columnCount())
        setColumnCount(int(columns.size()));
    new QTreeWidgetItem(this, columns);  // owned by the list
    // Every column but the last is as wide as its widest text, with room to spare.
    for (int i = 0; i + 1 < columnCount(); ++i)
        setColumnWidth(i, std::max(columnWidth(i), sizeHintForColumn(i) + 16));
}

QVariant DrvList::Value() const
{
    const int index = ListIndexGet();
    return index >= 0 ? m_entries.at(index).code : QVariant();
}

void DrvList::selectByCode(qsizetype index)
{
    {
        // The inner block ends the blocking before valueChanged is raised; the signal belongs to
        // this same object and would otherwise be swallowed.
        const QSignalBlocker blocker(this);
        if (index >= 0) {
            setCurrentItem(topLevelItem(int(index)));
        } else {
            // Qt keeps the current row and the selection separately, so both are cleared to leave
            // no row marked.
            setCurrentItem(nullptr);
            clearSelection();
        }
    }
    Q_EMIT valueChanged();
}

void DrvList::setValue(const QVariant &code) { selectByCode(code.isValid() ? findCode(m_entries, code) : -1); }

QString DrvList::ItemText() const
{
    const int index = ListIndexGet();
    return index >= 0 ? m_entries.at(index).text : QString();
}

void DrvList::setItemText(const QString &text) { selectByCode(controls::findText(m_entries, text)); }

void DrvList::AddEntry(const QVariant &code, const QString &text)
{
    m_entries.append({code, text});
    // Nothing here makes the new row current, unlike Refresh, which falls back to the first row.
    const QSignalBlocker blocker(this);
    appendRow(m_entries.constLast());
}

void DrvList::Clear()
{
    m_entries.clear();
    rebuild(QVariant());
}

int DrvList::ListIndexGet() const
{
    const QTreeWidgetItem *item = currentItem();
    if (item == nullptr)
        return -1;
    // The cast is needed only because the Qt function takes a non-const pointer; the item is
    // looked up, not changed.
    const int index = indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
    return index < m_entries.size() ? index : -1;
}

void DrvList::setListIndex(int index)
{
    // A position out of range becomes -1, so selectByCode clears the choice and still raises
    // valueChanged.
    selectByCode(index >= 0 && index < m_entries.size() ? index : -1);
}

void DrvList::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    Q_EMIT mouseButton(2);
}

void DrvList::mousePressEvent(QMouseEvent *event)
{
    if (!indexAt(event->position().toPoint()).isValid()) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void DrvList::keyPressEvent(QKeyEvent *event)
{
    // Enter on the numeric keypad arrives with KeypadModifier, so that modifier counts as none.
    // Other combinations, and Enter without a current row, go to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (currentItem() != nullptr) {
                Q_EMIT accepted();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Insert:
            Q_EMIT insertPressed();
            event->accept();
            return;
        default:
            break;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace kv::controls
