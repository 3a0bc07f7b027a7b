#pragma once

// The accounting periods (dboko): one row per month of a year in which the company keeps
// documents, keyed by the month and the year together. No widgets.

#include "dictionaries/dictionary.h"

#include <QString>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::dictionaries {

// The Polish name of a month 1..12 ("Styczeń"); an empty text outside that range.
QString NazwaMiesiaca(int month);

struct Period {
    int month = 0;
    int year = 0;
};

// The period that follows the newest one (the latest year, within it the latest month); nothing
// on an empty table or when the periods cannot be read.
std::optional<Period> NastepnyOkres(db::Database &database);

// The description of the periods' dictionary window "sloDBOKO".
DictionaryDescription periodsDictionary();

}  // namespace kv::dictionaries
