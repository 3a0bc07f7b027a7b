// The other-documents list on one register of a million documents: the list window's first
// screen (the window built, its query read and the first 50 rows shown), the count row as one
// aggregate query, then the pages of every order the window offers, the first screen and the jumps
// against the statement a person would write (register_list_bench.h) and the memory after every
// page.
//   bench_upolist [documents] [folder]      (default 1000000 documents, the system's temporary folder)
// KV_BENCH_PARTS chooses the parts to run (register_list_bench.h).
#include "lists/list_window.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/ui/dialogs.h"
#include "registers/other/karkvupo.h"
#include "registers/other/document_list.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/working_state.h"

#include "register_list_bench.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

using namespace kv;
using bench::medianMs;

namespace {

constexpr int kPage = 50;

// One register of documents over 48 months; every third without a department, every seventh
// without a template, every thirteenth with files; eleven of a rare contractor.
void generate(db::Database &d, int rows)
{
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość')"));
    d.execute(
        QStringLiteral("INSERT INTO swszu (Indszu, nazwa, Tresc) VALUES (1, 'Upoważnienie', ''), (2, 'Umowa', '')"));
    d.execute(QStringLiteral(
        "INSERT INTO swrup (Indrup, nazwa, rodzaj, Dokumenty, NumAuto) VALUES (1, 'Umowy', 'U', '1;2;', -1)"));
    db::Transaction t(d);
    d.execute(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1), "
            "p AS (SELECT n, n * 48 / (?1 + 1) AS m FROM s) "
            "INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Numdok, Datawaz, Dotyczy, Indkom, Indszu, Osokon, Nazkon, "
            "Adrkon, Uwagi, Indoso, Datazap, Zalacznik, Tresc, Edycja, wskzam) "
            "SELECT 1, (n + 1) || '/' || (2023 + m / 12), printf('%04d-%02d-%02d', 2023 + m / 12, 1 + m % 12, 1 + n % 28), "
            "2023 + m / 12, 1 + m % 12, 'UM/' || n, printf('%04d-12-31', 2023 + m / 12), 'Umowa w sprawie ' || (n % 97), "
            "CASE WHEN n % 3 = 0 THEN NULL ELSE 1 + n % 2 END, CASE WHEN n % 7 = 0 THEN 0 ELSE 1 + n % 2 END, "
            "CASE WHEN n % 4 = 0 OR n % 90910 = 11 THEN '' ELSE 'Jan Kowalski' END, "
            "CASE WHEN n % 90910 = 11 THEN 'Zakład Rzadki' ELSE 'Przedsiębiorstwo Handlowe ' || (n % 50) END, "
            "'00-950 Warszawa, Długa ' || (n % 90), CASE WHEN n % 11 = 0 THEN 'pilne' END, 'AD', '2026-12-14 10:00:00', "
            "CASE WHEN n % 13 = 0 THEN 1 END, '', 0, 0 FROM p"),
        {rows});
    t.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvupolist-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/kvupolist-XXXXXX"));
    // KV_BENCH_KEEP leaves the generated database in the folder.
    temp.setAutoRemove(!qEnvironmentVariableIsSet("KV_BENCH_KEEP"));
    // KV_BENCH_DB names a database generated before (kept by KV_BENCH_KEEP): it is read instead
    // of a new one, so that two builds are timed on the same file.
    const QString reused = bench::reusedDatabase();
    const QString path = reused.isEmpty() ? temp.filePath(QStringLiteral("dokumenty.kvb")) : reused;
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
    std::printf("other-documents list: one register of %d documents (generated in %.1f s)\n", rows, generateS);

    shell::WorkingState state;
    state.setDatabase(&d);
    state.UpoRejestr.Indrup = 1;
    state.UpoRejestr.rodzaj = QStringLiteral("U");
    state.UpoRejestr.Dokumenty = QStringLiteral("1;2;");
    const registers::UpoListRegister reg{1, QStringLiteral("U"), false};
    ui::NoWindowDialogs dialogs;
    for (const auto &[month, year] : {std::pair{0, 0}, std::pair{6, 2025}}) {
        if (!bench::benchPart("window"))
            break;
        state.AktMiesiac = qint16(month);
        state.AktRok = qint16(year);
        lists::ListEnvironment env;
        env.database = &d;
        env.dialogs = &dialogs;
        registers::UpoListServices services;
        services.state = &state;
        services.readOnly = [](qint32) { return false; };
        // The window built and shown, its first screen's cells read as the grid paints them.
        const double windowMs = medianMs(21, [&] {
            registers::karKVUPO list(env, services);
            list.setAttribute(Qt::WA_DeleteOnClose, false);
            list.resize(1200, 700);
            list.show();
            QAbstractItemModel *m = list.grid()->model();
            for (int r = 0; r < std::min(kPage, m->rowCount()); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    (void)m->index(r, c).data();
        });

        std::printf("  %s: list window, first screen of %d rows %8.3f ms (goal 50 ms)\n",
                    month ? "month 6.2025" : "every month", kPage, windowMs);
        grid::ListQuery q = registers::upoListQuery(reg, month, year);
        q.order = q.defaultOrder;
        db::Params countParams;
        const QString countSql = q.countSql(countParams);
        const qint64 listed = d.scalar(countSql, countParams).toLongLong();
        db::Params sumParams;
        const QString sumSql = q.sumSql(sumParams);
        qint64 count = 0;
        const double sumMs = medianMs(5, [&] {
            d.forEachRow(sumSql, sumParams, [&count](const QVariantList &row) {
                count = row.at(registers::UpoNumer).toLongLong();
                return false;
            });
        });
        std::printf("    count row, one aggregate query            %8.3f ms (count %lld)\n", sumMs,
                    static_cast<long long>(count));
        if (count != listed)
            return 1;
    }
    const auto query = [&reg](int month, int year) { return registers::upoListQuery(reg, month, year); };
    const bench::PlainList plain{
        bench::shownColumns(query(0, 0)),
        QStringLiteral(
            "FROM kvupo LEFT JOIN swszu ON swszu.Indszu = kvupo.Indszu LEFT JOIN swkom ON swkom.Indkom = kvupo.Indkom"),
        QStringLiteral("kvupo"), QStringLiteral("kvupo.Indrup"), 1};
    bench::OfferedColumns offered;
    offered.text = registers::UpoNazkon + 1;
    offered.textExpression = QStringLiteral("kvupo.Nazkon");
    offered.joined = registers::UpoDzial + 1;
    offered.joinedExpression = QStringLiteral("swkom.Nazwa");
    const bool ok = bench::runRegisterLists(d, plain, registers::upoDefaultOrder(), offered, query);

    // The filters as the window makes them: the name typed into the filter bar, a saved filter.
    const auto typedName = [&reg](const QString &typed) {
        registers::UpoFilterBar bar;
        bar.nazkon = typed;
        return registers::upoFilterParts(bar, reg, 0, 0).value(0).condition;
    };
    const auto saved = [&](const char *caption, const char *op, const QString &value, const char *field) {
        return bench::savedFilter(query(0, 0), schema::catalog(), caption, op, value, field, QDate(2026, 12, 14));
    };
    // The list's index walked until the page is full; the matches read in the table's order and
    // sorted.
    const auto filterCase = [&](const char *name, const grid::Condition &c) {
        return bench::filterCase(name, c, query(0, 0), plain,
                                 QStringLiteral("kvupo.Rok DESC, kvupo.Miesiac DESC, kvupo.NumerVal DESC, kvupo.Numer DESC"),
                                 {plain.from, QStringLiteral("FROM kvupo NOT INDEXED LEFT JOIN swszu ON swszu.Indszu = kvupo.Indszu "
                                                             "LEFT JOIN swkom ON swkom.Indkom = kvupo.Indkom")},
                                 QStringLiteral("FROM kvupo"));
    };
    bench::runFilters(d, plain, registers::upoDefaultOrder(), query,
                      {filterCase("name typed, 75 % of the documents", typedName(QStringLiteral("Jan Kowalski"))),
                       filterCase("name typed, 1 %", typedName(QStringLiteral("Przedsiębiorstwo Handlowe 8"))),
                       filterCase("saved filter Uwagi = pilne, 9 %", saved("Uwagi", "=", QStringLiteral("'pilne'"), "kvupo.uwagi")),
                       filterCase("rare contractor typed, 11 documents", typedName(QStringLiteral("Zakład Rz"))),
                       filterCase("name typed, no document", typedName(QStringLiteral("Zzz")))});
    return ok ? 0 : 1;
}
