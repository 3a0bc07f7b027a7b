#include "core/login_dialogs.h"

#include "core/dlgbazahaslo.h"
#include "core/dlguserlista.h"
#include "core/session.h"

namespace kv::core {

std::optional<QString> DialogLoginPrompter::chooseUser(db::Database &database, const QString &preselect)
{
    dlgUserLista list(m_session, m_session.mainLink().dialogParent());
    list.setListDatabase(&database);
    list.setSymbol(preselect);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    m_session.loginPassword = list.loginPassword();
    return list.chosenUser();
}

std::optional<QString> DialogLoginPrompter::newPassword(const QString &caption)
{
    dlgBazaHaslo dialog(m_session.dialogService(), m_session.mainLink().dialogParent());
    dialog.NoweHaslo(true);
    dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

std::optional<QString> DialogLoginPrompter::databasePassword(const QString &name)
{
    dlgBazaHaslo dialog(m_session.dialogService(), m_session.mainLink().dialogParent());
    dialog.NoweHaslo(false);
    dialog.setDescription(name);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

}  // namespace kv::core
