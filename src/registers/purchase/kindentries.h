#pragma once

// A DrvCombo as the list fillers see it, so WypelnijDokZak can fill it with document kinds.

#include "platform/controls/drvcombo.h"
#include "shell/listfillers.h"

namespace kv::registers {

class DrvComboEntries final : public shell::EntryCombo {
public:
    explicit DrvComboEntries(controls::DrvCombo &combo) : m_combo(combo) {}
    void clear() override { m_combo.Clear(); }
    void addEntry(const QString &code, const QString &text) override { m_combo.AddEntry(code, text); }
    void setListIndex(int index) override
    {
        if (index >= 0 && index < m_combo.entries().size())
            m_combo.setValue(m_combo.entries().at(index).code);
    }

private:
    controls::DrvCombo &m_combo;
};

}  // namespace kv::registers
