/*
 * Shows a list of entries in a combo and keeps the chosen entry's code as the value. Rows and
 * m_entries run in parallel, shifted by nullOffset() for the null row on top. A changed row,
 * chosen by the user or by code, is turned into a code in onIndexChanged(), which announces it
 * only when the code differs.
 */
#include "platform/controls/drvcombo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace kv::controls {

DrvCombo::DrvCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    connect(this, &QComboBox::currentIndexChanged, this, &DrvCombo::onIndexChanged);
    // `activated` comes from the user's choice alone, so a value set by code does not mark the
    // data as changed.
    connect(this, &QComboBox::activated, this, [this] { m_dataChanged = true; });
}

void DrvCombo::paintEvent(QPaintEvent *event)
{
    const QColor own = palette().color(QPalette::Disabled, QPalette::Button);
    // Only a disabled, non-editable combo given its own disabled Button colour is drawn by hand,
    // such as one coloured by lockedLook() in view_lock.cpp.
    if (isEnabled() || isEditable() || own == QApplication::palette(this).color(QPalette::Disabled, QPalette::Button)) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The order matters: the fill covers the field the style has drawn, and the label must come
    // after it or its text would be hidden.
    painter.fillRect(style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this), own);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DrvCombo::setSql(const QString &sql, const db::Params &params)
{
    // Only stored: rows and value stay as they are until Refresh() loads the entries.
    m_source.sql = sql;
    m_source.params = params;
}

void DrvCombo::Refresh()
{
    m_entries = m_source.load();
    rebuild(m_value);
    Q_EMIT listReloaded();
}

void DrvCombo::rebuild(const QVariant &keep)
{
    {
        // The items are put back silently; the choice is settled below.
        const QSignalBlocker blocker(this);
        QComboBox::clear();
        if (m_canBeNull)
            addItem(m_nullString);
        for (const Entry &entry : std::as_const(m_entries))
            addItem(entry.text);
        // The choice is found again by code, not by row, as reloading may move it. A code no
        // longer listed falls back to the null row, or to no row.
        const qsizetype found = findCode(m_entries, keep);
        setCurrentIndex(found >= 0 ? int(found) + nullOffset() : (m_canBeNull ? 0 : -1));
    }
    // The blocked signal did not reach this slot, so it is called by hand; the value may have
    // changed even where the row number did not.
    onIndexChanged(currentIndex());
}

void DrvCombo::setValue(const QVariant &code)
{
    const qsizetype found = code.isValid() ? findCode(m_entries, code) : -1;
    setCurrentIndex(found >= 0 ? int(found) + nullOffset() : (m_canBeNull ? 0 : -1));
}

void DrvCombo::setItemText(const QString &text)
{
    const qsizetype found = controls::findText(m_entries, text);
    if (found >= 0)
        setCurrentIndex(int(found) + nullOffset());
    else if (m_canBeNull && text == m_nullString)
        setCurrentIndex(0);
    else
        setCurrentIndex(m_canBeNull ? 0 : -1);
}

void DrvCombo::AddEntry(const QVariant &code, const QString &text)
{
    m_entries.append({code, text});
    const QSignalBlocker blocker(this);
    addItem(text);
    // The first item of an empty combo chooses itself; the choice stays what Value says.
    const qsizetype chosen = m_value.isValid() ? findCode(m_entries, m_value) : -1;
    setCurrentIndex(chosen >= 0 ? int(chosen) + nullOffset() : (m_canBeNull ? 0 : -1));
}

void DrvCombo::Clear()
{
    m_entries.clear();
    // Leaves just the null row, if there is one, and the value turns Null.
    rebuild(QVariant());
}

int DrvCombo::ListIndexGet() const
{
    const int index = currentIndex() - nullOffset();
    return index >= 0 && index < m_entries.size() ? index : -1;
}

void DrvCombo::setCanbenull(bool canBeNull)
{
    if (canBeNull == m_canBeNull)
        return;
    m_canBeNull = canBeNull;
    // The rows shift but the value holds: entry 2 is at row 3 with the null row and at row 2
    // without it, so no change is announced.
    rebuild(m_value);
}

void DrvCombo::setNullstring(const QString &text)
{
    m_nullString = text;
    // Named with its class because this class's own setItemText() chooses an entry by its text.
    if (m_canBeNull)
        QComboBox::setItemText(0, text);
}

void DrvCombo::onIndexChanged(int index)
{
    const int entry = index - nullOffset();
    // The null row gives -1 here and no choice gives a negative number too, so both become a Null
    // value.
    const QVariant value = entry >= 0 && entry < m_entries.size() ? m_entries.at(entry).code : QVariant();
    if (sameCode(value, m_value))
        return;
    m_value = value;
    // m_blockClick holds back only the signal; the value is already updated.
    if (!m_blockClick)
        Q_EMIT valueChanged();
}

void DrvCombo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        Q_EMIT insertPressed();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

}  // namespace kv::controls
