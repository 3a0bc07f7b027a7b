// The correspondence list on one large register (every column, both joins, the register and month
// conditions): the pages of every order the window offers (the numbers, the date, the contractor's
// name, the department), the first screen and the jumps against the statement a person would write
// (register_list_bench.h), the memory after every page, typed and saved filters of every share
// down to a rare contractor, and the sums row as one aggregate query.
//   bench_korlist [entries] [folder]      (default 1000000 entries, the system's temporary folder)
// KV_BENCH_PARTS chooses the parts to run (register_list_bench.h).
#include "correspondence_rows.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "register_list_bench.h"
#include "registers/correspondence/entry_list.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kv;
using kv::bench::medianMs;

namespace {

// One register of entries (correspondence_rows.h) with the dictionaries its list joins.
void generate(db::Database &d, int rows)
{
    bench::insertCorrespondenceRegister(d);
    bench::insertCorrespondence(d, rows, 1, QStringLiteral("AD"));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvkorlist-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/kvkorlist-XXXXXX"));
    // KV_BENCH_KEEP leaves the generated database in the folder.
    temp.setAutoRemove(!qEnvironmentVariableIsSet("KV_BENCH_KEEP"));
    // KV_BENCH_DB names a database generated before (kept by KV_BENCH_KEEP): it is read instead
    // of a new one, so that two builds are timed on the same file.
    const QString reused = bench::reusedDatabase();
    const QString path = reused.isEmpty() ? temp.filePath(QStringLiteral("korespondencja.kvb")) : reused;
    if (reused.isEmpty())
        schema::createDatabase(path);
    db::Database d;
    d.open(path);
    QElapsedTimer timer;
    timer.start();
    if (reused.isEmpty()) {
        generate(d, rows);
        d.execute(QStringLiteral("ANALYZE"));
    }
    const double generateS = double(timer.nsecsElapsed()) / 1e9;

    registers::KorListRegister reg{1, QStringLiteral("O"), true, true, true, true};
    std::printf("correspondence list: one register of %d entries (generated in %.1f s)\n", rows, generateS);
    const auto query = [&reg](int month, int year) { return registers::korListQuery(reg, month, year, QDate(2025, 3, 5)); };
    const bench::PlainList plain{
        bench::shownColumns(query(0, 0)),
        QStringLiteral(
            "FROM kvkor JOIN swkom ON swkom.Indkom = kvkor.Indkom LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp"),
        QStringLiteral("kvkor"), QStringLiteral("kvkor.Indrko"), 1};
    bench::OfferedColumns offered;
    offered.text = registers::KorNazkon + 1;
    offered.textExpression = QStringLiteral("kvkor.Nazkon");
    offered.joined = registers::KorDzial + 1;
    offered.joinedExpression = QStringLiteral("swkom.Nazwa");
    const bool ok = bench::runRegisterLists(d, plain, registers::korDefaultOrder(), offered, query);

    // The filters as the window makes them: the name typed into the filter bar, a saved filter.
    const auto typedName = [](const QString &typed) {
        registers::KorFilterBar bar;
        bar.nazkon = typed;
        return registers::korFilterParts(bar, QStringLiteral("O"), 0, 0).value(0).condition;
    };
    const auto saved = [&](const char *caption, const char *op, const QString &value, const char *field) {
        return bench::savedFilter(query(0, 0), schema::catalog(), caption, op, value, field, QDate(2026, 12, 14));
    };
    // The list's index walked until the page is full; the matches read in the table's order and
    // sorted.
    const auto filterCase = [&](const char *name, const grid::Condition &c) {
        return bench::filterCase(name, c, query(0, 0), plain,
                                 QStringLiteral("kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC, kvkor.Numer DESC"),
                                 {plain.from, QStringLiteral("FROM kvkor NOT INDEXED JOIN swkom ON swkom.Indkom = kvkor.Indkom "
                                                             "LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp")},
                                 QStringLiteral("FROM kvkor"));
    };
    bench::runFilters(d, plain, registers::korDefaultOrder(), query,
                      {filterCase("name typed, 22 % of the entries", typedName(QStringLiteral("Przedsiębiorstwo Handlowe 1"))),
                       filterCase("name typed, 2 %", typedName(QStringLiteral("Przedsiębiorstwo Handlowe 7"))),
                       filterCase("saved filter Uwagi = pilne, 14 %", saved("Uwagi", "=", QStringLiteral("'pilne'"), "kvkor.uwagi")),
                       filterCase("saved filter Wartość = 50, 0.2 %", saved("Wartość", "=", QStringLiteral("50"), "kvkor.wartosc")),
                       filterCase("rare contractor typed, 11 entries", typedName(QStringLiteral("Zakład Rz"))),
                       filterCase("name typed, no entry", typedName(QStringLiteral("Zzz")))});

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
