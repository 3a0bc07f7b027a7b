/*
 * Asks for one line of text in a modal window and gives back the text, or nothing when the user
 * cancels. Each way of closing ends in done(), which sets InputOk; ask reads that flag after
 * exec() returns. InputBoxDialogs sends its text questions here, with the service's dialog owner
 * as parent.
 */
#include "core/frminput.h"

#include "platform/ui/qt_dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::core {

frmInput::frmInput(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    labOpis = new QLabel(QStringLiteral("Wprowadź dane..."), this);
    labOpis->setTextFormat(Qt::PlainText);  // a prompt may name what a user stored
    labOpis->setWordWrap(true);
    labOpis->setMinimumSize(269, 66);
    labOpis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtInput = new QLineEdit(this);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);

    auto *left = new QVBoxLayout;
    left->addWidget(labOpis, 1);
    left->addWidget(txtInput);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdAnuluj);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

void frmInput::done(int result)
{
    // "OK" arrives here through accept(), and "Anuluj", Esc and the close box through reject().
    // The flag is set before the base call, so it is already right when that call signals the end
    // of the dialog.
    InputOk = result == QDialog::Accepted;
    QDialog::done(result);
}

std::optional<QString> frmInput::ask(const QString &prompt, const QString &title, const QString &defaultText,
                                     QWidget *parent)
{
    frmInput form(parent);
    form.setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    form.labOpis->setText(prompt);
    form.txtInput->setText(defaultText);
    // With the proposed text selected, typing replaces it at once.
    form.txtInput->selectAll();
    form.exec();
    // An empty text confirmed with "OK" is returned as an empty string, which callers can tell
    // from a cancelled question.
    if (!form.InputOk)
        return std::nullopt;
    return form.txtInput->text();
}

std::optional<QString> InputBoxDialogs::inputText(const QString &prompt, const QString &title,
                                                  const QString &defaultText)
{
    return frmInput::ask(prompt, title, defaultText, ui::dialogOwner());
}

}  // namespace kv::core
