/*
 * Keeps a list of tickable entries and turns the ticks into a text of codes. The ticks are stored
 * only in the rows, and Value pairs each row with the entry at the same position in m_entries. A
 * tick by the user or by setChecked passes through itemChanged, which raises checkChanged and then
 * valueChanged. Refresh, setValue and Clear work with the widget's signals blocked and raise
 * valueChanged at most once, when the value has changed.
 */
#include "platform/controls/drvlistcheck.h"

#include <QFocusEvent>
#include <QSignalBlocker>
#include <QTimer>

namespace kv::controls {

namespace {

bool listed(const QStringList &codes, const QVariant &code)
{
    return std::any_of(codes.cbegin(), codes.cend(), [&code](const QString &c) { return sameCode(c, code); });
}

}  // namespace

DrvListCheck::DrvListCheck(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *changed) {
        // The tick itself has already changed by now; only its signals are held back, and they are
        // not raised later.
        if (m_blockEvents)
            return;
        Q_EMIT checkChanged(row(changed));
        Q_EMIT valueChanged();
    });
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!m_blockEvents)
            Q_EMIT rowChanged();
    });
}

void DrvListCheck::setListIndex(int index) { setCurrentRow(index >= 0 && index < count() ? index : -1); }

bool DrvListCheck::Checked() const
{
    const QListWidgetItem *current = currentItem();
    return current != nullptr && current->checkState() == Qt::Checked;
}

void DrvListCheck::setChecked(bool checked)
{
    // Takes the same way through itemChanged as a user's tick. Qt raises nothing when the state is
    // already the one asked for.
    if (QListWidgetItem *current = currentItem())
        current->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QVariant DrvListCheck::Code() const
{
    const int index = currentRow();
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).code : QVariant();
}

// A code that is not listed gives a negative position, which leaves no current entry.
void DrvListCheck::setCode(const QVariant &code) { setListIndex(int(findCode(m_entries, code))); }

QString DrvListCheck::ItemText() const
{
    const int index = currentRow();
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).text : QString();
}

void DrvListCheck::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    if (m_blockEvents)
        return;
    // Starts as false, so the focus leaves freely unless a handler objects.
    bool cancel = false;
    Q_EMIT validate(cancel);
    // The focus is taken back from the event loop, after the current focus change has finished.
    // With this list as the context, the call is dropped if the list is destroyed first.
    if (cancel)
        QTimer::singleShot(0, this, [this] { setFocus(); });
}

void DrvListCheck::setSql(const QString &sql, const db::Params &params)
{
    m_source.sql = sql;
    m_source.params = params;
}

void DrvListCheck::Refresh()
{
    QList<Entry> entries = m_source.load();
    // Read after the load, which may throw, but before m_entries is replaced, while rows and
    // entries still match.
    const QString ticked = Value();
    m_entries = std::move(entries);
    rebuild(ticked);
    // Order counts as well: if the ticked codes 3 and 13 come back in reverse, "3;13;" becomes
    // "13;3;" and the signal is raised.
    if (Value() != ticked)
        Q_EMIT valueChanged();
}

void DrvListCheck::rebuild(const QString &ticked)
{
    // Setting the tick of each new row would otherwise raise itemChanged and report it as a
    // separate change.
    const QSignalBlocker blocker(this);
    const QStringList codes = splitCodes(ticked);
    QListWidget::clear();
    for (const Entry &entry : std::as_const(m_entries))
        appendRow(entry, listed(codes, entry.code));
}

void DrvListCheck::appendRow(const Entry &entry, bool ticked)
{
    auto *row = new QListWidgetItem(entry.text, this);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

QString DrvListCheck::Value() const
{
    QString value;
    for (int i = 0; i < count() && i < m_entries.size(); ++i) {
        if (item(i)->checkState() == Qt::Checked)
            value += m_entries.at(i).code.toString() + u';';
    }
    return value;
}

void DrvListCheck::setValue(const QString &codes)
{
    const QString before = Value();
    {
        // The blocking must end before the comparison below, or valueChanged, a signal of this
        // same object, would be lost.
        const QSignalBlocker blocker(this);
        const QStringList wanted = splitCodes(codes);
        for (int i = 0; i < count() && i < m_entries.size(); ++i)
            item(i)->setCheckState(listed(wanted, m_entries.at(i).code) ? Qt::Checked : Qt::Unchecked);
    }
    if (Value() != before)
        Q_EMIT valueChanged();
}

void DrvListCheck::AddEntry(const QVariant &code, const QString &text)
{
    m_entries.append({code, text});
    const QSignalBlocker blocker(this);
    // A new entry starts without a tick, so Value stays the same and no signal is due.
    appendRow(m_entries.constLast(), false);
}

void DrvListCheck::Clear()
{
    // Asked before the entries are removed, since Value needs them to find the ticked codes.
    const bool hadTicks = !Value().isEmpty();
    m_entries.clear();
    rebuild(QString());
    if (hadTicks)
        Q_EMIT valueChanged();
}

}  // namespace kv::controls
