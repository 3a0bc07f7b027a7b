#include "core/login_dialogs.h"

#include "core/dlgbazahaslo.h"
#include "core/dlguserlista.h"
#include "core/session.h"

#include <QApplication>

namespace kv::core {

namespace {

// Runs a login window over its owner, the main window, and gives the owner the input back when it
// closes: the window manager gives it to no window when the window over the login list (the
// password) closed in the same moment as the list, and the main window's keys would do nothing
// until a click. Not while another window still waits over the owner.
int execOverOwner(QDialog &dialog)
{
    const int result = dialog.exec();
    QWidget *owner = dialog.parentWidget();
    if (owner != nullptr && owner->isVisible() && !owner->isMinimized() && QApplication::activeModalWidget() == nullptr)
        owner->activateWindow();
    return result;
}

}  // namespace

std::optional<QString> DialogLoginPrompter::chooseUser(db::Database &database, const QString &preselect)
{
    dlgUserLista list(m_session, m_session.mainLink().dialogParent());
    list.setListDatabase(&database);
    list.setSymbol(preselect);
    if (execOverOwner(list) != QDialog::Accepted)
        return std::nullopt;
    m_session.loginPassword = list.loginPassword();
    return list.chosenUser();
}

std::optional<QString> DialogLoginPrompter::newPassword(const QString &caption)
{
    dlgBazaHaslo dialog(m_session.dialogService(), m_session.mainLink().dialogParent());
    dialog.NoweHaslo(true);
    dialog.setWindowTitle(caption);
    if (execOverOwner(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

std::optional<QString> DialogLoginPrompter::databasePassword(const QString &name)
{
    dlgBazaHaslo dialog(m_session.dialogService(), m_session.mainLink().dialogParent());
    dialog.NoweHaslo(false);
    dialog.setDescription(name);
    if (execOverOwner(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

}  // namespace kv::core
