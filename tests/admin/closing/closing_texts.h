#pragma once

// What the saves and deletes of every register kind tell about a closed period, and the closing
// of one day as the day dialog does it.

#include "admin/period_closing.h"

#include <QDate>
#include <QString>

namespace kv::closing {

// The refusal of a save into the closed month ("3.2024").
inline QString closedMonthSave(const QString &month)
{
    return QStringLiteral("Dokument należy do zamkniętego miesiąca ") + month + QStringLiteral(". Zapis zabroniony.");
}
inline const QString kClosedDelete = QStringLiteral(
    "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
// "Dokument nr 7 ..." ("Notatka nr 7 ..." for a note) of the closed month ("3.2024").
inline QString closedEditText(const QString &what, const QString &numer, const QString &month)
{
    return what + QStringLiteral(" nr ") + numer + QStringLiteral(" należy do zamkniętego miesiąca ") + month
           + QStringLiteral(". Zapis zabroniony.");
}

inline int setDayClosed(db::Database &database, const QString &group, const QDate &day, bool closed)
{
    admin::Period period;
    period.day = day;
    return admin::setPeriodClosed(database, admin::PeriodUnit::Day, group, period, closed);
}

}  // namespace kv::closing
