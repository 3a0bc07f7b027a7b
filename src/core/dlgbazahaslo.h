#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::ui {
class DialogService;
}

namespace kv::core {

// The shared password dialog: a new password entered twice ("Wprowadź" and "Potwierdź"), or a
// database password asked for under the database's name. No stored password is ever put in it.
class dlgBazaHaslo : public QDialog {
    Q_OBJECT
public:
    explicit dlgBazaHaslo(ui::DialogService &dialogs, QWidget *parent = nullptr);

    // True: a new password with confirmation; false: a database password asked for.
    void NoweHaslo(bool newMode);
    // The database's name shown above the password asked for.
    void setDescription(const QString &text);
    // After Accepted: the password entered.
    QString password() const;

    QLineEdit *txtOpis = nullptr;
    QLineEdit *txtHaslo = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdAnuluj = nullptr;

public Q_SLOTS:
    void okClicked();
    void cancelClicked();

protected:
    // The window is as wide as its caption ("Nowe hasło administratora AD") needs.
    void changeEvent(QEvent *event) override;

private:
    ui::DialogService &m_dialogs;
    bool m_newMode = true;
    QLabel *m_lblDescription = nullptr;
    QLabel *m_lblPassword = nullptr;
};

// The rule of OK: the message to show, or empty when the dialog may close.
QString basePasswordOkMessage(bool newMode, const QString &first, const QString &password);

}  // namespace kv::core
