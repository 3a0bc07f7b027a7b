// The correspondence list on one large register (every column, both joins, the register and month
// conditions): the pages of every order the window offers, the first screen and the jumps against
// the statement a person would write (register_list_bench.h), the memory after every page, and the
// sums row as one aggregate query.
//   bench_korlist [entries] [folder]      (default 1000000 entries, the system's temporary folder)
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "register_list_bench.h"
#include "registers/correspondence/entry_list.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kv;
using kv::bench::medianMs;

namespace {

// One register of entries over 48 months, every field the list shows filled on some rows.
void generate(db::Database &d, int rows)
{
    d.execute(QStringLiteral(
        "INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość'), (3, 'Archiwum')"));
    d.execute(QStringLiteral("INSERT INTO swrpp (Indrpp, nazwa) VALUES (1, 'Polecony'), (2, 'Zwykły')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj, Poczta, Sprawa, Odpowiedz, Akceptacja) "
                             "VALUES (1, 'Przychodząca', 'O', -1, -1, -1, -1)"));
    db::Transaction t(d);
    d.execute(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1), "
            "p AS (SELECT n, n * 48 / (?1 + 1) AS m FROM s) "
            "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Numdok, Dotyczy, Wymwyj, Indkom, Kopie, Termspr, Nazkon, "
            "Adrkon, Uwagi, Wartosc, Waga, Oplata, Indrpp, Indoso, Datazap, Zalacznik) "
            "SELECT 1, (n + 1) || '/' || (2023 + m / 12), printf('%04d-%02d-%02d', 2023 + m / 12, 1 + m % 12, 1 + n % 28), "
            "2023 + m / 12, 1 + m % 12, 'DOC/' || n, 'Pismo w sprawie ' || (n % 97), CASE WHEN n % 17 = 0 THEN -1 ELSE 0 END, "
            "1 + n % 3, CASE WHEN n % 5 = 0 THEN '2;3;' ELSE '' END, "
            "CASE WHEN n % 3 = 0 THEN printf('%04d-%02d-28', 2023 + m / 12, 1 + m % 12) END, "
            "'Przedsiębiorstwo Handlowe ' || (n % 50), '00-950 Warszawa' || char(160) || 'Długa ' || (n % 90), "
            "CASE WHEN n % 7 = 0 THEN 'pilne' END, 10000 * (1 + n % 500), 0.25 * (n % 9), 6500, 1 + n % 2, 'AD', "
            "'2026-12-14 10:00:00', CASE WHEN n % 13 = 0 THEN 1 END FROM p"),
        {rows});
    t.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvkorlist-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/kvkorlist-XXXXXX"));
    const QString path = temp.filePath(QStringLiteral("korespondencja.kvb"));
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    QElapsedTimer timer;
    timer.start();
    generate(d, rows);
    const double generateS = double(timer.nsecsElapsed()) / 1e9;
    d.execute(QStringLiteral("ANALYZE"));

    registers::KorListRegister reg{1, QStringLiteral("O"), true, true, true, true};
    std::printf("correspondence list: one register of %d entries (generated in %.1f s)\n", rows, generateS);
    const auto query = [&reg](int month, int year) { return registers::korListQuery(reg, month, year, QDate(2025, 3, 5)); };
    const bench::PlainList plain{
        bench::shownColumns(query(0, 0)),
        QStringLiteral(
            "FROM kvkor JOIN swkom ON swkom.Indkom = kvkor.Indkom LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp"),
        QStringLiteral("kvkor"), QStringLiteral("kvkor.Indrko"), 1};
    const bool ok = bench::runRegisterLists(d, plain, registers::korDefaultOrder(), query);

    grid::ListQuery q = query(0, 0);
    q.order = q.defaultOrder;
    db::Params sumParams;
    const QString sumSql = q.sumSql(sumParams);
    qint64 count = 0;
    const double sumMs = medianMs(5, [&] {
        d.forEachRow(sumSql, sumParams, [&count](const QVariantList &row) {
            count = row.at(registers::KorNumer).toLongLong();
            return false;
        });
    });
    std::printf("  sums row, one aggregate query             %8.3f ms (count %lld)\n", sumMs,
                static_cast<long long>(count));
    return ok && count == rows ? 0 : 1;
}
