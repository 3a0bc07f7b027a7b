#pragma once

// A long register for the list model's tests: `rows` entries of register 1 numbered 1 to `rows`,
// of 2024 over its months in number order, with the note `notes` (an expression of the number n)
// gives each, and the index of the list's own order alone.

#include "platform/db/database.h"

#include <QString>

namespace kv::test {

inline void createLongRegister(db::Database &d, int rows, const QString &notes)
{
    d.execute("CREATE TABLE kvkor (Indrko INTEGER, Numer TEXT COLLATE PL, rok INTEGER, miesiac INTEGER, "
              "NumerVal INTEGER GENERATED ALWAYS AS (val(Numer)) VIRTUAL, Uwagi TEXT, PRIMARY KEY (Indrko, Numer))");
    d.execute("CREATE INDEX kvkor_order ON kvkor (Indrko, rok, miesiac, NumerVal, Numer)");
    db::Transaction t(d);
    d.execute("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < ?1) "
              "INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Uwagi) "
              "SELECT 1, n, 2024, 1 + n * 12 / (?1 + 1), " + notes + " FROM s",
              {rows});
    t.commit();
}

}  // namespace kv::test
