#pragma once

// The fillers' view of a QComboBox: each entry's code is kept as the item's data.

#include "shell/listfillers.h"

#include <QString>

class QComboBox;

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

// The code of the combo's chosen entry; empty when none is chosen.
QString comboCode(const QComboBox &combo);

}  // namespace kv::shell
