#pragma once

#include <QDate>
#include <QtGlobal>

namespace kv::db {
class Database;
}

namespace kv::ui {
class DialogService;
}

namespace kv::core {

// The warning of a document date outside the defined accounting periods.
extern const QString kPeriodWarning;

// Whether the month of a document date is a defined accounting period (a row of dboko). The year
// and month of the date are handed back either way (they become the document's Rok and Miesiac);
// an invalid date leaves them as they were. A month without a period, an invalid date and a
// failing read show the warning once (exclamation, the program's title) and give false.
bool OkresCheck(db::Database &database, ui::DialogService &dialogs, const QDate &date, qint16 &year,
                quint8 &month);

}  // namespace kv::core
