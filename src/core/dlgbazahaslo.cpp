/*
 * Runs a modal password window in one of two modes: a new password typed twice, or an existing
 * password asked for under a database's name. NoweHaslo sets the mode, and with it the captions,
 * the echo and length limit of the first box, and the flag that okClicked hands to
 * basePasswordOkMessage. The dialog closes as accepted only when that rule returns an empty
 * message. The constructor leaves it in new-password mode, so a caller asking for an existing
 * password calls NoweHaslo(false) first, then setDescription.
 */
#include "core/dlgbazahaslo.h"

#include "core/button_row.h"
#include "platform/ui/dialogs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::core {

namespace {
constexpr int kPasswordLength = 64;
}

// The comparison is exact, so "Abc" and "abc" differ, while two empty boxes count as identical.
// When an existing password is asked for, `first` holds the database's name and is ignored.
QString basePasswordOkMessage(bool newMode, const QString &first, const QString &password)
{
    if (newMode) {
        if (first != password)
            return QStringLiteral("Hasła wprowadzone w polach: 'Wprowadź' i 'Potwierdź' muszą być identyczne. "
                                  "Popraw hasło i spróbuj ponownie.");
        return {};
    }
    if (password.isEmpty())
        return QStringLiteral("Wprowadź hasło dostępu do bazy lub naciśnij Anuluj.");
    return {};
}

dlgBazaHaslo::dlgBazaHaslo(ui::DialogService &dialogs, QWidget *parent) : QDialog(parent), m_dialogs(dialogs)
{
    setModal(true);
    txtOpis = new QLineEdit(this);
    txtHaslo = new QLineEdit(this);
    txtHaslo->setEchoMode(QLineEdit::Password);
    txtHaslo->setMaxLength(kPasswordLength);
    m_lblDescription = new QLabel(this);
    m_lblPassword = new QLabel(this);
    m_lblDescription->setBuddy(txtOpis);
    m_lblPassword->setBuddy(txtHaslo);

    auto *form = new QFormLayout;
    form->addRow(m_lblDescription, txtOpis);
    form->addRow(m_lblPassword, txtHaslo);

    QHBoxLayout *buttons = buttonRow(this, {{&cmdOk, QStringLiteral("OK")}, {&cmdAnuluj, QStringLiteral("Anuluj")}});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(cmdOk, &QPushButton::clicked, this, &dlgBazaHaslo::okClicked);
    connect(cmdAnuluj, &QPushButton::clicked, this, &dlgBazaHaslo::cancelClicked);
    // Comes last because it writes to the labels, boxes and buttons created above.
    NoweHaslo(true);
}

void dlgBazaHaslo::NoweHaslo(bool newMode)
{
    m_newMode = newMode;
    if (newMode) {
        setWindowTitle(QStringLiteral("Wprowadź hasło bazy"));
        cmdOk->setText(QStringLiteral("Zapisz"));
        m_lblDescription->setText(QStringLiteral("Wprowadź"));
        m_lblPassword->setText(QStringLiteral("Potwierdź"));
        txtOpis->setEnabled(true);
        txtOpis->setEchoMode(QLineEdit::Password);
        txtOpis->setMaxLength(kPasswordLength);
    } else {
        setWindowTitle(QStringLiteral("Podaj hasło"));
        cmdOk->setText(QStringLiteral("OK"));
        m_lblDescription->setText(QStringLiteral("Baza"));
        m_lblPassword->setText(QStringLiteral("Hasło"));
        // The name may be longer than a password. Text set while the limit is still 64 is cut, so
        // an 80-character name given before this switch would lose its last 16 characters.
        txtOpis->setMaxLength(255);
        txtOpis->setEchoMode(QLineEdit::Normal);
        txtOpis->setEnabled(false);
    }
    // A new password is typed first into "Wprowadź"; a database password into its only box.
    (newMode ? txtOpis : txtHaslo)->setFocus();
}

void dlgBazaHaslo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange) {
        // The caption in the frame's bold font, with room for the frame's icon, its three buttons and
        // the margins a window manager keeps around them.
        QFont bold = font();
        bold.setBold(true);
        // Both parts scale with the font: a caption 150 pixels wide in a font 16 pixels high gives
        // 150 + 10 * 16 = 310. Each new caption replaces the earlier minimum, so a shorter one
        // lowers it again.
        setMinimumWidth(QFontMetrics(bold).horizontalAdvance(windowTitle()) + 10 * QFontMetrics(bold).height());
    }
    QDialog::changeEvent(event);
}

void dlgBazaHaslo::okClicked()
{
    const QString message = basePasswordOkMessage(m_newMode, txtOpis->text(), txtHaslo->text());
    if (!message.isEmpty()) {
        if (m_newMode) {
            // Neither box shows what was typed, so the user cannot tell which one is wrong:
            // both are typed again, from the first.
            m_dialogs.message(message, QStringLiteral("Hasło"), ui::Buttons::Ok, ui::Icon::Warning);
            txtOpis->clear();
            txtHaslo->clear();
            txtOpis->setFocus();
        } else {
            m_dialogs.message(message, QStringLiteral("Hasło bazy"), ui::Buttons::Ok, ui::Icon::Information);
        }
        return;
    }
    accept();
}

void dlgBazaHaslo::cancelClicked()
{
    // Emptied before closing, so password() gives nothing after this button.
    txtHaslo->clear();
    reject();
}

void dlgBazaHaslo::setDescription(const QString &text) { txtOpis->setText(text); }

QString dlgBazaHaslo::password() const { return txtHaslo->text(); }

}  // namespace kv::core
