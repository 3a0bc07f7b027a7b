#pragma once

#include "admin/admin_environment.h"
#include "core/db_users.h"
#include "lists/shown_row_check.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace kv::controls {
class DrvParam;
}

namespace kv::admin {

// "Dostęp użytkownika do rejestrów": what one program user may do in each register of the
// program (view, edit, no access, or as his rights level says). Nothing is written before "OK",
// and "OK" writes for the user shown alone, over the access as shown or as the user agreed to
// write over.
class dlgBazaDostep : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaDostep(AdminEnvironment env, QWidget *parent = nullptr);

    // Fills the window for the program `indprg` and the user `indoso`; `userRow` is his row of the
    // program users list (symbol, "(A)" for an administrator, a TAB, surname and first name).
    void Odczyt(const QString &indprg, const QString &indoso, const QString &userRow);
    // Stores the access of every table that has registers; false (after a message or a report)
    // when nothing was stored. Another user's write lock offers "Ponów"; an access another user
    // saved since is asked about; a user deleted since, or made again under his symbol, is told
    // and the window closes.
    bool Zapisz();

    QLineEdit *txtUser = nullptr;
    controls::DrvParam *parDostep = nullptr;
    QPushButton *cmbOk = nullptr;
    QPushButton *cbAnuluj = nullptr;

private:
    AdminEnvironment m_env;
    QString m_indoso;
    QString m_indprg;
    QList<core::TableAccess> m_tables;
    // The user and his access as shown.
    std::optional<lists::ShownRow> m_person;
    QHash<QString, QString> m_shownTexts;
};

}  // namespace kv::admin
