#pragma once

// The correspondence entries the benchmarks generate: one register's entries over 48 months,
// every field the list shows filled on some rows; fifty contractors of 2 % of the entries each,
// and a rare one of 11 entries. The register, the departments 1 to 3, the kinds of post 1 and 2
// and the user must be in the database.

#include "platform/db/database.h"

#include <QString>

namespace kv::bench {

// The register 1 ("Przychodząca", incoming, with post, cases, replies and acceptance), the
// departments 1 to 3 and the kinds of post 1 and 2.
inline void insertCorrespondenceRegister(db::Database &d)
{
    d.execute(QStringLiteral(
        "INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość'), (3, 'Archiwum')"));
    d.execute(QStringLiteral("INSERT INTO swrpp (Indrpp, nazwa) VALUES (1, 'Polecony'), (2, 'Zwykły')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj, Poczta, Sprawa, Odpowiedz, Akceptacja) "
                             "VALUES (1, 'Przychodząca', 'O', -1, -1, -1, -1)"));
}

inline void insertCorrespondence(db::Database &d, int rows, qint32 registerId, const QString &user)
{
    db::Transaction t(d);
    d.execute(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1), "
            "p AS (SELECT n, n * 48 / (?1 + 1) AS m FROM s) "
            "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Numdok, Dotyczy, Wymwyj, Indkom, Kopie, Termspr, Nazkon, "
            "Adrkon, Uwagi, Wartosc, Waga, Oplata, Indrpp, Indoso, Datazap, Zalacznik) "
            "SELECT ?2, (n + 1) || '/' || (2023 + m / 12), printf('%04d-%02d-%02d', 2023 + m / 12, 1 + m % 12, 1 + n % 28), "
            "2023 + m / 12, 1 + m % 12, 'DOC/' || n, 'Pismo w sprawie ' || (n % 97), CASE WHEN n % 17 = 0 THEN -1 ELSE 0 END, "
            "1 + n % 3, CASE WHEN n % 5 = 0 THEN '2;3;' ELSE '' END, "
            "CASE WHEN n % 3 = 0 THEN printf('%04d-%02d-28', 2023 + m / 12, 1 + m % 12) END, "
            "CASE WHEN n % 90910 = 11 THEN 'Zakład Rzadki' ELSE 'Przedsiębiorstwo Handlowe ' || (n % 50) END, '00-950 Warszawa' || char(160) || 'Długa ' || (n % 90), "
            "CASE WHEN n % 7 = 0 THEN 'pilne' END, 10000 * (1 + n % 500), 0.25 * (n % 9), 6500, 1 + n % 2, ?3, "
            "'2026-12-14 10:00:00', CASE WHEN n % 13 = 0 THEN 1 END FROM p"),
        {rows, registerId, user});
    t.commit();
}

}  // namespace kv::bench
