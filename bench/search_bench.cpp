// The text search of a list on a large register: one search over every column that finds
// nothing, walking the whole list in pages, as "Znajdź" does in quick mode.
//   bench_search [rows] [folder]      (default 1000000 rows, the system's temporary folder)
#include "lists/grid_search.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace kv;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/search-XXXXXX") : QDir::tempPath() + QStringLiteral("/search-XXXXXX"));
    const QString path = temp.filePath(QStringLiteral("lista.kvb"));
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Rejestr', 'O')"));
    {
        db::Transaction t(d);
        d.execute(QStringLiteral(
                      "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1) "
                      "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Nazkon, Adrkon, Indoso, Datazap, Wartosc) "
                      "SELECT 1, (n + 1) || '/2026', printf('2026-%02d-%02d', 1 + n % 12, 1 + n % 28), 2026, 1 + n % 12, "
                      "'Pismo w sprawie ' || (n % 97), 1, 'Przedsiębiorstwo Handlowe ' || (n % 50), 'Długa 5', 'AD', "
                      "'2026-12-14 10:00:00', 10000 * (1 + n % 500) FROM s"),
                  {rows});
        t.commit();
    }
    grid::ListQuery q;
    q.from = QStringLiteral("kvkor");
    q.joins = {QStringLiteral("INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom")};
    q.columns = {{QStringLiteral("kvkor.Numer"), QStringLiteral("Numer")},
                 {QStringLiteral("kvkor.Data"), QStringLiteral("Data"), QStringLiteral("dd.MM.yyyy")},
                 {QStringLiteral("kvkor.Dotyczy"), QStringLiteral("Dotyczy")},
                 {QStringLiteral("kvkor.Nazkon"), QStringLiteral("Kontrahent")},
                 {QStringLiteral("swkom.Nazwa"), QStringLiteral("Dział")},
                 {QStringLiteral("kvkor.Wartosc"), QStringLiteral("Wartość"), QStringLiteral("#,##0.00")}};
    q.key = {QStringLiteral("kvkor.Numer")};
    q.defaultOrder = QStringLiteral("kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC ");
    q.order = q.defaultOrder;
    q.conditions = {{QStringLiteral("kvkor.Indrko = ?"), {1}}};
    const QList<int> fields = {0, 1, 2, 3, 4, 5};

    qint64 examined = 0;
    QElapsedTimer timer;
    timer.start();
    grid::ListModel model(d);
    model.setQuery(q);
    const lists::SearchResult result = lists::searchRows(model, 0, fields, QStringLiteral("łódź"), [&examined](const QVariantList &) {
        ++examined;
        return true;
    });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("search without a match over %d entries, every column: %.0f ms (%lld rows examined, %s)\n", rows, ms,
                static_cast<long long>(examined), result.outcome == lists::SearchResult::Outcome::End ? "end reached" : "found?");
    return 0;
}
