#pragma once

#include <QDate>

namespace kv::db {
class Database;
}

namespace kv::zudidov {

// Fills a newly created company database with what a Polish office needs before its first
// document: the currency PLN, the VAT rates in force (23, 8, 5, 0, "zw", "np"), the payment
// forms "gotówka", "przelew" and "karta", the payment terms of 0, 7, 14 and 30 days, the twelve
// accounting periods of the year of `today`, one department, one contractor group and the note
// statuses "Zaplanowana", "Wykonana" and "Odwołana", in that order. One transaction; only the
// creation of a database calls it, never the structure update. Throws db::Error.
void fillStarterData(db::Database &database, const QDate &today);

}  // namespace kv::zudidov
