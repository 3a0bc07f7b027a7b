#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

namespace kv::db {
class Database;
}

namespace kv::core {

// "Logowanie do bazy": the users who may log in to a database; OK asks the chosen user's
// password.
class dlgUserLista : public QDialog {
    Q_OBJECT
public:
    explicit dlgUserLista(QWidget *parent = nullptr);

    // The database whose users are listed; sets the caption.
    void setBazaListy(db::Database *database);
    QString Indoso;  // before showing: the user to preselect; after OK: the user chosen
    QString Tag;     // "Ok" after a successful login, "Anuluj" after "Anuluj"

    QListWidget *lstUzyt = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnuluj = nullptr;

    // Fills the list from the database and selects Indoso.
    void fill();

public Q_SLOTS:
    void okClicked();
    void anulujClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    db::Database *m_database = nullptr;
};

// The caption of the login list for a database path.
QString userListaCaption(const QString &path);

}  // namespace kv::core
