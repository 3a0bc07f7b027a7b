/*
 * Checks a document's date against the accounting periods in dboko and warns the user when its
 * month is not among them.
 */
#include "core/period_check.h"

#include "platform/db/database.h"
#include "platform/ui/dialogs.h"

namespace kv::core {

const QString kPeriodWarning = QStringLiteral(
    "Data dokumentu nie należy do zdefiniowanych okresów obliczeniowych bazy. Zmień datę lub zdefiniuj "
    "okres obliczeniowy dla podanej daty. Definicja okresów obliczeniowych - patrz: menu Słownik polecenie "
    "Okresy obliczeniowe.");

bool OkresCheck(db::Database &database, ui::DialogService &dialogs, const QDate &date, qint16 &year,
                quint8 &month)
{
    // Stays false unless the query returns a value, so an invalid date, a missing row and a
    // database error share the one warning below. An invalid date never reaches the query.
    bool defined = false;
    if (date.isValid()) {
        year = qint16(date.year());
        month = quint8(date.month());
        try {
            defined = !database.scalar(QStringLiteral("SELECT 1 FROM dboko WHERE Rok = ? AND Miesiac = ?"), {int(year), int(month)})
                           .isNull();
        } catch (const db::Error &) {
            // A period that cannot be read counts as missing.
        }
    }
    if (!defined)
        dialogs.message(kPeriodWarning, QString(), ui::Buttons::Ok, ui::Icon::Warning);
    return defined;
}

}  // namespace kv::core
