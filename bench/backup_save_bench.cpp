// How long another user's save waits while a backup copy of a large database is made. A second
// process saves one correspondence entry at a steady pace (one transaction each, busy timeout
// 5 s, as the program's connections have), while this one makes copies in turn: the program's
// copy (db::copyDatabase, short steps under read locks of their own) and the plain copy a person
// would write (sqlite3_backup_step over all pages at once, one read lock for the whole copy).
// Each save is counted in the copy it overlapped, or as a save with no copy running.
//   bench_backupsave [megabytes] [rounds] [save interval ms] [folder]
//   (default 200 MB, 3 rounds of each copy, a save every 1000 ms, a temporary folder)
#include "platform/db/database.h"
#include "platform/db/functions.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv;

namespace {

// Longest time SQLite keeps retrying for a lock before a call gives up with SQLITE_BUSY. A save
// that failed as busy has normally waited about this long already.
constexpr int kBusyTimeoutMs = 5000;

// Seconds on the monotonic clock, which the processes of one machine share, so the saver's start
// times can be laid against the copies' times in main() as they are. Setting the wall clock
// meanwhile does not disturb them.
double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

sqlite3 *openRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    check(db, sqlite3_open(QFile::encodeName(path).constData(), &db));
    db::registerFunctions(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    check(db, sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr));
    return db;
}

// Shared by prepare() and saver(): parameter 1 is the number, parameter 2 the notes. Indrko 1 and
// Indkom 1 are fixed here, so prepare() inserts those rows before the first entry.
const char *kInsert =
    "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Wymwyj, Indkom, Kopie, Nazkon, Adrkon, Uwagi, WymOdp, "
    "Indoso, Akceptacja, Datazap) VALUES (1, ?, '2024-06-01', 2024, 6, 'Zamówienie', 0, 1, '', "
    "'Przedsiębiorstwo Handlowe Alfa', '11-222 Lipno Polna 5', ?, 0, 'AB', '', '2024-12-31 12:00:00')";

// A company database with one register, grown with entries carrying long notes to the size asked.
QString prepare(const QString &folder, qint64 megabytes)
{
    const QString path = QDir(folder).filePath(QStringLiteral("duza.kvb"));
    QFile::remove(path);
    schema::createDatabase(path);
    sqlite3 *db = openRaw(path);
    // synchronous = OFF overrides what openRaw() set, for this connection only, and has to precede
    // BEGIN because SQLite refuses the change inside a transaction. The transaction opened here
    // lasts through the whole filling.
    check(db, sqlite3_exec(db,
                           "PRAGMA synchronous = OFF; BEGIN; "
                           "WITH RECURSIVE m(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM m WHERE n < 12) "
                           "INSERT INTO dboko (Miesiac, Rok) SELECT n, 2024 FROM m; "
                           "INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat'); "
                           "INSERT INTO swrko (Indrko, nazwa, rodzaj, Roboczy, NumAuto, NumSzablon) "
                           "VALUES (1, 'Przychodzące', 'O', -1, 0, '');",
                           nullptr, nullptr, nullptr));
    sqlite3_stmt *insert = nullptr;
    check(db, sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr));
    QByteArray notes;
    for (int i = 0; notes.size() < 200; ++i)
        notes += "Uwagi do pisma, część " + QByteArray::number(i * 7919 % 10007) + ". ";
    sqlite3_stmt *pages = nullptr;
    check(db, sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &pages, nullptr));
    const auto size = [&] {
        check(db, sqlite3_step(pages));
        const qint64 bytes = sqlite3_column_int64(pages, 0) * 4096;
        sqlite3_reset(pages);
        return bytes;
    };
    // The size is asked only at multiples of 10000, as || skips it otherwise. The loop can first
    // end at i = 10000, with 9999 entries stored, so even a request of 0 MB gives that many.
    for (qint64 i = 1; i % 10000 != 0 || size() < megabytes * 1024 * 1024; ++i) {
        const QByteArray numer = QByteArray::number(i) + "/2024";
        // numer is rebuilt on every turn, so SQLite takes its own copy; notes outlives the
        // statement and is bound without one.
        sqlite3_bind_text(insert, 1, numer.constData(), int(numer.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, notes.constData(), int(notes.size()), SQLITE_STATIC);
        check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(pages);
    sqlite3_finalize(insert);
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    return path;
}

// Sent through the pipe as raw bytes, so it has to stay free of pointers and of members that own
// memory. seconds covers the whole save, waiting included, also when it failed.
struct Save {
    double start = 0;
    double seconds = 0;
    bool failed = false;
};

// The other user: saves one entry every `intervalMs` until told to stop through `stop`, then
// writes its saves to `out`.
[[noreturn]] void saver(const QString &path, int intervalMs, int stop, int out)
{
    sqlite3 *db = openRaw(path);
    sqlite3_stmt *insert = nullptr;
    check(db, sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr));
    std::vector<Save> saves;
    for (int i = 1;; ++i) {
        // poll is both the pause and the stop signal: 0 after intervalMs means save, a readable or
        // closed pipe means end. The pause starts when a save ends, so a save held up for 3 s
        // delays those after it.
        pollfd p{stop, POLLIN, 0};
        if (poll(&p, 1, intervalMs) > 0)
            break;
        const QByteArray numer = "Z" + QByteArray::number(i);
        Save s;
        s.start = now();
        // Takes the write lock at once. Under a rollback journal a reader does not prevent this,
        // and the wait for its read lock falls on COMMIT.
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(insert, 1, numer.constData(), int(numer.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "", 0, SQLITE_STATIC);
            rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            rc = rc == SQLITE_DONE ? sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) : rc;
            // A COMMIT that ends busy leaves the transaction open, and the next BEGIN would fail
            // inside it.
            if (rc != SQLITE_OK)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        s.seconds = now() - s.start;
        s.failed = rc != SQLITE_OK;
        saves.push_back(s);
    }
    const ssize_t bytes = ssize_t(saves.size() * sizeof(Save));
    ssize_t written = 0;
    while (written < bytes) {
        const ssize_t n = write(out, reinterpret_cast<const char *>(saves.data()) + written, size_t(bytes - written));
        if (n <= 0)
            break;
        written += n;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    _exit(0);
}

// The plain copy: every page in one step, under one read lock.
void plainCopy(const QString &source, const QString &target)
{
    sqlite3 *from = openRaw(source);
    sqlite3 *to = nullptr;
    check(to, sqlite3_open(QFile::encodeName(target).constData(), &to));
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "plain copy: %s\n", sqlite3_errstr(rc));
    sqlite3_close(to);
    sqlite3_close(from);
}

struct Copy {
    int kind = 0;  // 0 the program's copy, 1 the plain copy
    double start = 0;
    double end = 0;
    int restarts = 0;
    bool failed = false;
};

void summary(const char *name, std::vector<double> waits, int failed)
{
    std::sort(waits.begin(), waits.end());
    if (waits.empty()) {
        std::printf("%-26s no saves\n", name);
        return;
    }
    // The value at index q * n, held to the last one: of 10 sorted waits the median is the sixth
    // and p90 the tenth, equal to the maximum.
    const auto at = [&](double q) { return waits[std::min(waits.size() - 1, size_t(q * double(waits.size())))] * 1000; };
    std::printf("%-26s %4zu saves, %d failed (busy); wait ms: median %.1f, p90 %.1f, max %.1f\n", name, waits.size(), failed,
                at(0.5), at(0.9), waits.back() * 1000);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args[1].toLongLong() : 200;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    const int intervalMs = args.size() > 3 ? args[3].toInt() : 1000;
    QTemporaryDir temporary;
    const QString folder = args.size() > 4 ? args[4] : temporary.path();

    const QString path = prepare(folder, megabytes);
    std::printf("database: %.1f MB\n", double(QFileInfo(path).size()) / 1048576.0);
    // Text still buffered would be inherited by the child and printed again if check() ended it
    // through exit().
    std::fflush(stdout);
    const QString target = QDir(folder).filePath(QStringLiteral("kopia.kvb"));

    int stop[2];
    int out[2];
    if (pipe(stop) != 0 || pipe(out) != 0)
        return 1;
    // Forked only after prepare() has closed its connection, as an SQLite connection must not be
    // carried across a fork. saver() opens its own and does not return, so the child stays out of
    // the code below.
    const pid_t child = fork();
    if (child == 0) {
        close(stop[1]);
        close(out[0]);
        saver(path, intervalMs, stop[0], out[1]);
    }
    // Closing the unused write end lets the read loop below see end of file when the child ends.
    close(stop[0]);
    close(out[1]);

    std::vector<Copy> copies;
    for (int r = 0; r < rounds; ++r) {
        for (int kind = 0; kind < 2; ++kind) {
            usleep(2000 * 1000);  // saves with no copy running
            QFile::remove(target);
            Copy c;
            c.kind = kind;
            c.start = now();
            if (kind == 0) {
                // Starts below zero so that a first report of 0 is no restart. Reports of 0, 50,
                // 100, 0, 50 give one restart.
                qint64 last = -1;
                try {
                    db::copyDatabase(path, target, {}, [&](qint64 done, qint64) {
                        if (done <= last)
                            ++c.restarts;
                        last = done;
                    });
                } catch (const db::Error &e) {
                    c.failed = true;
                    std::fprintf(stderr, "program's copy: %s\n", qPrintable(e.message()));
                }
            } else {
                plainCopy(path, target);
            }
            c.end = now();
            copies.push_back(c);
            std::printf("%s copy: %.2f s, %d restarts%s\n", kind == 0 ? "program's" : "plain    ", c.end - c.start, c.restarts,
                        c.failed ? ", FAILED" : "");
            std::fflush(stdout);
        }
    }
    usleep(2000 * 1000);
    if (write(stop[1], "x", 1) != 1)
        return 1;
    std::vector<Save> saves;
    Save s;
    // Read to the end before waitpid: a child with more saves than the pipe holds would block in
    // write, and both processes would wait for ever.
    while (read(out[0], &s, sizeof s) == ssize_t(sizeof s))
        saves.push_back(s);
    waitpid(child, nullptr, 0);
    QFile::remove(target);

    std::vector<double> waits[3];
    int failed[3] = {0, 0, 0};
    for (const Save &save : saves) {
        // 2 stands for no copy. Two spans overlap when each starts before the other ends: with a
        // copy from 10.0 to 12.0, a save at 9.8 lasting 0.5 s belongs to it, one starting at 12.0
        // does not.
        int kind = 2;
        for (const Copy &c : copies) {
            if (save.start + save.seconds > c.start && save.start < c.end)
                kind = c.kind;
        }
        waits[kind].push_back(save.seconds);
        failed[kind] += save.failed ? 1 : 0;
    }
    summary("no copy running:", waits[2], failed[2]);
    summary("during the program's copy:", waits[0], failed[0]);
    summary("during the plain copy:", waits[1], failed[1]);
    return 0;
}
