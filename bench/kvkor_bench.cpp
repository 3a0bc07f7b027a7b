// Writes correspondence entries through the database layer and through the plain SQLite API,
// in transactions of 10,000, then reads one page of a register's list from its middle.
//   bench_kvkor [rows] [folder]      (default 1000000 rows, the system's temporary folder)
#include "platform/db/database.h"
#include "platform/db/ddl.h"
#include "platform/db/functions.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace kv;

namespace {

// Both writers cut the rows at multiples of this number, so they commit equally often: 25,000 rows
// make three transactions, the last one of 5,000.
constexpr int kBatch = 10000;
// Entries are dealt out to registers 1 to 4 in turn, and both page queries read register 2, so a
// value below 2 would leave them nothing to read.
constexpr int kRegisters = 4;
constexpr int kPage = 50;

// The order of these thirteen columns is repeated in the list params() returns and in the bind
// numbers of writeThroughSqlite(); a column added or moved here has to change in both.
const QString kInsert = QStringLiteral(
    "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Indkom, Kopie, Nazkon, Adrkon, Indoso, Datazap, Wartosc) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// OFFSET makes SQLite step over the skipped rows before the page begins, 125,000 of them in a run
// of a million entries.
const QString kPageSql = QStringLiteral(
    "SELECT Numer, Data, Dotyczy, Nazkon FROM kvkor WHERE Indrko = ? ORDER BY Rok DESC, Miesiac DESC, val(Numer) DESC "
    "LIMIT ? OFFSET ?");
// The row comparison means "after this row in the list" only because all three keys sort
// descending. It is strict, so the key row is not repeated, but other rows equal to it in all
// three values would be passed over too.
const QString kSeekSql = QStringLiteral(
    "SELECT Numer, Data, Dotyczy, Nazkon FROM kvkor WHERE Indrko = ? AND (Rok, Miesiac, val(Numer)) < (?, ?, ?) "
    "ORDER BY Rok DESC, Miesiac DESC, val(Numer) DESC LIMIT ?");

// One generated entry: register, yearly number within it, a date spread over three years.
struct Entry {
    int reg;
    QString numer;
    QDate date;
    QString subject;
};

// The result depends on i and rows alone, with nothing random, so both writers store the same
// entries in the same order and their pages can be compared. With a million rows, i = 500001 gives
// register 2 and n = 125000.
Entry entry(int i, int rows)
{
    const int reg = 1 + i % kRegisters;
    const int n = i / kRegisters;  // position within the register
    const int perRegister = rows / kRegisters;
    // Spreads the positions evenly over 1095 days: n = 125000 of 250000 lands 547 days on, at
    // 2025-07-01. The 64-bit product matters once n passes about 1.96 million, and qMax avoids a
    // division by zero when there are fewer rows than registers.
    const QDate date = QDate(2024, 1, 1).addDays(qint64(n) * 1095 / qMax(1, perRegister));
    const int dayOfYear = QDate(date.year(), 1, 1).daysTo(date);
    const int perYear = perRegister / 3 + 1;
    const int number = dayOfYear * perYear / 366 + n % 7 + 1 + (n % 3) * perYear;  // unique within the year
    // Numer is built from the position n, so no two entries of one register share it; the example
    // above becomes 125000/2025.
    return {reg, QStringLiteral("%1/%2").arg(n).arg(date.year()), date,
            QStringLiteral("Pismo w sprawie %1 numer %2").arg(number % 97).arg(n)};
}

// Rok and Miesiac are taken from the same date as Data. pageThroughLayer() relies on this when it
// rebuilds the sort key from the Data column.
db::Params params(const Entry &e)
{
    return {e.reg, e.numer, e.date, e.date.year(), e.date.month(), e.subject, 1, QStringLiteral("1;2;"),
            QStringLiteral("Przedsiębiorstwo Handlowe %1 Sp. z o.o.").arg(e.reg), QStringLiteral("ul. Długa 5, 00-950 Warszawa"),
            QStringLiteral("AD"), QStringLiteral("2026-12-14 10:00:00"), QVariant::fromValue(Money::fromCents(1250))};
}

// Runs once per file and outside the timings. The entries name department 1 and registers 1 to 4,
// so those rows have to be there before either writer starts.
void prepareDatabase(const QString &path)
{
    schema::createDatabase(path);
    db::Database d;
    d.open(path);
    d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Księgowość')"));
    for (int r = 1; r <= kRegisters; ++r)
        d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (?, ?, 'O')"), {r, QStringLiteral("Rejestr %1").arg(r)});
}

double writeThroughLayer(const QString &path, int rows)
{
    db::Database d;
    d.open(path);
    d.setCatalog(&schema::catalog());
    QElapsedTimer timer;
    // Opening the file and setting the catalog are left out of the time; making each entry and its
    // parameters is counted, as it is in the plain writer.
    timer.start();
    for (int start = 0; start < rows; start += kBatch) {
        db::Transaction t(d);
        for (int i = start; i < qMin(rows, start + kBatch); ++i)
            d.execute(kInsert, params(entry(i, rows)));
        t.commit();
    }
    return timer.nsecsElapsed() / 1e9;
}

void check(int rc, sqlite3 *h)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(h));
        std::exit(1);
    }
}

double writeThroughSqlite(const QString &path, int rows)
{
    sqlite3 *h = nullptr;
    // Without the CREATE flag a wrong path fails here instead of making an empty database. NOMUTEX
    // drops SQLite's locking of the connection, which therefore must stay on one thread at a time.
    check(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr), h);
    db::registerFunctions(h);  // the indexes use val() and the Polish collation
    // These settings belong to the connection and are not inherited from the one that prepared the
    // file. FULL makes each commit wait for the disk, which weighs on the rows per second.
    check(sqlite3_exec(h, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr), h);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = kInsert.toUtf8();
    check(sqlite3_prepare_v2(h, sql.constData(), -1, &stmt, nullptr), h);
    QElapsedTimer timer;
    timer.start();
    for (int start = 0; start < rows; start += kBatch) {
        check(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), h);
        for (int i = start; i < qMin(rows, start + kBatch); ++i) {
            const Entry e = entry(i, rows);
            const QByteArray numer = e.numer.toUtf8(), date = e.date.toString(Qt::ISODate).toUtf8(), subject = e.subject.toUtf8();
            const QByteArray name = QStringLiteral("Przedsiębiorstwo Handlowe %1 Sp. z o.o.").arg(e.reg).toUtf8();
            const QByteArray address = QStringLiteral("ul. Długa 5, 00-950 Warszawa").toUtf8();
            // All thirteen values are bound again for each row, since sqlite3_reset() keeps the
            // old bindings. TRANSIENT lets SQLite copy the buffers that die with this pass of the
            // loop; the literals outlive the statement and can be STATIC.
            sqlite3_bind_int(stmt, 1, e.reg);
            sqlite3_bind_text(stmt, 2, numer.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, date.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 4, e.date.year());
            sqlite3_bind_int(stmt, 5, e.date.month());
            sqlite3_bind_text(stmt, 6, subject.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(stmt, 7, 1);
            sqlite3_bind_text(stmt, 8, "1;2;", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 9, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 10, address.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 11, "AD", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 12, "2026-12-14 10:00:00", -1, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 13, 125000);
            check(sqlite3_step(stmt), h);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(stmt);
        }
        check(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), h);
    }
    // Read before the cleanup, so that finalizing and closing are not counted.
    const double seconds = timer.nsecsElapsed() / 1e9;
    sqlite3_finalize(stmt);
    sqlite3_close(h);
    return seconds;
}

struct PageTimes {
    double offsetMs;
    double seekMs;
    QString first;
};

PageTimes pageThroughLayer(const QString &path, int rows)
{
    db::Database d;
    d.open(path);
    const int middle = rows / kRegisters / 2;
    QElapsedTimer timer;
    timer.start();
    db::Recordset rs = d.openRecordset(kPageSql, {2, kPage, middle});
    const double offsetMs = timer.nsecsElapsed() / 1e6;
    // Taken while the recordset still stands on its first row; moveLast() below would otherwise
    // make it the last row's number.
    const QString first = rs.field(0).toString();
    // The next page, sought from the last row of this one as a list that scrolls on would.
    rs.moveLast();
    // Same order as the placeholders of kSeekSql: register, year, month, number. The page size is
    // added in the call, and the key is ready before the timer restarts, so only the query is
    // timed.
    const db::Params key = {2, rs.field(1).toDate().year(), rs.field(1).toDate().month(), db::val(rs.field(0).toString())};
    timer.restart();
    db::Recordset next = d.openRecordset(kSeekSql, key + db::Params{kPage});
    const double seekMs = timer.nsecsElapsed() / 1e6;
    return {offsetMs, seekMs, first};
}

PageTimes pageThroughSqlite(const QString &path, int rows)
{
    sqlite3 *h = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr), h);
    db::registerFunctions(h);
    const int middle = rows / kRegisters / 2;
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    // Preparing the statement is inside the measured time, together with reading the rows.
    check(sqlite3_prepare_v2(h, kPageSql.toUtf8().constData(), -1, &stmt, nullptr), h);
    sqlite3_bind_int(stmt, 1, 2);
    sqlite3_bind_int(stmt, 2, kPage);
    sqlite3_bind_int(stmt, 3, middle);
    QString first;
    int n = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The text pointer is valid only until the next step, so the number is copied into a
        // QString at once.
        if (n++ == 0)
            first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        // The other columns are fetched and dropped, so the time includes getting their text out
        // of SQLite.
        for (int c = 1; c < 4; ++c)
            (void)sqlite3_column_text(stmt, c);
    }
    const double offsetMs = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(stmt);
    sqlite3_close(h);
    // The seek is measured only through the layer, hence the zero, which main() does not print.
    return {offsetMs, 0, first};
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/kvbench-XXXXXX") : QDir::tempPath() + QStringLiteral("/kvbench-XXXXXX"));
    const QString layerPath = temp.filePath(QStringLiteral("warstwa.kvb"));
    const QString plainPath = temp.filePath(QStringLiteral("sqlite.kvb"));
    // Each writer gets a file of its own with the same starting rows, so the second does not
    // insert into a table the first has already filled.
    prepareDatabase(layerPath);
    prepareDatabase(plainPath);

    const double layerSeconds = writeThroughLayer(layerPath, rows);
    const double plainSeconds = writeThroughSqlite(plainPath, rows);
    const PageTimes layerPage = pageThroughLayer(layerPath, rows);
    const PageTimes plainPage = pageThroughSqlite(plainPath, rows);

    std::printf("kvkor: %d rows in transactions of %d, %d registers\n", rows, kBatch, kRegisters);
    std::printf("  writes  layer: %9.0f rows/s (%.1f s)   plain sqlite3: %9.0f rows/s (%.1f s)\n", rows / layerSeconds, layerSeconds,
                rows / plainSeconds, plainSeconds);
    std::printf("  page of %d from the middle of register 2 (OFFSET)  layer: %.2f ms   plain sqlite3: %.2f ms\n", kPage,
                layerPage.offsetMs, plainPage.offsetMs);
    std::printf("  next page sought from the last key                layer: %.2f ms\n", layerPage.seekMs);
    // Equal data, register and offset must give the same first number on both sides; a difference
    // ends the run with exit code 1, so a script can notice it.
    if (layerPage.first != plainPage.first) {
        std::printf("  pages differ: %s / %s\n", qPrintable(layerPage.first), qPrintable(plainPage.first));
        return 1;
    }
    return 0;
}
