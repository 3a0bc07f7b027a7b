/*
 * Asks for one user's password before login and lets that user change it. The symbol put into
 * txtIndoso triggers Odczyt, which loads m_user, and both HasloOkClick and HasloZmienClick do
 * nothing without that user and a database. The caller therefore sets the database first, then the
 * symbol, runs the dialog and reads acceptedPassword() after Accepted. Errors thrown while
 * reading, checking or changing go to ErrorShow and leave the dialog open.
 */
#include "core/dlguserhaslo.h"

#include "core/button_row.h"
#include "core/error_report.h"
#include "core/session.h"
#include "platform/ui/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::core {

dlgUserHaslo::dlgUserHaslo(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Podaj hasło"));
    txtIndoso = new QLineEdit(this);
    txtIndoso->setReadOnly(true);
    txtNazwisko = new QLineEdit(this);
    txtNazwisko->setReadOnly(true);
    txtHaslo = new QLineEdit(this);
    txtHaslo->setEchoMode(QLineEdit::Password);
    // Only the password is typed here: the user's boxes stay out of the Tab order, so the
    // dialog opens in the password box and Tab goes on to the buttons.
    txtIndoso->setFocusPolicy(Qt::NoFocus);
    txtNazwisko->setFocusPolicy(Qt::NoFocus);

    auto *userRow = new QHBoxLayout;
    userRow->addWidget(txtIndoso, 1);
    userRow->addWidget(txtNazwisko, 4);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Użytkownik"), userRow);
    form->addRow(QStringLiteral("Hasło"), txtHaslo);

    QHBoxLayout *buttons = buttonRow(this, {{&cmdOk, QStringLiteral("OK")},
                                            {&cmdAnuluj, QStringLiteral("Anuluj")},
                                            {&cmdChange, QStringLiteral("Zmień")}});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // textChanged also fires for text set by code, unlike textEdited. That matters because the box
    // is read-only and is filled only through setText.
    connect(txtIndoso, &QLineEdit::textChanged, this, &dlgUserHaslo::Odczyt);
    connect(cmdOk, &QPushButton::clicked, this, &dlgUserHaslo::HasloOkClick);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgUserHaslo::cancelClicked);
    connect(cmdChange, &QPushButton::clicked, this, &dlgUserHaslo::HasloZmienClick);
    txtHaslo->setFocus();
}

// Reads nothing itself. A symbol set before the database finds no database in Odczyt and leaves
// the dialog without a user.
void dlgUserHaslo::setPasswordDatabase(db::Database *database) { m_database = database; }

// Setting the same text again emits no textChanged, so the user is then read directly. With "AB"
// given twice, the first call reads through the signal and the second through the direct call; an
// empty symbol in a new dialog also takes the direct way.
void dlgUserHaslo::setSymbol(const QString &symbol)
{
    if (txtIndoso->text() == symbol)
        Odczyt();
    else
        txtIndoso->setText(symbol);
}

// The old user and name are dropped first, so after any failure below the dialog holds no user and
// the buttons cannot act on the previous one.
void dlgUserHaslo::Odczyt()
{
    m_user.reset();
    txtNazwisko->clear();
    if (!m_database)
        return;
    try {
        m_user = readLoginUser(*m_database, txtIndoso->text());
        // A user who exists but may not log in is treated like an unknown one and gets the same
        // message.
        if (m_user && !m_user->mayLogIn())
            m_user.reset();
    } catch (const std::exception &) {
        ErrorShow(windowTitle() + QStringLiteral(":Odczyt"));
        return;
    }
    if (!m_user) {
        ErrorShow(ErrorInfo{0, QStringLiteral("Użytkownik ") + txtIndoso->text() + QStringLiteral(" nie ma dostępu do programu."),
                            QString()},
                  windowTitle() + QStringLiteral(":Odczyt"));
        return;
    }
    txtNazwisko->setText(m_user->Nazwisko + u' ' + m_user->Imie);
}

// Only Accepted closes the dialog. A wrong password empties the box for another try, while
// Cancelled leaves the typed text in place.
void dlgUserHaslo::HasloOkClick()
{
    if (!m_user || !m_database)
        return;
    PasswordConfirmation confirmation;
    try {
        confirmation = confirmLoginPassword(*m_database, *m_user, txtHaslo->text(), m_session.dialogService(),
                                            m_session.loginPrompter());
    } catch (const std::exception &) {
        ErrorShow(windowTitle() + QStringLiteral(":HasloOkClick"));
        return;
    }
    switch (confirmation.outcome) {
    case PasswordConfirmation::Outcome::WrongPassword:
        m_session.dialogService().message(QStringLiteral("Błędne hasło, brak dostępu."), QString(), ui::Buttons::Ok,
                                          ui::Icon::Information);
        txtHaslo->clear();
        txtHaslo->setFocus();
        return;
    case PasswordConfirmation::Outcome::Cancelled:
        return;
    case PasswordConfirmation::Outcome::Accepted:
        break;
    }
    // Taken from the confirmation, not from the box, because the password that logged the user in
    // may differ from the typed one. It is stored before accept(), so the caller finds it as soon
    // as exec() returns.
    m_accepted = confirmation.password;
    accept();
}

// The box must hold the current password, which is passed on as proof before a new one is asked
// for. No outcome closes the dialog: even after a change the user still has to log in.
void dlgUserHaslo::HasloZmienClick()
{
    if (!m_user || !m_database)
        return;
    PasswordChange change = PasswordChange::Cancelled;
    try {
        change = changeOwnPassword(*m_database, *m_user, txtHaslo->text(), QStringLiteral("Hasło: ") + txtNazwisko->text(),
                                   m_session.loginPrompter());
    } catch (const std::exception &) {
        ErrorShow(windowTitle() + QStringLiteral(":ZapiszHaslo"));
        return;
    }
    switch (change) {
    case PasswordChange::WrongPassword:
        m_session.dialogService().message(QStringLiteral("Aby zmienić hasło należy podać aktualnie obowiązujące hasło."),
                                          QStringLiteral("Błędne hasło"), ui::Buttons::Ok, ui::Icon::Information);
        txtHaslo->clear();
        txtHaslo->setFocus();
        return;
    case PasswordChange::Cancelled:
        return;
    case PasswordChange::ChangedSince:
        m_session.dialogService().message(QStringLiteral("Hasło zostało zmienione w innym oknie lub przez administratora po "
                                                         "sprawdzeniu obowiązującego hasła. Nowe hasło nie zostało zapisane: "
                                                         "podaj obowiązujące hasło i spróbuj ponownie."),
                                          QStringLiteral("Błędne hasło"), ui::Buttons::Ok, ui::Icon::Information);
        txtHaslo->clear();
        txtHaslo->setFocus();
        return;
    // Leaves the switch for the steps below: the user is read again, so m_user matches the
    // database after the change, and the box is emptied of the old password.
    case PasswordChange::Changed:
        break;
    }
    // The new password is typed again to log in; the box is never filled by the dialog.
    Odczyt();
    txtHaslo->clear();
    txtHaslo->setFocus();
}

void dlgUserHaslo::cancelClicked() { reject(); }

}  // namespace kv::core
