#pragma once

// The parameters dialog of a register kind: the register it shows, the name and the tabs at the
// top, the tab "Numeracja" and the buttons "OK", "Anuluj" and "&Zastosuj" under the tabs. A kind
// builds its own tabs and says how its register is read and written.

#include "lists/window_row.h"
#include "registers/common/counted_register.h"
#include "registers/numberform/form_parts.h"
#include "shell/editors.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// The register row a parameters dialog shows, kept by `row` from the table `versions` (keyed by
// rowid, which a register's counter is): read before the dialog reads the fields it shows.
// Database errors are thrown.
void readShownRegister(lists::WindowRow &row, const lists::VersionedTable &versions, db::Database &database,
                       ui::DialogService &dialogs, const QString &title, qint32 id);
// The save of a parameters dialog, on the register row it showed (`row`): `save` runs one
// transaction that writes nothing where the row is not stored as shown nor as agreed
// (WindowRow::holds). Another user's write lock held past the wait offers "Ponów"; a register
// another user saved since is asked about, and a "Tak" saves again over that version; one deleted
// since is told. True once `save` ran to its end with the row as shown (it may have refused a
// field itself); false where nothing was written for the row not stored as shown or the user gave
// up. Other failures are thrown.
bool saveShownRegister(ui::DialogService &dialogs, const QString &title, lists::WindowRow &row,
                       const std::function<void()> &save);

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
    // The register's row as the dialog showed it; its save writes nothing over another version.
    lists::VersionedTable m_versions;
    lists::WindowRow m_shown;
    QLineEdit *m_name = nullptr;
    QTabWidget *m_tabs = nullptr;
    NumberingTab m_num;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_apply = nullptr;
};

}  // namespace kv::registers
