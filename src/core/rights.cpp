/*
 * Answers what the logged-in user may do: edit a register or only view it, save only their own
 * documents, print. Each answer is computed from a RightsContext, which rightsOf gathers from the
 * open database, the user record and the chooser position. The overloads without a context gather
 * one anew on every call and pass it on.
 */
#include "core/rights.h"

#include "core/base_db.h"
#include "core/current_user.h"
#include "core/login.h"
#include "core/main_link.h"
#include "core/menu_switch.h"
#include "core/session.h"

namespace kv::core {

RightsContext rightsOf(BaseState &state, const CurrentUserRecord &user, int chooserIndex)
{
    RightsContext rights;
    rights.database = state.connected ? &state.database : nullptr;
    rights.Indoso = user.Indoso;
    rights.Poziom = user.Poziom;
    // A position outside the list, such as -1, leaves databaseReadOnly empty, and UserReadOnly
    // then answers view only.
    if (chooserIndex >= 0 && chooserIndex < state.list.size())
        rights.databaseReadOnly = state.list.at(chooserIndex).ReadOnly;
    return rights;
}

RightsContext currentRights() { return rightsOf(base(), CurrentUser(), databaseChooser().currentIndex()); }

RightsContext rightsNow(Session &session)
{
    // The context is taken after the reread because it copies Poziom; taken earlier it would carry
    // the old level.
    if (rereadUserLevel(session))
        UserCommandsEnable(session);
    return session.rights();
}

bool UserReadOnly(const RightsContext &rights, const QString &table, qint32 id)
{
    if (!rights.databaseReadOnly)
        return true;
    const bool base = rights.Poziom.contains(u'P') || *rights.databaseReadOnly;
    if (table.isEmpty())
        return base;
    if (id == 0 || rights.database == nullptr)
        return true;
    const std::optional<QString> list =
        BaseParTryRead(*rights.database, QStringLiteral("UPR") + rights.Indoso + table, QString());
    if (!list)
        return true;
    // An empty list holds no exception for this table, so the level and the flag decide.
    if (list->isEmpty())
        return base;
    // The blank and comma in front let the first entry be found like the others; the id is
    // sought with a comma on both sides, so that register 13 never answers for register 3.
    const QString entries = QStringLiteral(" ,") + *list;
    // With the list "3e,13p," entries is " ,3e,13p,": id 3 finds ",3e," and may edit, id 13 finds
    // ",13p," and may not. The last entry needs its own closing comma to be found. An id listed
    // both ways may edit, since "e" is tested first.
    const QString key = u',' + QString::number(id);
    if (entries.contains(key + QStringLiteral("e,")))
        return false;
    if (entries.contains(key + QStringLiteral("p,")))
        return true;
    return base;
}

bool UserEditOwnOnly(const RightsContext &rights)
{
    if (rights.database == nullptr)
        return false;
    return BaseParRead(*rights.database, QStringLiteral("USERED") + rights.Indoso, QString()) == u"1";
}

bool UserCanPrint(const RightsContext &rights) { return rights.Poziom.contains(u'W'); }

QString viewOnlyMessage()
{
    return QStringLiteral("Twoje uprawnienia do tego rejestru pozwalają tylko na przeglądanie danych.");
}

QString viewOnlySaveMessage() { return viewOnlyMessage() + QStringLiteral(" Nic nie zostało zapisane."); }

QString viewOnlyDeleteMessage() { return viewOnlyMessage() + QStringLiteral(" Nic nie zostało usunięte."); }

bool UserReadOnly(const QString &table, qint32 id) { return UserReadOnly(currentRights(), table, id); }

bool UserEditOwnOnly() { return UserEditOwnOnly(currentRights()); }

bool UserCanPrint() { return UserCanPrint(currentRights()); }

}  // namespace kv::core
