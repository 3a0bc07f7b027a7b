#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

namespace kv::db {
class Database;
}

namespace kv::core {

class Session;

// "Logowanie do bazy": the users who may log in to a database; OK asks the chosen user's
// password. Accepted after a successful login.
class dlgUserLista : public QDialog {
    Q_OBJECT
public:
    explicit dlgUserLista(Session &session, QWidget *parent = nullptr);

    // The database whose users are listed; sets the caption.
    void setListDatabase(db::Database *database);
    // The user to preselect.
    void setSymbol(const QString &symbol) { m_symbol = symbol; }
    // After Accepted: the user chosen and the password that logged the user in.
    QString chosenUser() const { return m_symbol; }
    QString loginPassword() const { return m_password; }

    QListWidget *lstUzyt = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnuluj = nullptr;

    // Fills the list from the database and selects Indoso.
    void fill();

public Q_SLOTS:
    void okClicked();
    void cancelClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Session &m_session;
    db::Database *m_database = nullptr;
    QString m_symbol;
    QString m_password;
};

// The caption of the login list for a database path.
QString userListCaption(const QString &path);

}  // namespace kv::core
