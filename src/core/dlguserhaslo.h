#pragma once

#include "core/login.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace kv::db {
class Database;
}

namespace kv::core {

// "Podaj hasło": the password of the user chosen in the login list, with the change of one's
// own password ("Zmień").
class dlgUserHaslo : public QDialog {
    Q_OBJECT
public:
    explicit dlgUserHaslo(QWidget *parent = nullptr);

    // The database the user is read from.
    void setBazaHasla(db::Database *database);
    // Puts the symbol into txtIndoso, which reads the user.
    void setIndoso(const QString &symbol);

    QString Tag;  // "Ok" or "Anuluj"

    QLineEdit *txtIndoso = nullptr;
    QLineEdit *txtNazwisko = nullptr;
    QLineEdit *txtHaslo = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QPushButton *cmdZmien = nullptr;

public Q_SLOTS:
    void HasloOkClick();
    void HasloZmienClick();
    void anulujClicked();

private:
    void Odczyt();

    db::Database *m_database = nullptr;
    std::optional<LoginUser> m_user;
};

}  // namespace kv::core
