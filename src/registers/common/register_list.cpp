/*
 * Prepares a document list's query by setting its number order and the columns its conditions hold
 * constant, and formats a date as a quoted SQL literal.
 */
#include "registers/common/register_list.h"

namespace kv::registers {

void setRegisterListOrder(grid::ListQuery &query, const QString &table, const QString &registerColumn,
                          int registerIndex, int numberIndex, bool oneMonth)
{
    const QString prefix = table + u'.';
    query.keyOrder = {prefix + QStringLiteral("NumerVal"), prefix + QStringLiteral("Numer")};
    // The columns must already be in the query, since both indexes are used unchecked.
    query.columns[numberIndex].orderBy = query.keyOrder;
    query.columns[registerIndex].notNull = true;
    query.fixed = {prefix + registerColumn};
    if (oneMonth)
        query.fixed << prefix + QStringLiteral("Rok") << prefix + QStringLiteral("Miesiac");
}

QString dayLiteral(const QDate &today) { return u'\'' + today.toString(Qt::ISODate) + u'\''; }

}  // namespace kv::registers
