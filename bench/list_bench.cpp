// The list window's engine on a large register: the first screen, a page deep in a register's
// month sought on the whole list key, the same page through the plain SQLite API, the same depth
// by OFFSET for comparison, and the sums row's one query.
//   bench_list [rows] [folder]      (default 1000000 rows, the system's temporary folder)
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

// The INSERT in generate writes this count as a plain 4 (i % 4, i / 4, ?1 / 4), and main lists
// register 2, so a change here has to be carried there as well.
constexpr int kRegisters = 4;
// Also the count main demands of the page from the middle: half of register 2 has to fill it,
// which takes roughly 400 rows in all.
constexpr int kPage = 50;
constexpr int kRepeats = 200;

// Entries spread over three years; each register numbers them on through the years.
void generate(db::Database &d, int rows)
{
    // Indkom 1 and 2 are the values 1 + n % 2 gives below; an entry with another one would find no
    // partner in the list's INNER JOIN.
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość')"));
    for (int r = 1; r <= kRegisters; ++r)
        d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (?, ?, 'O')"), {r, QStringLiteral("Rejestr %1").arg(r)});
    // With 1000000 rows, i = 500001 falls to register 2 as n = 125000; m = 125000 * 36 / 250001 =
    // 17, so it is 125001/2025, dated 2025-06-09. The + 1 in the divisor keeps m at 35 or less
    // when rows is not a multiple of 4, and the divisor above zero for fewer than 4 rows. Days
    // stop at 28, so they exist in every month.
    db::Transaction t(d);
    // i runs over the rows; each register gets every fourth, its position n spread over 36 months.
    d.execute(QStringLiteral(
                  "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < ?1), "
                  "p AS (SELECT i, 1 + i % 4 AS reg, i / 4 AS n, (i / 4) * 36 / (?1 / 4 + 1) AS m FROM s) "
                  "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Kopie, Nazkon, Adrkon, Indoso, Datazap, Wartosc) "
                  "SELECT reg, (n + 1) || '/' || (2024 + m / 12), "
                  "printf('%04d-%02d-%02d', 2024 + m / 12, 1 + m % 12, 1 + n % 28), 2024 + m / 12, 1 + m % 12, "
                  "'Pismo w sprawie ' || (n % 97), 1 + n % 2, '1;2;', 'Przedsiębiorstwo Handlowe ' || reg, "
                  "'00-950 Warszawa' || char(160) || 'Długa 5', 'AD', '2026-12-14 10:00:00', 10000 * (1 + n % 500) FROM p"),
              {rows});
    t.commit();
}

grid::ListQuery listQuery(int reg)
{
    grid::ListQuery q;
    q.from = QStringLiteral("kvkor");
    q.joins = {QStringLiteral("INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom")};
    q.columns = {{QStringLiteral("kvkor.Numer"), QStringLiteral("Numer")},
                 {QStringLiteral("kvkor.Data"), QStringLiteral("Data"), QStringLiteral("dd.MM.yyyy")},
                 {QStringLiteral("kvkor.Dotyczy"), QStringLiteral("Dotyczy")},
                 {QStringLiteral("kvkor.Nazkon"), QStringLiteral("Kontrahent")},
                 {QStringLiteral("swkom.Nazwa"), QStringLiteral("Dział")},
                 {QStringLiteral("kvkor.Wartosc"), QStringLiteral("Wartość"), QStringLiteral("#,##0.00")}};
    // main reads this count as field 0 of the sums row, so it has to stay on the first column.
    q.columns[0].sum = QStringLiteral("count(*)");
    q.columns[5].sum = QStringLiteral("sum(kvkor.Wartosc)");
    q.key = {QStringLiteral("kvkor.Numer")};
    // Newest first. The values of these terms in the middle row are what main hands back to
    // pageSql as the place to seek.
    q.defaultOrder = QStringLiteral("kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC ");
    q.order = q.defaultOrder;
    q.conditions = {{QStringLiteral("kvkor.Indrko = ?"), {reg}}};
    return q;
}

// Sorts its own copy. An even number of times gives the upper of the two middle ones: index 100 of
// 200, index 5 of 10. The vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// There is no warm-up: the cold first run is one time among kRepeats, and the median keeps it from
// showing. Whatever f assigns outside itself is left from the last run.
template <class F>
double timeMs(F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// sqlite3_errmsg tells of the latest call on h, so the check belongs right after the call it
// judges.
void check(int rc, sqlite3 *h)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(h));
        std::exit(1);
    }
}

void bindAll(sqlite3_stmt *stmt, const db::Params &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        // SQLite numbers parameters from 1, hence i + 1. The UTF-8 bytes of a text are a temporary
        // that dies with the statement, so SQLITE_TRANSIENT has SQLite take a copy.
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        else
            sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
}

// The page through the plain API on a statement prepared once, every field of every row read
// into a list of values as the layer reads it.
int rawPage(sqlite3 *h, sqlite3_stmt *stmt, const db::Params &params)
{
    // A statement that has been stepped refuses new bindings until it is reset; on the first call
    // the reset does nothing.
    sqlite3_reset(stmt);
    bindAll(stmt, params);
    int n = 0;
    QList<QVariantList> rows;
    rows.reserve(kPage);
    // An error ends the loop just as the last row does, and shows as a short count.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++n;
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Whatever is not text is read as a 64-bit integer, so a NULL becomes 0. The values
            // are built for their cost; the caller gets the row count alone.
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
            else
                row << qint64(sqlite3_column_int64(stmt, c));
        }
        rows << row;
    }
    (void)h;
    return n;
}

// The caller finalizes the statement, and does so before closing h. An SQL error ends the program
// in check.
sqlite3_stmt *prepared(sqlite3 *h, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &stmt, nullptr), h);
    return stmt;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    // Declared before the database, so destroyed after it: the file is closed by the time the
    // folder is removed.
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvlist-XXXXXX")
                                : QDir::tempPath() + QStringLiteral("/kvlist-XXXXXX"));
    const QString path = temp.filePath(QStringLiteral("lista.kvb"));
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    QElapsedTimer timer;
    timer.start();
    generate(d, rows);
    const double generateS = timer.nsecsElapsed() / 1e9;
    // Run once the tables are full, so the planner's statistics describe the real data; the second
    // connection, opened later, loads them too. Its time is not part of generateS.
    d.execute(QStringLiteral("ANALYZE"));

    const grid::ListQuery q = listQuery(2);
    // First screen: the model reads its first page of 50 with the list's join and condition.
    grid::ListModel model(d);
    model.setPageSize(kPage);
    const double firstMs = timeMs([&] { model.setQuery(q); });

    // The row that opens the page in the middle of the register: its order values.
    const qint64 listed = model.totalCount();
    db::Params params;
    const QString all = q.pageSql(false, {}, 1, params);
    // The limit is the last parameter pageSql adds. It is taken off and put back as 1, followed by
    // the offset, to match the OFFSET ? appended to the text. By default 250000 are listed, the
    // offset is 125000 and the row found lies in June 2025.
    params.removeLast();
    db::Recordset middle = d.openRecordset(all + QStringLiteral(" OFFSET ?"), params + db::Params{1, listed / 2},
                                           db::RecordsetType::ForwardOnly);
    QVariantList after;
    for (int i = q.orderItemStart(); i < q.orderItemStart() + q.orderTerms().size(); ++i)
        after << middle.field(i).value();
    middle.close();
    db::Params seekParams;
    // The same text and parameters serve the layer, the plain API and the query plan, so the ratio
    // compares equal work.
    const QString seekSql = q.pageSql(true, after, kPage, seekParams);
    int layerRows = 0;
    const double seekMs = timeMs([&] {
        QList<QVariantList> page;
        page.reserve(kPage);
        d.forEachRow(seekSql, seekParams, [&page](const QVariantList &row) {
            page << row;
            return true;
        });
        layerRows = int(page.size());
    });

    sqlite3 *h = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), h);
    // SQL functions belong to one connection, so h needs its own before any statement that may use
    // them is prepared.
    db::registerFunctions(h);
    int rawRows = 0;
    // Prepared outside the timing, so rawMs covers binding, stepping and reading.
    sqlite3_stmt *seekStmt = prepared(h, seekSql);
    const double rawMs = timeMs([&] { rawRows = rawPage(h, seekStmt, seekParams); });
    sqlite3_finalize(seekStmt);

    db::Params offsetParams;
    // Here the limit stays in place as the last parameter, and the offset follows it.
    const QString offsetSql = q.pageSql(false, {}, kPage, offsetParams) + QStringLiteral(" OFFSET ?");
    offsetParams << listed / 2;
    sqlite3_stmt *offsetStmt = prepared(h, offsetSql);
    const double offsetMs = timeMs([&] { rawPage(h, offsetStmt, offsetParams); });
    sqlite3_finalize(offsetStmt);

    sqlite3_stmt *plan = nullptr;
    // The plan's readable text is in column 3 of the rows this returns.
    check(sqlite3_prepare_v2(h, ("EXPLAIN QUERY PLAN " + seekSql).toUtf8().constData(), -1, &plan, nullptr), h);
    bindAll(plan, seekParams);
    QString planText;
    while (sqlite3_step(plan) == SQLITE_ROW)
        planText += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3))) + QStringLiteral("; ");
    sqlite3_finalize(plan);
    sqlite3_close(h);

    db::Params sumParams;
    const QString sumSql = q.sumSql(sumParams);
    qint64 count = 0;
    std::vector<double> sumTimes;
    // Ten runs rather than kRepeats, as the query goes over the whole register. The time is taken
    // before the recordset is destroyed.
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        db::Recordset rs = d.openRecordset(sumSql, sumParams, db::RecordsetType::ForwardOnly);
        count = rs.field(0).toLongLong();
        sumTimes.push_back(t.nsecsElapsed() / 1e6);
    }

    std::printf("list of kvkor: %d entries in %d registers (generated in %.1f s); register 2 lists %lld\n", rows, kRegisters,
                generateS, static_cast<long long>(listed));
    std::printf("  first screen (page of %d, join and condition)      %8.3f ms\n", kPage, firstMs);
    std::printf("  page of %d from the middle, sought on the list key  layer %8.3f ms   plain sqlite3 %8.3f ms   ratio %.2f\n",
                kPage, seekMs, rawMs, seekMs / rawMs);
    std::printf("  the same depth by OFFSET (plain sqlite3)            %8.3f ms\n", offsetMs);
    std::printf("  sums row, one query over the register               %8.3f ms (count %lld)\n", median(sumTimes),
                static_cast<long long>(count));
    std::printf("  plan of the page: %s\n", qPrintable(planText));
    // Checked after the figures are printed, so they can be seen even when the run fails. The sums
    // row's count has to agree with the model's total.
    if (layerRows != kPage || rawRows != kPage || count != listed) {
        std::printf("  wrong row counts: %d / %d / %lld\n", layerRows, rawRows, static_cast<long long>(count));
        return 1;
    }
    return 0;
}
