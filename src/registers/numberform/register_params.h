#pragma once

// The parameters dialog of a register kind: the register it shows, the name and the tabs at the
// top, the tab "Numeracja" and the buttons "OK", "Anuluj" and "&Zastosuj" under the tabs. A kind
// builds its own tabs and says how its register is read and written.

#include "registers/numberform/form_parts.h"
#include "shell/editors.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv::registers {

class RegisterParamsWindow : public QDialog, public shell::RegisterParamsDialog {
public:
    // ---- shell::RegisterParamsDialog ----
    void setNumRejestr(qint32 id) override { m_registerId = id; }
    qint32 NumRejestr() const override { return m_registerId; }

    // Checks and writes the register; true when its row was written.
    virtual bool Zapisz() = 0;

    QTabWidget *tabs() const { return m_tabs; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *applyButton() const { return m_apply; }
    QLineEdit *nameField() const { return m_name; }

protected:
    // The dialog `name` with `caption`, the name row and the tabs at its top.
    RegisterParamsWindow(const QString &name, const QString &caption, QWidget *parent);

    // The buttons under the tabs, once the tabs are built; "OK" and "&Zastosuj" run Zapisz.
    void addButtons();
    // A field changed: "&Zastosuj" is enabled unless the register is being loaded.
    void changed();

    qint32 m_registerId = 0;
    bool m_loading = false;
    QLineEdit *m_name = nullptr;
    QTabWidget *m_tabs = nullptr;
    NumberingTab m_num;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};

}  // namespace kv::registers
