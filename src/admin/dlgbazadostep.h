#pragma once

#include "admin/admin_environment.h"
#include "core/db_users.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLineEdit;
class QPushButton;

namespace kv::controls {
class DrvParam;
}

namespace kv::admin {

// "Dostęp użytkownika do rejestrów": what one program user may do in each register of the
// program (view, edit, no access, or as his rights level says). Nothing is written before "OK".
class dlgBazaDostep : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaDostep(AdminEnvironment env, QWidget *parent = nullptr);

    // Fills the window for the program `indprg` and the user `indoso`; `userRow` is his row of the
    // program users list (symbol, "(A)" for an administrator, a TAB, surname and first name).
    void Odczyt(const QString &indprg, const QString &indoso, const QString &userRow);
    // Stores the access of every table that has registers; false (after a message or a report)
    // when nothing was stored.
    bool Zapisz();

    QLineEdit *txtUser = nullptr;
    controls::DrvParam *parDostep = nullptr;
    QPushButton *cmbOk = nullptr;
    QPushButton *cbAnuluj = nullptr;

private:
    AdminEnvironment m_env;
    QString m_indoso;
    QList<core::TableAccess> m_tables;
};

}  // namespace kv::admin
