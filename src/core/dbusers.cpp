/*
 * Builds the query for the users who may work in a program. The rights row is tested with EXISTS
 * and not joined, so a user appears once, and the tab from char(9) parts the symbol from the name.
 */
#include "core/dbusers.h"

namespace kv::core {

QString programUsersSql(bool markAdmins)
{
    const QString text = markAdmins
        ? QStringLiteral("dboso.Indoso || CASE WHEN dboso.Admin <> 0 THEN '(A)' ELSE '' END || char(9) || "
                         "IFNULL(dboso.Nazwisko, '') || ' ' || IFNULL(dboso.Imie, '')")
        : QStringLiteral("IFNULL(dboso.Nazwisko, '') || ' ' || IFNULL(dboso.Imie, '')");
    return QStringLiteral("SELECT dboso.Indoso, ") + text +
           QStringLiteral(" FROM dboso WHERE dboso.Aktywny <> 0 AND (dboso.Admin <> 0 OR EXISTS "
                          "(SELECT 1 FROM dbupr WHERE dbupr.Indoso = dboso.Indoso AND dbupr.Indprg = ?)) "
                          "ORDER BY dboso.Nazwisko, dboso.Imie");
}

}  // namespace kv::core
