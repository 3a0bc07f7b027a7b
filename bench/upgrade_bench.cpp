// The structure update of a file of the structure before the documents' row identity, as the
// wizard makes it (alone with the file, one transaction), against plain copies of the same four
// document tables in one transaction on the same file, each into a table of the same definition
// by one INSERT INTO copy (columns) SELECT columns FROM table of its stored columns: "copy" makes
// the copy with its indexes first, "copy, indexes after" builds them from the rows copied, as a
// rebuild of the table does. Each side works on a fresh copy of the generated file; the
// sides run interleaved in rounds, and the figure is the median of the rounds' ratios. The
// journal's largest size during the update is given beside the file's.
//   bench_upgrade [entries] [documents] [folder] [rounds]
//       (default 1000000 correspondence entries, 1000000 purchase documents with one rate row
//        each, a tenth as many other documents and notes; the system's temporary folder; 3)
// KV_BENCH_PARTS chooses the sides: update, copy, after (all by default). KV_BENCH_KEEP keeps the
// generated file, and a kept file of the same counts in the folder is used again.
#include "correspondence_rows.h"
#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "purchase_rows.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "schema/table_builders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace kv;

namespace {

const QStringList kTables = {QStringLiteral("kvkor"), QStringLiteral("zadok"), QStringLiteral("kvupo"),
                             QStringLiteral("kvter")};

bool part(const char *name)
{
    const QByteArray parts = qgetenv("KV_BENCH_PARTS");
    return parts.isEmpty() || parts.split(',').contains(QByteArray(name));
}

QStringList column(db::Database &d, const QString &sql, const db::Params &params = {})
{
    QStringList out;
    for (db::Recordset rs = d.openRecordset(sql, params); !rs.eof(); rs.moveNext())
        out << rs.field(0).toString();
    return out;
}

// The file as the structure before the row identity left it, its documents inserted with their
// indexes dropped and built again afterwards (far quicker than keeping them up row by row).
void generate(const QString &path, int entries, int documents)
{
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    const QString identity = QString::fromUtf16(schema::kRowIdentity);
    for (const QString &table : kTables)
        d.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, identity));
    d.execute(QStringLiteral("UPDATE dbpar SET wartosc = '1' WHERE Indpar = ?"),
              {QString::fromUtf16(schema::kStructureStepParameter)});
    d.execute(QStringLiteral("PRAGMA cache_size = -262144"));

    const QString inTables =
        QStringLiteral(" FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name IN "
                       "('kvkor', 'zadok', 'kvupo', 'kvter', 'zapoz')");
    const QStringList indexSql = column(d, QStringLiteral("SELECT sql") + inTables);
    for (const QString &name : column(d, QStringLiteral("SELECT name") + inTables))
        d.execute(QStringLiteral("DROP INDEX ") + db::quoteIdentifier(name));

    bench::insertCorrespondenceRegister(d);
    bench::insertCorrespondence(d, entries, 1, QStringLiteral("AD"));
    bench::insertPurchaseRegister(d);
    d.execute(QStringLiteral("INSERT INTO swvat (Indvat, nazwa, wartosc, Wymksp) VALUES ('23', 'Stawka 23%', 23, 0)"));
    bench::insertPurchaseDocuments(d, documents, 1);
    d.execute(QStringLiteral(
        "INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, WartBrutto) "
        "SELECT Indrza, Numer, '23', Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, WartBrutto FROM zadok"));

    const int others = std::max(1, std::max(entries, documents) / 10);
    d.execute(QStringLiteral("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')"));
    d.execute(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1) "
            "INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Numdok, Dotyczy, Indkom, Indszu, Nazkon, Indoso, Datazap) "
            "SELECT 1, (n + 1) || '/U', printf('%04d-%02d-%02d', 2023 + n % 4, 1 + n % 12, 1 + n % 28), 1 + n % 12, "
            "2023 + n % 4, 'UM/' || n, 'Umowa dostawy ' || (n % 97), 1 + n % 3, 1, 'Hurtownia ' || (1 + n % 500), 'AD', "
            "'2026-12-14 10:00:00' FROM s"),
        {others});
    d.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Zaplanowana')"));
    d.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Terminarz', 'P', '--;')"));
    d.execute(
        QStringLiteral(
            "WITH RECURSIVE s(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM s WHERE n + 1 < ?1) "
            "INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Tresc, Miesiac, Rok, Indoso, Datazap) "
            "SELECT 1, (n + 1) || '/T', printf('%04d-%02d-%02d', 2023 + n % 4, 1 + n % 12, 1 + n % 28), "
            "printf('%02d:00:00', 8 + n % 9), 1.0, 1, 'Spotkanie w sprawie ' || (n % 97), 1 + n % 12, 2023 + n % 4, 'AD', "
            "'2026-12-14 10:00:00' FROM s"),
        {others});
    for (const QString &sql : indexSql)
        d.execute(sql);
    d.execute(QStringLiteral("ANALYZE"));
}

double seconds(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

// The largest size a file reaches while `work` runs, looked at every 20 ms.
qint64 largestWhile(const QString &file, const std::function<void()> &work)
{
    std::atomic<bool> running{true};
    std::atomic<qint64> largest{0};
    std::thread watch([&] {
        while (running) {
            largest = std::max<qint64>(largest, QFileInfo(file).size());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    try {
        work();
    } catch (...) {
        running = false;
        watch.join();
        throw;
    }
    running = false;
    watch.join();
    return largest;
}

// The update as the wizard makes it.
double update(const QString &path, qint64 &journal)
{
    QElapsedTimer timer;
    timer.start();
    journal = largestWhile(path + QStringLiteral("-journal"), [&] {
        db::Database d;
        d.open(path, {QString(), false, true});
        d.setCatalog(&schema::catalog());
        schema::updateDatabase(d);
        d.close();
    });
    return seconds(timer);
}

// Each of the four tables copied into a table of the same definition, in one transaction, with
// the engine's keys off as the update has them; the indexes made before the rows go in, or after.
double plainCopy(const QString &path, bool indexesAfter)
{
    QElapsedTimer timer;
    timer.start();
    db::Database d;
    d.open(path, {QString(), false, true});
    d.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    db::Transaction t(d);
    for (const QString &table : kTables) {
        const QString copy = table + QStringLiteral("_kopia");
        const QString quoted = db::quoteIdentifier(table);
        QString create =
            d.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                .toString();
        create.replace(create.indexOf(quoted), quoted.size(), db::quoteIdentifier(copy));
        d.execute(create);
        QStringList indexes;
        db::Recordset rs = d.openRecordset(
            QStringLiteral(
                "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?"),
            {table});
        for (; !rs.eof(); rs.moveNext()) {
            const QString name = db::quoteIdentifier(rs.field(0).toString());
            indexes << rs.field(1)
                           .toString()
                           .replace(name, db::quoteIdentifier(rs.field(0).toString() + QStringLiteral("_kopia")))
                           .replace(QStringLiteral(" ON ") + quoted,
                                    QStringLiteral(" ON ") + db::quoteIdentifier(copy));
        }
        if (!indexesAfter) {
            for (const QString &sql : indexes)
                d.execute(sql);
        }
        // The stored columns (a computed one is no column of the statement).
        const QString columns =
            column(d, QStringLiteral("SELECT '\"' || name || '\"' FROM pragma_table_xinfo(?) WHERE hidden = 0"),
                   {table})
                .join(u',');
        d.execute(QStringLiteral("INSERT INTO ") + db::quoteIdentifier(copy) + u'(' + columns
                  + QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM ") + quoted);
        if (indexesAfter) {
            for (const QString &sql : indexes)
                d.execute(sql);
        }
    }
    t.commit();
    d.close();
    return seconds(timer);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int documents = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
    const QString folder = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath();
    const int rounds = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 3;
    const bool keep = qEnvironmentVariableIsSet("KV_BENCH_KEEP");
    const QString source = QDir(folder).filePath(QStringLiteral("kvupgrade-%1-%2.kvb").arg(entries).arg(documents));
    const QString work = QDir(folder).filePath(QStringLiteral("kvupgrade-work.kvb"));

    if (!keep || !QFileInfo::exists(source)) {
        QFile::remove(source);
        QElapsedTimer timer;
        timer.start();
        generate(source, entries, documents);
        std::printf("generated in %.1f s\n", seconds(timer));
    }
    const double sourceMb = double(QFileInfo(source).size()) / 1048576.0;
    std::printf(
        "structure update: %d correspondence entries, %d purchase documents (and rate rows), %d other documents and "
        "as many notes; file %.0f MB\n",
        entries, documents, std::max(1, std::max(entries, documents) / 10), sourceMb);

    const auto fresh = [&] {
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        QFile::remove(work + QStringLiteral("-lock"));
        if (!QFile::copy(source, work)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            std::exit(1);
        }
    };
    std::vector<double> updates, copies, afters, copyRatios, afterRatios;
    qint64 journal = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each side first in turn.
        struct Side {
            const char *name;
            std::function<void()> run;
        };
        double u = 0, c = 0, a = 0;
        std::vector<Side> sides;
        if (part("update"))
            sides.push_back({"update", [&] {
                                 qint64 j = 0;
                                 u = update(work, j);
                                 journal = std::max(journal, j);
                             }});
        if (part("copy"))
            sides.push_back({"copy", [&] { c = plainCopy(work, false); }});
        if (part("after"))
            sides.push_back({"after", [&] { a = plainCopy(work, true); }});
        std::rotate(sides.begin(), sides.begin() + round % std::max<size_t>(1, sides.size()), sides.end());
        for (const Side &side : sides) {
            fresh();
            side.run();
        }
        std::printf("round %d:", round + 1);
        if (u > 0) {
            updates.push_back(u);
            std::printf(" update %.2f s", u);
        }
        if (c > 0) {
            copies.push_back(c);
            std::printf("  copy %.2f s", c);
        }
        if (a > 0) {
            afters.push_back(a);
            std::printf("  copy, indexes after %.2f s", a);
        }
        if (u > 0 && c > 0)
            copyRatios.push_back(u / c);
        if (u > 0 && a > 0)
            afterRatios.push_back(u / a);
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("median: update %.2f s, copy %.2f s, copy with indexes after %.2f s\n", median(updates), median(copies),
                median(afters));
    if (!copyRatios.empty())
        std::printf("update / copy: %.2fx (median of the rounds' ratios)\n", median(copyRatios));
    if (!afterRatios.empty())
        std::printf("update / copy with indexes after: %.2fx\n", median(afterRatios));
    if (!updates.empty())
        std::printf("journal at most %.0f MB of the file's %.0f MB\n", double(journal) / 1048576.0, sourceMb);
    QFile::remove(work);
    QFile::remove(work + QStringLiteral("-lock"));
    if (!keep)
        QFile::remove(source);
    return 0;
}
