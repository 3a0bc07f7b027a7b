// Proposes the next document number in a correspondence register of many entries.
//   bench_numbering [rows] [folder]    (default 1000000 rows, the system's temporary folder)
// The register holds `rows` entries numbered within each month ("Numer/Miesiąc/Rok[4]") over
// ten years, written through the database layer in transactions of 10,000. A second register
// numbered "Numer" holds one year of 100,000 entries: its first number of the next year must
// not step past every one of them.
// Each case runs NumerNastepny and, interleaved with it, the statement a person would write
// for the same answer through the plain SQLite C API (the highest number value of the period,
// prepared once); the figures are medians of the timings.
#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/numbering.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <functional>

using namespace kv;

namespace {

constexpr int kBatch = 10000;
constexpr int kRepeat = 1000;
constexpr int kSkipRows = 100000;
const QDate kFirstDay(2015, 1, 1);
constexpr int kDays = 3653;  // 2015 to 2024

const QString kInsert = QStringLiteral(
    "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Indoso, Datazap) "
    "VALUES (?, ?, ?, ?, ?, ?, 1, 'AD', '2024-12-31 10:00:00')");

// Writes the entries of register `reg` in transactions of kBatch; `entry(i)` gives the number
// and date of entry i.
double write(db::Database &d, int reg, int rows, const std::function<std::pair<QString, QDate>(int)> &entry)
{
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < rows; start += kBatch) {
        db::Transaction t(d);
        for (int i = start; i < qMin(rows, start + kBatch); ++i) {
            const auto [number, date] = entry(i);
            d.execute(kInsert, {reg, number, date, date.year(), date.month(), QStringLiteral("Pismo %1").arg(i % 997)});
        }
        t.commit();
    }
    return timer.nsecsElapsed() / 1e9;
}

struct Timing {
    QString number;
    double layerUs;  // median
    double rawUs;    // median
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// NumerNastepny against `rawSql` (bound with `params`, stepped to its one row), taking turns.
Timing propose(db::Database &d, int reg, const QDate &date, const char *rawSql, const QList<int> &params, int repeat = kRepeat)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(d.handle(), rawSql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::printf("cannot prepare: %s\n", sqlite3_errmsg(d.handle()));
        std::exit(1);
    }
    Timing t;
    std::vector<double> layer, raw;
    qint64 sink = 0;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        t.number = shell::NumerNastepny(d, shell::RegisterKind::Correspondence, reg, date);
        layer.push_back(double(timer.nsecsElapsed()) / 1e3);
        timer.restart();
        for (int p = 0; p < params.size(); ++p)
            sqlite3_bind_int(stmt, p + 1, params.at(p));
        if (sqlite3_step(stmt) == SQLITE_ROW)
            sink += sqlite3_column_int64(stmt, 0) + 1;
        sqlite3_reset(stmt);
        raw.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    sqlite3_finalize(stmt);
    t.layerUs = median(layer);
    t.rawUs = median(raw);
    if (sink == 0)
        std::printf("(no rows)\n");
    return t;
}

void print(const char *what, const Timing &t)
{
    std::printf("  %-44s %-12s NumerNastepny %8.1f µs   raw %6.1f µs   (%.1fx; goal <= 100 µs)\n", what, qPrintable(t.number),
                t.layerUs, t.rawUs, t.layerUs / t.rawUs);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp((argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath()) + QStringLiteral("/kvnum-XXXXXX"));
    const QString path = temp.filePath(QStringLiteral("numeracja.kvb"));
    schema::createDatabase(path);

    db::Database d;
    d.open(path);
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj, NumAuto, NumSzablon, NumMiesieczna) "
                             "VALUES (1, 'Przychodząca', 'O', -1, 'Numer/Miesiąc/Rok[4]', -1), "
                             "(2, 'Wychodząca', 'W', -1, 'Numer', 0)"));

    // Register 1: numbers restart every month; entries spread evenly over ten years.
    int lastMonth = 0;
    int sequence = 0;
    int lastOfDecember = 0;
    int highestOf2024 = 0;
    const double writeSeconds = write(d, 1, rows, [&](int i) {
        const QDate date = kFirstDay.addDays(qint64(i) * kDays / rows);
        const int month = date.year() * 12 + date.month();
        sequence = month == lastMonth ? sequence + 1 : 1;
        lastMonth = month;
        if (date.year() == 2024) {
            highestOf2024 = qMax(highestOf2024, sequence);
            if (date.month() == 12)
                lastOfDecember = sequence;
        }
        return std::pair{QStringLiteral("%1/%2/%3").arg(sequence).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.year()),
                         date};
    });
    // Register 2: one year numbered 1..kSkipRows.
    write(d, 2, kSkipRows, [](int i) { return std::pair{QString::number(i + 1), QDate(2024, 1, 1).addDays(i * 365 / kSkipRows)}; });

    std::printf("kvkor: register 1 with %d entries (about %d a month), written through the layer in %.1f s (%.0f rows/s)\n",
                rows, rows / 120, writeSeconds, rows / writeSeconds);
    std::printf("next number, %d interleaved runs each (medians):\n", kRepeat);
    const char *monthMax = "SELECT max(NumerVal) FROM kvkor WHERE Indrko = ? AND Rok = ? AND Miesiac = ?";
    const char *yearMax = "SELECT max(NumerVal) FROM kvkor WHERE Indrko = ? AND Rok = ?";
    const Timing monthly = propose(d, 1, QDate(2024, 12, 31), monthMax, {1, 2024, 12});
    print("monthly numbering, a full month", monthly);
    print("monthly numbering, a new month", propose(d, 1, QDate(2025, 1, 2), monthMax, {1, 2025, 1}));
    d.execute(QStringLiteral("UPDATE swrko SET NumMiesieczna = 0 WHERE Indrko = 1"));
    const Timing yearly = propose(d, 1, QDate(2024, 12, 31), yearMax, {1, 2024});
    print("yearly numbering, a full year", yearly);
    std::printf("register 2 (\"Numer\", yearly, %d numbers in 2024):\n", kSkipRows);
    const Timing skip = propose(d, 2, QDate(2025, 1, 2), "SELECT max(NumerVal) FROM kvkor WHERE Indrko = ?", {2});
    print("first number of 2025", skip);

    const QString expectedMonthly = QStringLiteral("%1/12/2024").arg(lastOfDecember + 1);
    const QString expectedYearly = QStringLiteral("%1/12/2024").arg(highestOf2024 + 1);
    if (monthly.number != expectedMonthly || yearly.number != expectedYearly || skip.number != QString::number(kSkipRows + 1)) {
        std::printf("unexpected numbers (expected %s, %s and %d)\n", qPrintable(expectedMonthly), qPrintable(expectedYearly),
                    kSkipRows + 1);
        return 1;
    }
    return 0;
}
