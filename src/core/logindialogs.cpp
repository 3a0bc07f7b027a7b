/*
 * Shows the login list and the password window and turns each outcome into an optional value. The
 * answers are read from the windows' public members after exec() returns: the list marks OK with
 * the Tag "Ok", the password window with Zapisz, and without that mark the result is nothing.
 */
#include "core/logindialogs.h"

#include "core/dlgbazahaslo.h"
#include "core/dlguserlista.h"
#include "core/mainlink.h"

#include <QLineEdit>

namespace kv::core {

std::optional<QString> DialogLoginPrompter::chooseUser(db::Database &database, const QString &preselect)
{
    dlgUserLista list(mainLink().dialogParent());
    list.setBazaListy(&database);
    // Indoso carries the preselected symbol in and the chosen one out.
    list.Indoso = preselect;
    list.exec();
    if (list.Tag != u"Ok")
        return std::nullopt;
    return list.Indoso;
}

std::optional<QString> DialogLoginPrompter::newPassword(const QString &caption)
{
    dlgBazaHaslo dialog(mainLink().dialogParent());
    dialog.NoweHaslo(true);
    dialog.setWindowTitle(caption);
    dialog.exec();
    if (!dialog.Zapisz)
        return std::nullopt;
    return dialog.txtHaslo->text();
}

std::optional<QString> DialogLoginPrompter::databasePassword(const QString &name)
{
    dlgBazaHaslo dialog(mainLink().dialogParent());
    dialog.NoweHaslo(false);
    dialog.txtOpis->setText(name);
    dialog.exec();
    if (!dialog.Zapisz)
        return std::nullopt;
    return dialog.txtHaslo->text();
}

}  // namespace kv::core
