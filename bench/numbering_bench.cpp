// Proposes the next document number in a correspondence register of many entries.
//   bench_numbering [rows] [folder]    (default 1000000 rows, the system's temporary folder)
// The register holds `rows` entries numbered within each month ("Numer/Miesiąc/Rok[4]") over
// ten years, written through the database layer in transactions of 10,000. A second register
// numbered "Numer" holds one year of 100,000 entries: its first number of the next year has to
// step past every one of them.
#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/numbering.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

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
    double firstMs;
    double averageUs;
};

Timing propose(db::Database &d, int reg, const QDate &date, int repeat = kRepeat)
{
    QElapsedTimer timer;
    timer.start();
    const QString number = shell::NumerNastepny(d, shell::RegisterKind::Correspondence, reg, date);
    const double firstMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    for (int i = 0; i < repeat; ++i)
        shell::NumerNastepny(d, shell::RegisterKind::Correspondence, reg, date);
    return {number, firstMs, timer.nsecsElapsed() / 1e3 / qMax(1, repeat)};
}

void print(const char *what, const Timing &t)
{
    std::printf("  %-46s %-14s first %8.3f ms   then %9.1f µs each\n", what, qPrintable(t.number), t.firstMs, t.averageUs);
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
    std::printf("next number (NumerNastepny), %d repeats after the first call:\n", kRepeat);
    const Timing monthly = propose(d, 1, QDate(2024, 12, 31));
    print("monthly numbering, a full month", monthly);
    print("monthly numbering, a new month", propose(d, 1, QDate(2025, 1, 2)));
    d.execute(QStringLiteral("UPDATE swrko SET NumMiesieczna = 0 WHERE Indrko = 1"));
    const Timing yearly = propose(d, 1, QDate(2024, 12, 31));
    print("yearly numbering, a full year", yearly);
    const Timing skip = propose(d, 2, QDate(2025, 1, 2), 3);
    std::printf("register 2 (\"Numer\", yearly, %d numbers in 2024):\n", kSkipRows);
    print("first number of 2025 (steps past every one)", skip);

    const QString expectedMonthly = QStringLiteral("%1/12/2024").arg(lastOfDecember + 1);
    const QString expectedYearly = QStringLiteral("%1/12/2024").arg(highestOf2024 + 1);
    if (monthly.number != expectedMonthly || yearly.number != expectedYearly || skip.number != QString::number(kSkipRows + 1)) {
        std::printf("unexpected numbers (expected %s, %s and %d)\n", qPrintable(expectedMonthly), qPrintable(expectedYearly),
                    kSkipRows + 1);
        return 1;
    }
    return 0;
}
