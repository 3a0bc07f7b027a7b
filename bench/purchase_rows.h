#pragma once

// The purchase documents the benchmarks generate: one register's documents over 48 months from
// 500 sellers, and a rare seller of 11 documents.

#include "platform/db/database.h"

namespace kv::bench {

// The VAT register 1 ("Zakupy", invoices "FV" numbered "Numer/Rok[4]"), the sellers 1 to 500 and
// the rare one, 501, and the payment forms 1 and 2.
inline void insertPurchaseRegister(db::Database &d)
{
    d.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    d.execute(QStringLiteral(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
        "INSERT INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Indoso, Datazap) "
        "SELECT n, 1, 'K' || n, 'Hurtownia ' || n, 'NIP', printf('52100%05d', n), 'AD', '2026-01-01 00:00:00' FROM s"));
    d.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Indoso, Datazap) "
                             "VALUES (501, 1, 'K501', 'Zakład Rzadki', 'NIP', '5219999999', 'AD', '2026-01-01 00:00:00')"));
    d.execute(QStringLiteral("INSERT INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew'), (2, 'Gotówka')"));
    d.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa, DokVAT) VALUES ('FV', 'Faktura VAT', -1)"));
    d.execute(
        QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                       "VALUES (1, 'Zakupy', 'V', 'FV;', -1, -1, -1, 'Numer/Rok[4]')"));
}

// The documents, in the register `registerId`: the sellers and payment forms above, the
// departments 1 and 2 and the user "AD" must be in the database.
inline void insertPurchaseDocuments(db::Database &d, int rows, qint32 registerId)
{
    db::Transaction t(d);
    d.execute(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1), "
            "p AS (SELECT n, n * 48 / (?1 + 1) AS m FROM s) "
            "INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Dotyczy, Wymwyj, Zalacznik, "
            "WartNetto, WartVAT, WartBrutto, Indwal, Zaplacono, Indfpl, TerPlat, Indkon, Nazkon, Indkom, Uwagi, Indoso, Datazap) "
            "SELECT ?2, (n + 1) || '/' || (2023 + m / 12), printf('%04d-%02d-%02d', 2023 + m / 12, 1 + m % 12, 1 + n % 28), "
            "2023 + m / 12, 1 + m % 12, 'FV', 'FV/' || n, printf('%04d-%02d-%02d', 2023 + m / 12, 1 + m % 12, 1 + n % 28), "
            "'Zakup ' || (n % 97), CASE WHEN n % 17 = 0 THEN -1 ELSE 0 END, CASE WHEN n % 13 = 0 THEN 1 END, "
            "10000 * (100 + n % 5000), 2300 * (100 + n % 5000), 12300 * (100 + n % 5000), 'PLN', "
            "CASE WHEN n % 3 = 0 THEN 12300 * (100 + n % 5000) ELSE 0 END, 1 + n % 2, "
            "printf('%04d-%02d-28', 2023 + m / 12, 1 + m % 12), CASE WHEN n % 90910 = 11 THEN 501 ELSE 1 + n % 500 END, "
            "CASE WHEN n % 90910 = 11 THEN 'Zakład Rzadki' ELSE 'Hurtownia ' || (1 + n % 500) END, 1 + n % 2, "
            "CASE WHEN n % 7 = 0 THEN 'pilne' END, 'AD', '2026-12-14 10:00:00' FROM p"),
        {rows, registerId});
    t.commit();
}

// The 48 months of 2023 to 2026 defined: a purchase document is saved only into a defined month
// (the other desk's documents are dated March 2026).
inline void insertPurchaseMonths(db::Database &d)
{
    d.execute(QStringLiteral("WITH RECURSIVE m(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM m WHERE n < 47) "
                             "INSERT INTO dboko (Miesiac, Rok) SELECT 1 + n % 12, 2023 + n / 12 FROM m"));
}

// The register above with `rows` documents over its 48 months, each month defined, and the
// departments 1 and 2.
inline void insertLargeRegister(db::Database &d, int rows)
{
    insertPurchaseRegister(d);
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Księgowość'), (2, 'Zarząd')"));
    insertPurchaseMonths(d);
    insertPurchaseDocuments(d, rows, 1);
}

}  // namespace kv::bench
