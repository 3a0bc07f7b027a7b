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

class Session;

// "Podaj hasło": the password of the user chosen in the login list, with the change of one's
// own password ("Zmień"). Accepted after a password that logs the user in; the box never shows a
// password the dialog put there.
class dlgUserHaslo : public QDialog {
    Q_OBJECT
public:
    // The session gives the dialog service and the new-password window.
    explicit dlgUserHaslo(Session &session, QWidget *parent = nullptr);

    // The database the user is read from.
    void setPasswordDatabase(db::Database *database);
    // Puts the symbol into txtIndoso, which reads the user.
    void setSymbol(const QString &symbol);
    // After Accepted: the password that logged the user in (the typed one, or AD's new one).
    QString acceptedPassword() const { return m_accepted; }

    QLineEdit *txtIndoso = nullptr;
    QLineEdit *txtNazwisko = nullptr;
    QLineEdit *txtHaslo = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QPushButton *cmdChange = nullptr;

public Q_SLOTS:
    void HasloOkClick();
    void HasloZmienClick();
    void cancelClicked();

private:
    void Odczyt();

    Session &m_session;
    db::Database *m_database = nullptr;
    std::optional<LoginUser> m_user;
    QString m_accepted;
};

}  // namespace kv::core
