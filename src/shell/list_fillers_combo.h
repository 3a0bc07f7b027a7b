#pragma once

// The fillers' view of a QComboBox (each entry's code kept as the item's data) and of the bound
// combo DrvCombo.

#include "shell/list_fillers.h"

#include <QString>

class QComboBox;

namespace kv::controls {
class DrvCombo;
}

namespace kv::shell {

class ComboBoxEntries final : public EntryCombo {
public:
    explicit ComboBoxEntries(QComboBox &combo) : m_combo(combo) {}

    // Removes every item. The text of an editable combo stays, also when items are added
    // afterwards: the fillers never set it.
    void clear() override;
    void addEntry(const QString &code, const QString &text) override;
    void setListIndex(int index) override;

private:
    QComboBox &m_combo;
};

class DrvComboEntries final : public EntryCombo {
public:
    // With `nullChoiceLeads` the combo's own empty choice stands for a leading entry of the empty
    // code, which is not added again: position 0 is that choice.
    explicit DrvComboEntries(controls::DrvCombo &combo, bool nullChoiceLeads = false)
        : m_combo(combo), m_nullChoiceLeads(nullChoiceLeads)
    {
    }

    void clear() override;
    void addEntry(const QString &code, const QString &text) override;
    void setListIndex(int index) override;

private:
    controls::DrvCombo &m_combo;
    bool m_nullChoiceLeads;
};

// The code of the combo's chosen entry; empty when none is chosen.
QString comboCode(const QComboBox &combo);

}  // namespace kv::shell
