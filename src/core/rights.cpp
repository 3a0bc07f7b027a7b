#include "core/rights.h"

#include "core/basedb.h"
#include "core/currentuser.h"
#include "core/mainlink.h"

namespace kv::core {

bool UserReadOnly(const QString &table, qint32 id)
{
    try {
        bool result = CurrentUser().Poziom.contains(u'P');
        // Without a selected database only the level counts: a view-only user never gains
        // editing because no database is listed yet.
        const QList<BaseListEntry> &list = base().list;
        const int index = databaseChooser().currentIndex();
        if (index >= 0 && index < list.size() && list.at(index).ReadOnly)
            result = true;
        if (table.isEmpty())
            return result;
        if (id == 0)
            return true;
        QString rights = BaseParRead(QStringLiteral("UPR") + CurrentUser().Indoso + table, QString());
        if (rights.isEmpty())
            return result;
        rights.prepend(QStringLiteral(" ,"));
        const QString key = u',' + QString::number(id);
        if (rights.contains(key + QStringLiteral("e,")))
            return false;
        if (rights.contains(key + QStringLiteral("p,")))
            return true;
        return result;
    } catch (...) {
        return false;
    }
}

bool UserEditOwnOnly()
{
    try {
        return BaseParRead(QStringLiteral("USERED") + CurrentUser().Indoso, QString()) == u"1";
    } catch (...) {
        return false;
    }
}

bool UserCanPrint() { return CurrentUser().Poziom.contains(u'W'); }

}  // namespace kv::core
