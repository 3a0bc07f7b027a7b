#pragma once

// What the saves and deletes of every register kind tell about a closed period, and the closing
// of one day as the day dialog does it.

#include "admin/period_closing.h"

#include <QDate>
#include <QString>

namespace kv::closing {

inline const QString kClosedMonthSave = QStringLiteral("Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
inline const QString kClosedDelete = QStringLiteral(
    "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
// "Dokument nr 7 ..." ("Notatka nr 7 ..." for a note).
inline QString closedEditText(const QString &what, const QString &numer)
{
    return what + QStringLiteral(" nr ") + numer + QStringLiteral(" należy do zamkniętego miesiąca. Zapis zabroniony.");
}

inline int setDayClosed(db::Database &database, const QString &group, const QDate &day, bool closed)
{
    admin::Period period;
    period.day = day;
    return admin::setPeriodClosed(database, admin::PeriodUnit::Day, group, period, closed);
}

}  // namespace kv::closing
