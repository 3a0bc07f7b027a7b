// The contractor import through its window, on a large generated file.
//
//   bench_import [lines] [runs]   (defaults 100000 and 7)
//     The simulated rows written by the window's import against the same rows written by hand
//     through the plain SQLite C API (one prepared INSERT in one transaction), interleaved, each
//     run on the same table emptied of the rows before; medians.
//   bench_import --memory [megabytes]   (default 100)
//     The simulation (every line tested against the stored external numbers) and the import of a
//     file of that size, with the peak resident memory of each.
//   bench_import --reader [lines | <n>MB] [runs]   (defaults 200000 and 7)
//     The reading of one file of contractors saved in UTF-8, Windows-1250 and ISO-8859-2 (of so
//     many lines, or so many megabytes in UTF-8): the encoding found and every record read and
//     split, as the simulation reads it (no grid, no database), the three interleaved; medians of
//     the time and of the thread's processor time, and each page against UTF-8.
//   bench_import --quotes [lines] [runs]   (defaults 200000 and 3)
//     The window's simulation of a file whose every line opens a quote that no line closes,
//     against the same file without the quotes, interleaved; medians.
//
// Run with QT_QPA_PLATFORM=offscreen.
#include "admin/dlgimport.h"
#include "admin/import_file.h"
#include "core/clock.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace kv;

namespace {

// Contractors already stored, whose external numbers every tenth line of the file repeats.
constexpr int kStored = 5000;

QByteArray line(int i)
{
    const QString numZew = i % 10 == 0 ? QStringLiteral("E%1").arg(i % kStored) : QStringLiteral("N%1").arg(i);
    const QStringList f{
        QStringLiteral("\"Przedsiębiorstwo Handlowo-Usługowe Łączność %1 spółka z o.o.\"").arg(i),
        QStringLiteral("PHU %1").arg(i),
        QStringLiteral("K%1").arg(i % 100000),
        QStringLiteral("%1-%2").arg(i % 99, 2, 10, QLatin1Char('0')).arg(i % 999, 3, 10, QLatin1Char('0')),
        QStringLiteral("Miasto %1").arg(i % 300),
        QStringLiteral("Ulica Źródlana %1").arg(i % 500),
        QString::number(i % 200),
        QStringLiteral("%1").arg((qint64(i) * 7919) % 9999999999LL, 10, 10, QLatin1Char('0')),
        QStringLiteral("58 %1").arg(1000000 + i),
        QString(),
        QStringLiteral("Bank Spółdzielczy"),
        QStringLiteral("12 3456 7890 %1").arg(i),
        QStringLiteral("14"),
        QStringLiteral("biuro%1@firma.pl").arg(i),
        QStringLiteral("www.firma%1.pl").arg(i),
        QString(),
        numZew,
    };
    return f.join(u';').toUtf8() + "\r\n";
}

// Peak resident memory in MB since the last reset.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : status.readAll().split('\n')) {
        // A line such as VmHWM: 123456 kB gives its first word after the label, the number in kB,
        // here 120.6 MB.
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Lets the peak resident memory start again from the memory in use now.
void resetPeak()
{
    // On Linux, writing 5 here sets the peak back to the current use. If the file cannot be
    // opened, the later peaks count from an earlier point.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Upper middle value for an even count, 0 for none; values is a copy, so the caller's order stays.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// What a mode's steps share. The environment holds the addresses of database and clock, so a Setup
// has to be declared before the window and outlive it. dir comes first and is therefore removed
// last, after database is gone.
struct Setup {
    QTemporaryDir dir;
    db::Database database;
    qint64 group = 0;
    core::Clock clock;
};

// Creates the company file with one group and kStored contractors numbered E0 to E4999, the
// external numbers that line() refers to.
void prepare(Setup &s)
{
    const QString path = s.dir.filePath(QStringLiteral("firma.kvb"));
    schema::createDatabase(path);
    s.database.open(path);
    s.database.setCatalog(&schema::catalog());
    s.database.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Importowani')"));
    s.group = s.database.lastInsertId();
    // The delete in speed() spares indkon up to kStored, so these have to be the first contractors
    // in the table.
    db::Transaction t(s.database);
    s.database.execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < ?1 - 1) "
                                      "INSERT INTO swkon (nazwa, Indgko, NumZew, Indoso, Datazap) "
                                      "SELECT 'Stały ' || i, ?2, 'E' || i, 'AD', '2024-01-01 00:00:00' FROM s"),
                       {kStored, s.group});
    t.commit();
}

// User AD and the day 15 March 2024 match the constants in rawInsert(), so both sides store like
// values. Questions are answered from what was queued in dialogs.
admin::AdminEnvironment environment(Setup &s, ui::ScriptedDialogs &dialogs)
{
    admin::AdminEnvironment env;
    env.database = &s.database;
    env.dialogs = &dialogs;
    env.userSymbol = QStringLiteral("AD");
    s.clock.setMoment(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    env.clock = &s.clock;
    return env;
}

// SQLITE_ROW is an error here, since none of the checked statements gives rows. The exit leaves an
// open transaction uncommitted.
void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
}

// The rows as a person would insert them: one prepared statement, the texts bound from memory.
void rawInsert(sqlite3 *db, const std::vector<std::array<QByteArray, admin::kImportColumns>> &rows, qint64 group)
{
    // The 17 cell columns stand in the order of the cells, so cell c goes to parameter c + 1;
    // Indgko is the 18th.
    static const char *sql =
        "INSERT INTO swkon (nazwa, Skrot, symbol, Kod, Miejscowosc, Ulica, Nrdomu, NumIde, Telefon, Faks, Bank, "
        "Rachunek, TerDni, Email, Www, Uwagi, NumZew, Indgko, Indoso, Datazap) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AD', '2024-03-15 00:00:00')";
    check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    sqlite3_stmt *stmt = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr));
    // Bound once, as sqlite3_reset keeps the bindings.
    check(db, sqlite3_bind_int64(stmt, 18, group));
    // The texts are bound without copying, so rows must stay unchanged until the statement is
    // finalized.
    for (const auto &row : rows) {
        for (int c = 0; c < admin::kImportColumns; ++c) {
            const QByteArray &cell = row[std::size_t(c)];
            // TerDni is stored as a number, and an empty cell becomes 0; in the other columns an
            // empty cell becomes NULL.
            if (c == 12)
                sqlite3_bind_int(stmt, c + 1, atoi(cell.constData()));
            else if (cell.isEmpty())
                sqlite3_bind_null(stmt, c + 1);
            else
                sqlite3_bind_text(stmt, c + 1, cell.constData(), int(cell.size()), SQLITE_STATIC);
        }
        check(db, sqlite3_step(stmt));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

// Simulates once, then has the window and rawInsert() store the same rows by turns. Gives 1 when
// the file cannot be opened for writing or a run stored another number of rows than was simulated.
int speed(int lines, int runs)
{
    Setup s;
    prepare(s);
    const QString file = s.dir.filePath(QStringLiteral("kontrahenci.csv"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 1; i <= lines; ++i)
            out.write(line(i));
    }
    ui::ScriptedDialogs dialogs;
    admin::dlgImport window(environment(s, dialogs));
    // The window lives on the stack, so Qt must not delete it on closing.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    window.txtPlik->setText(file);
    window.rbSrednik->setChecked(true);
    window.cbRoznice->setChecked(false);
    window.cmdSymulacja->click();
    window.tabParam->setValue(1, s.group);
    const int simulated = window.grid().rowCount();
    // Texts are taken out of the grid and turned into UTF-8 before the timing, so the raw side is
    // charged for the inserts alone.
    std::vector<std::array<QByteArray, admin::kImportColumns>> rows(static_cast<std::size_t>(simulated));
    for (int i = 0; i < simulated; ++i) {
        const admin::ImportRow row = window.grid().row(i);
        for (int c = 0; c < admin::kImportColumns; ++c)
            rows[std::size_t(i)][std::size_t(c)] = row.cells.at(c).toUtf8();
    }
    // The connection the window works on, so both sides run under the same settings.
    sqlite3 *db = s.database.handle();
    // Removes what the last run stored and empties the write-ahead log, where the file has one, so
    // no run pays for the one before.
    const auto emptyAgain = [&s] {
        s.database.execute(QStringLiteral("DELETE FROM swkon WHERE indkon > ?"), {kStored});
        s.database.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    };
    const auto stored = [&s] {
        return s.database.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toLongLong() - kStored;
    };
    std::vector<double> imports;
    std::vector<double> raws;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < 2; ++side) {
            // Run 0 begins with the import, run 1 with the raw side, and so on, so neither gains
            // from a fixed place in the order.
            const bool importSide = (side + run) % 2 == 0;
            emptyAgain();
            timer.start();
            if (importSide)
                window.ImportKontrahentow();
            else
                rawInsert(db, rows, s.group);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            // A side that stored too little would look fast, so its time is not accepted.
            if (stored() != simulated) {
                std::fprintf(stderr, "%s stored %lld of %d rows\n", importSide ? "import" : "raw",
                             static_cast<long long>(stored()), simulated);
                return 1;
            }
            (importSide ? imports : raws).push_back(simulated / seconds);
        }
    }
    const double import = median(imports);
    const double raw = median(raws);
    std::printf("rows:                  %d, %d interleaved runs each\n", simulated, runs);
    std::printf("import (window):       %.0f rows/s (median)\n", import);
    std::printf("raw inserts (C API):   %.0f rows/s (median)\n", raw);
    // Both are rows per second, so 0.50 means the import is half as fast.
    std::printf("import / raw:          %.2f\n", import / raw);
    return 0;
}

int memory(int megabytes)
{
    Setup s;
    prepare(s);
    const QString file = s.dir.filePath(QStringLiteral("kontrahenci.csv"));
    int lines = 0;
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        // The last line may carry the file past the size asked. ++lines numbers the lines from 1,
        // as in speed().
        while (out.size() < qint64(megabytes) * 1024 * 1024)
            out.write(line(++lines));
    }
    ui::ScriptedDialogs dialogs;
    admin::dlgImport window(environment(s, dialogs));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    int moves = 0;
    QObject::connect(window.progress, &QProgressBar::valueChanged, [&moves] { ++moves; });
    window.txtPlik->setText(file);
    window.rbSrednik->setChecked(true);
    // Peak since the process began, the making of the file included, as no reset has happened yet.
    const double before = peakMegabytes();

    resetPeak();
    QElapsedTimer timer;
    timer.start();
    window.cmdSymulacja->click();
    const double simulation = double(timer.nsecsElapsed()) / 1e9;
    const double simulationPeak = peakMegabytes();
    const int simulated = window.grid().rowCount();
    const int simulationMoves = moves;

    window.tabParam->setValue(1, s.group);
    // The answer has to be waiting before the click below, which runs the import to its end.
    // speed() calls ImportKontrahentow() directly and queues nothing.
    dialogs.queue(ui::Button::Yes);
    moves = 0;
    resetPeak();
    timer.restart();
    window.cmdImport->click();
    const double import = double(timer.nsecsElapsed()) / 1e9;
    const double importPeak = peakMegabytes();
    const qint64 stored = s.database.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toLongLong() - kStored;

    std::printf("file:                  %.1f MB, %d lines (every tenth with a stored external number)\n",
                double(QFileInfo(file).size()) / (1024 * 1024), lines);
    std::printf("resident before:       %.1f MB\n", before);
    std::printf("simulation:            %.2f s, %.0f lines/s, %d rows, peak resident %.1f MB, progress bar moved %d times\n",
                simulation, lines / simulation, simulated, simulationPeak, simulationMoves);
    std::printf("import:                %.2f s, %.0f rows/s, %lld stored, peak resident %.1f MB, progress bar moved %d times\n",
                import, double(stored) / import, static_cast<long long>(stored), importPeak, moves);
    // value() gives an empty text when there was no message and the index is -1.
    std::printf("last message:          %s\n", qPrintable(dialogs.messages().value(dialogs.messages().size() - 1)));
    return stored == simulated ? 0 : 1;
}

// Every record of the file read in the encoding found and split at ";", as the window reads it;
// gives the records.
int readAll(const QString &path, admin::ImportEncoding &found)
{
    QFile file(path);
    // -1 cannot equal a number of lines, so reader() reports the failure.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Finding the encoding is part of the measured time; its result is handed on to the record
    // reader.
    const admin::ImportEncodingFound decided = admin::findImportEncoding(file);
    found = decided.encoding;
    admin::ImportRecordReader reader(file, found, QStringLiteral(";"), &decided);
    admin::ImportRecord record;
    int records = 0;
    // The fields are summed and the sum is used in the result, so the splitting cannot be
    // optimized away as unused.
    qsizetype fields = 0;
    while (reader.next(record)) {
        fields += admin::splitImportFields(record.text, QStringLiteral(";")).size();
        ++records;
    }
    return fields > 0 ? records : 0;
}

// The processor time of this thread, in seconds: what the reading costs, whatever else the machine runs.
double threadSeconds()
{
    // Waiting for the disk is not in it, so it can lie below the elapsed time.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// `lines` lines, or where `megabytes` is given, as many as make a UTF-8 file of that size.
int reader(int lines, int runs, int megabytes)
{
    QTemporaryDir dir;
    QString text;
    qint64 bytes = 0;
    int made = 0;
    // Only one limit counts: with megabytes above 0, lines is ignored here and replaced afterwards
    // by the number made. bytes counts UTF-8, whereas text holds UTF-16.
    while (megabytes > 0 ? bytes < qint64(megabytes) * 1024 * 1024 : made < lines) {
        const QByteArray l = line(++made);
        bytes += l.size();
        text += QString::fromUtf8(l);
    }
    lines = made;
    struct Page {
        const char *name;
        admin::ImportEncoding encoding;
        QString path;
        std::vector<double> seconds;
        std::vector<double> processor;
    };
    // UTF-8 has to stay first, as the ratios at the end divide by pages[0]. The Polish letters
    // tell the other two apart: ą, ś and Ź have different codes in them.
    std::vector<Page> pages{{"UTF-8", admin::ImportEncoding::Utf8, {}, {}, {}},
                            {"windows-1250", admin::ImportEncoding::Windows1250, {}, {}, {}},
                            {"ISO-8859-2", admin::ImportEncoding::Iso88592, {}, {}, {}}};
    for (Page &page : pages) {
        page.path = dir.filePath(QString::fromLatin1(page.name) + QStringLiteral(".csv"));
        QStringEncoder encoder(page.name);
        QFile out(page.path);
        if (!out.open(QIODevice::WriteOnly) || out.write(encoder.encode(text)) < 0)
            return 1;
    }
    // Frees the whole text, two bytes for each of its characters, before the reading is timed.
    text.clear();
    text.squeeze();
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Each run starts one page further: run 1 reads windows-1250, ISO-8859-2, UTF-8.
            Page &page = pages[(i + std::size_t(run)) % pages.size()];
            admin::ImportEncoding found = admin::ImportEncoding::Utf8;
            const double before = threadSeconds();
            timer.start();
            const int records = readAll(page.path, found);
            page.seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
            page.processor.push_back(threadSeconds() - before);
            // A wrong encoding or a lost record would make the times worthless, so the run ends
            // here.
            if (records != lines || found != page.encoding) {
                std::fprintf(stderr, "%s: %d records of %d, read as %s\n", page.name, records, lines,
                             qPrintable(admin::importEncodingName(found)));
                return 1;
            }
        }
    }
    const double utf8 = median(pages[0].seconds);
    const double utf8Processor = median(pages[0].processor);
    std::printf("lines:                 %d, %.1f MB in UTF-8, %d interleaved runs each\n", lines,
                double(QFileInfo(pages[0].path).size()) / (1024 * 1024), runs);
    for (const Page &page : pages)
        std::printf("%-22s %.3f s (median), %.2fx UTF-8; processor %.3f s, %.2fx UTF-8\n",
                    (std::string(page.name) + ':').c_str(), median(page.seconds), median(page.seconds) / utf8,
                    median(page.processor), median(page.processor) / utf8Processor);
    return 0;
}

int quotes(int lines, int runs)
{
    Setup s;
    prepare(s);
    const QString quoted = s.dir.filePath(QStringLiteral("cudzyslowy.csv"));
    const QString plain = s.dir.filePath(QStringLiteral("bez.csv"));
    {
        QFile a(quoted);
        QFile b(plain);
        if (!a.open(QIODevice::WriteOnly) || !b.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 1; i <= lines; ++i) {
            // The bytes C5 82 are ł in UTF-8. Fields are parted by commas, and no separator button
            // is set here, unlike in speed().
            const QByteArray rest = "Firma " + QByteArray::number(i) + " sp. z o.o.,Warszawa,ul. D\xC5\x82uga\r\n";
            // The quote opened here meets another one only on the following line, yet one row per
            // line is expected.
            a.write('"' + rest);
            b.write(rest);
        }
    }
    ui::ScriptedDialogs dialogs;
    admin::dlgImport window(environment(s, dialogs));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    std::vector<double> times[2];
    int rows[2] = {0, 0};
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        for (int side = 0; side < 2; ++side) {
            // 0 is the file with the quotes, 1 the plain one; which goes first changes with each
            // run.
            const int which = (side + run) % 2;
            window.txtPlik->setText(which == 0 ? quoted : plain);
            timer.start();
            window.cmdSymulacja->click();
            times[which].push_back(double(timer.nsecsElapsed()) / 1e9);
            rows[which] = window.grid().rowCount();
        }
    }
    std::printf("lines:                 %d, %.1f MB, %d interleaved runs each\n", lines,
                double(QFileInfo(quoted).size()) / (1024 * 1024), runs);
    std::printf("unclosed quotes:       %.2f s (median), %d rows\n", median(times[0]), rows[0]);
    std::printf("without the quotes:    %.2f s (median), %d rows\n", median(times[1]), rows[1]);
    std::printf("quotes / without:      %.2f\n", median(times[0]) / median(times[1]));
    // Success needs a row for every line of both files, so an open quote that swallowed lines
    // shows in the exit code.
    return rows[0] == lines && rows[1] == lines ? 0 : 1;
}

}  // namespace

// The first argument picks the mode; without a known one it is read as the number of lines for
// speed().
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return memory(argc > 2 ? std::max(1, atoi(argv[2])) : 100);
    // At least 1, as atoi gives 0 for text and the medians and ratios need a run to work on.
    const auto number = [argc, argv](int i, int fallback) { return argc > i ? std::max(1, atoi(argv[i])) : fallback; };
    if (argc > 1 && std::strcmp(argv[1], "--reader") == 0) {
        // "--reader 100MB": a file of that many megabytes
        const bool megabytes = argc > 2 && QByteArray(argv[2]).endsWith("MB");
        // atoi stops at the first letter, so 100MB gives 100; lines is then passed as 0 and not
        // used.
        return reader(megabytes ? 0 : number(2, 200000), number(3, 7), megabytes ? std::max(1, atoi(argv[2])) : 0);
    }
    if (argc > 1 && std::strcmp(argv[1], "--quotes") == 0)
        return quotes(number(2, 200000), number(3, 3));
    return speed(argc > 1 ? std::max(1, atoi(argv[1])) : 100000, argc > 2 ? std::max(1, atoi(argv[2])) : 7);
}
