// The structure update of a file of the structure before the documents' row identity, as the
// wizard makes it (alone with the file, one transaction), against plain copies of the same four
// document tables in one transaction on the same file, each into a table of the same definition
// by one INSERT INTO copy (columns) SELECT columns FROM table of its stored columns: "copy" makes
// the copy with its indexes first, "copy, indexes after" builds them from the rows copied, as a
// rebuild of the table does. Each side works on a fresh copy of the generated file; the
// sides run interleaved in rounds, each in a process of its own, and the figure is the median of
// the rounds' ratios; beside each side's time, the resident memory of its process at most. The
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
#include "support/earlier_structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace kv;

namespace {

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
    test::backToEarlierStructure(d);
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

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMb(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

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
// `indexes`: the seconds from the first index built to the end of the update.
double update(const QString &path, qint64 &journal, double &indexes)
{
    QElapsedTimer timer;
    timer.start();
    double indexesFrom = -1;
    journal = largestWhile(path + QStringLiteral("-journal"), [&] {
        db::Database d;
        d.open(path, {QString(), false, true});
        d.setCatalog(&schema::catalog());
        schema::updateDatabase(d, [&](const schema::UpdateProgress &progress) {
            if (progress.work == schema::UpdateProgress::Work::Indexes && indexesFrom < 0)
                indexesFrom = seconds(timer);
        });
        d.close();
    });
    const double taken = seconds(timer);
    indexes = indexesFrom < 0 ? 0 : taken - indexesFrom;
    return taken;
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
    for (const QString &table : test::identityTables()) {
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

// One side on the file, in a process of its own, so that its memory is its own: prints its time in
// seconds, the journal's largest size in bytes, the process's resident memory at most and
// resident before the side began, in megabytes, and the seconds the update spent building indexes.
int runSide(const QString &name, const QString &work)
{
    const double before = statusMb("VmRSS");
    qint64 journal = 0;
    double taken = 0, indexes = 0;
    if (name == u"update")
        taken = update(work, journal, indexes);
    else
        taken = plainCopy(work, name == u"after");
    std::printf("%.4f %lld %.1f %.1f %.4f\n", taken, static_cast<long long>(journal), statusMb("VmHWM"), before, indexes);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0)
        return runSide(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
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
    // Per side: the time and the resident memory at most of each round.
    struct Side {
        const char *name;
        const char *caption;
        std::vector<double> seconds, peaks, indexes;
        double before = 0;
    };
    std::vector<Side> sides;
    for (const auto &[name, caption] : {std::pair{"update", "update"}, std::pair{"copy", "copy"},
                                        std::pair{"after", "copy, indexes after"}}) {
        if (part(name))
            sides.push_back({name, caption, {}, {}, {}, 0});
    }
    qint64 journal = 0;
    std::vector<double> copyRatios, afterRatios;
    for (int round = 0; round < rounds; ++round) {
        // Each side first in turn.
        std::vector<Side *> order;
        for (Side &side : sides)
            order.push_back(&side);
        std::rotate(order.begin(), order.begin() + round % std::max<size_t>(1, order.size()), order.end());
        for (Side *side : order) {
            fresh();
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--side"), QString::fromLatin1(side->name), work});
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                std::fprintf(stderr, "the side %s failed\n", side->name);
                return 1;
            }
            const QList<QByteArray> f = process.readAllStandardOutput().trimmed().split(' ');
            if (f.size() != 5) {
                std::fprintf(stderr, "the side %s gave no figures\n", side->name);
                return 1;
            }
            side->seconds.push_back(f[0].toDouble());
            journal = std::max(journal, f[1].toLongLong());
            side->peaks.push_back(f[2].toDouble());
            side->before = f[3].toDouble();
            side->indexes.push_back(f[4].toDouble());
        }
        std::printf("round %d:", round + 1);
        for (const Side &side : sides)
            std::printf("  %s %.2f s, %.0f MB", side.caption, side.seconds.back(), side.peaks.back());
        std::printf("\n");
        std::fflush(stdout);
        if (!sides.empty() && std::strcmp(sides[0].name, "update") == 0) {
            for (size_t i = 1; i < sides.size(); ++i)
                (std::strcmp(sides[i].name, "copy") == 0 ? copyRatios : afterRatios)
                    .push_back(sides[0].seconds.back() / sides[i].seconds.back());
        }
    }
    std::printf("median (resident memory at most, of it resident before the side began):\n");
    for (const Side &side : sides)
        std::printf("    %-22s %7.2f s  %5.0f MB (%.0f MB)\n", side.caption, median(side.seconds), median(side.peaks),
                    side.before);
    if (!copyRatios.empty())
        std::printf("update / copy: %.2fx (median of the rounds' ratios)\n", median(copyRatios));
    if (!afterRatios.empty())
        std::printf("update / copy with indexes after: %.2fx\n", median(afterRatios));
    if (part("update")) {
        std::printf("of the update, building the indexes %.2f s (median)\n", median(sides[0].indexes));
        std::printf("journal at most %.0f MB of the file's %.0f MB\n", double(journal) / 1048576.0, sourceMb);
    }
    QFile::remove(work);
    QFile::remove(work + QStringLiteral("-lock"));
    if (!keep)
        QFile::remove(source);
    return 0;
}
