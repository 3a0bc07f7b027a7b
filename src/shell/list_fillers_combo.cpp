/*
 * Lets the fillers work on a QComboBox or a DrvCombo through the same three calls: clear, addEntry
 * for each row, then setListIndex. The QComboBox side guards the text typed into an editable
 * combo, the DrvCombo side allows for an empty choice of the combo's own.
 */
#include "shell/list_fillers_combo.h"

#include "platform/controls/drvcombo.h"

#include <QComboBox>

namespace kv::shell {

void ComboBoxEntries::clear()
{
    const bool editable = m_combo.isEditable();
    const QString typed = editable ? m_combo.currentText() : QString();
    m_combo.clear();
    if (editable)
        m_combo.setEditText(typed);
}

void ComboBoxEntries::addEntry(const QString &code, const QString &text)
{
    if (!m_combo.isEditable()) {
        m_combo.addItem(text, code);
        return;
    }
    // The first item of an empty editable combo would choose itself and replace the typed text.
    const QString typed = m_combo.currentText();
    // In an empty combo this is -1 and the first item moves it to 0. Going back to -1 empties the
    // edit field, so the text is put back after the index.
    const int index = m_combo.currentIndex();
    m_combo.addItem(text, code);
    if (m_combo.currentIndex() != index) {
        m_combo.setCurrentIndex(index);
        m_combo.setEditText(typed);
    }
}

void ComboBoxEntries::setListIndex(int index)
{
    if (index >= 0 && index < m_combo.count())
        m_combo.setCurrentIndex(index);
}

void DrvComboEntries::clear() { m_combo.Clear(); }

void DrvComboEntries::addEntry(const QString &code, const QString &text)
{
    if (!m_nullChoiceLeads || !code.isEmpty())
        m_combo.AddEntry(code, text);
}

void DrvComboEntries::setListIndex(int index)
{
    // Position 0 is the empty choice here, so the index goes to the combo itself and not to its
    // entries, which would be one off.
    if (m_nullChoiceLeads)
        m_combo.setCurrentIndex(index);
    else if (index >= 0 && index < m_combo.entries().size())
        m_combo.setValue(m_combo.entries().at(index).code);
}

QString comboCode(const QComboBox &combo)
{
    return combo.currentIndex() < 0 ? QString() : combo.currentData().toString();
}

}  // namespace kv::shell
