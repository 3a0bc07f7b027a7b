#include "db_fixture.h"

#include "platform/db/background_row.h"
#include "platform/db/lock_wait.h"
#include "platform/db/reader_pool.h"
#include "platform/db/stepped_count.h"

#include "support/count_gates.h"

#include <QFile>
#include <QObject>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace kv;

namespace {

struct Outcome {
    bool done = false;
    QVariantList row;
    QString error;
};

// Reads the first row of `sql` in the background and waits for it.
Outcome readInBackground(db::BackgroundRow &reader, db::Database &d, const QString &sql)
{
    QObject context;
    Outcome out;
    EXPECT_TRUE(reader.start(d, sql, {}, &context, [&](const QVariantList &row, const QString &error) {
        out = {true, row, error};
    }));
    EXPECT_TRUE(test::waitFor([&] { return out.done; }));
    EXPECT_TRUE(test::waitFor([&] { return !reader.reading(); }));
    return out;
}

}  // namespace

TEST_F(DbTest, BackgroundReadsKeepNoConnectionToAFileClosedAndReplaced)
{
    addPerson(QStringLiteral("Adam"));
    db::BackgroundRow reader;
    EXPECT_EQ(readInBackground(reader, db, QStringLiteral("SELECT Nazwa FROM osoby")).row, QVariantList{QStringLiteral("Adam")});
    const std::shared_ptr<db::detail::ReaderPool> readers = db.readers();
    ASSERT_TRUE(readers);
    EXPECT_EQ(readers->keptCount(), 1u);

    // Closed, the file is replaced by another one moved into its place, as a restore does.
    db.close();
    EXPECT_EQ(readers->keptCount(), 0u);
    // A read that comes after the closing opens nothing.
    db::detail::ReaderPool::Reader late;
    EXPECT_NE(readers->take(late), SQLITE_OK);
    EXPECT_EQ(late.handle, nullptr);
    const QString other = dir.file(QStringLiteral("inna.kvb"));
    {
        db::Database o;
        o.create(other);
        o.execute(db::createTableSql(catalog.tables().first()));
        o.execute(QStringLiteral("INSERT INTO osoby (Nazwa) VALUES ('Ewa')"));
    }
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));
    db.open(path);
    EXPECT_EQ(readInBackground(reader, db, QStringLiteral("SELECT Nazwa FROM osoby")).row, QVariantList{QStringLiteral("Ewa")});
}

TEST_F(DbTest, ConnectionKeptAfterAReadServesTheNextCleanly)
{
    for (int i = 0; i < 50; ++i)
        addPerson(QStringLiteral("Osoba %1").arg(i));
    db::BackgroundRow reader;
    QObject context;

    // A read cancelled in the middle of its statement, with handlers of its own on the connection.
    std::atomic<bool> running{false};
    bool called = false;
    const auto work = [&](sqlite3 *handle, const std::atomic<bool> &) {
        // Gone with the read: a handler left behind would write into freed memory. It tells the
        // test that the statement runs: an interrupt that comes before a connection's first
        // statement starts is cleared by SQLite.
        const auto ticks = std::make_unique<std::pair<int, std::atomic<bool> *>>(0, &running);
        sqlite3_progress_handler(
            handle, 100,
            [](void *t) {
                auto *seen = static_cast<std::pair<int, std::atomic<bool> *> *>(t);
                ++seen->first;
                seen->second->store(true);
                return 0;
            },
            ticks.get());
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(handle, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n", -1, &s, nullptr);
        const int rc = sqlite3_step(s);
        sqlite3_finalize(s);
        return rc == SQLITE_INTERRUPT ? QString() : QStringLiteral("not interrupted");
    };
    ASSERT_TRUE(reader.start(db, work, &context, [&](const QVariantList &, const QString &) { called = true; }));
    ASSERT_TRUE(test::waitFor([&] { return running.load(); }));
    reader.cancel();
    ASSERT_TRUE(test::waitFor([&] { return !reader.reading(); }));
    EXPECT_FALSE(called);

    // The next reads on the kept connection: no interrupt left over, no handler of the read before.
    for (int i = 0; i < 2; ++i) {
        const Outcome next = readInBackground(reader, db, QStringLiteral("SELECT count(*) FROM osoby a, osoby b"));
        EXPECT_EQ(next.error, QString());
        EXPECT_EQ(next.row, QVariantList{2500});
    }

    // A read that leaves its transaction open is not kept: its lock would keep every writer out.
    db.setBusyTimeout(200);
    bool left = false;
    ASSERT_TRUE(reader.start(
        db,
        [](sqlite3 *handle, const std::atomic<bool> &) {
            sqlite3_exec(handle, "BEGIN; SELECT count(*) FROM osoby;", nullptr, nullptr, nullptr);
            return QString();
        },
        &context, [&](const QVariantList &, const QString &) { left = true; }));
    ASSERT_TRUE(test::waitFor([&] { return left && !reader.reading(); }));
    addPerson(QStringLiteral("Nowa"));
    EXPECT_EQ(readInBackground(reader, db, QStringLiteral("SELECT count(*) FROM osoby")).row, QVariantList{51});
}

TEST_F(DbTest, AReadCancelledBeforeItsStatementStartsStops)
{
    // SQLite forgets an interrupt that comes while none of a connection's statements runs: a read
    // cancelled after it took its connection, before its statement started, still stops.
    db::BackgroundRow reader;
    QObject context;
    std::atomic<bool> started{false};
    std::atomic<int> result{-1};
    const auto work = [&](sqlite3 *handle, const std::atomic<bool> &cancelled) {
        started = true;
        while (!cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(handle,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000) "
                           "SELECT count(*) FROM n",
                           -1, &s, nullptr);
        result = sqlite3_step(s);
        sqlite3_finalize(s);
        return QString();
    };
    ASSERT_TRUE(reader.start(db, work, &context, [](const QVariantList &, const QString &) {}));
    ASSERT_TRUE(test::waitFor([&] { return started.load(); }));
    reader.cancel();
    ASSERT_TRUE(test::waitFor([&] { return !reader.reading(); }));
    EXPECT_EQ(result, SQLITE_INTERRUPT);
}

// A count along an index in steps of two entries, where the index's terms descend or ascend,
// repeat and hold Nulls (last on a descending term, first on an ascending one): each row is
// counted once, as count(*) counts them, whatever the condition's value and the index.
TEST_F(DbTest, ACountAlongAnIndexCountsEachRowOnceThroughTiesAndNulls)
{
    db.execute("CREATE TABLE t (r INTEGER, v TEXT, w INTEGER)");
    const QVariant null;
    const QVariantList vs{"b", "a", null, "a", "c", null, "a", "b", null};
    const QVariantList ws{2, null, 1, 1, 3, null, 1, 2, 2};
    for (int r : {1, 2}) {
        for (qsizetype i = r; i < vs.size(); ++i)
            db.execute("INSERT INTO t (r, v, w) VALUES (?, ?, ?)", {r, vs.at(i), ws.at(i)});
    }
    for (const char *index : {"CREATE INDEX t_i ON t (r, v DESC, w)", "CREATE INDEX t_i ON t (r, v, w DESC)",
                              "CREATE INDEX t_i ON t (r, w DESC, v DESC)"}) {
        db.execute("DROP INDEX IF EXISTS t_i");
        db.execute(index);
        for (int r : {1, 2, 3}) {
            db::LockWait busy;
            db::detail::StepWidth width(2, busy);
            int steps = 0;
            qint64 count = -1;
            bool served = false;
            ASSERT_EQ(db::detail::countAlongIndex(db.handle(), "t", "", "t.r = ?", {r}, width, [&](qint64) { ++steps; }, count,
                                                  served),
                      SQLITE_OK)
                << index;
            EXPECT_TRUE(served) << index;
            EXPECT_EQ(count, db.scalar("SELECT count(*) FROM t WHERE r = ?", {r}).toLongLong()) << index << " " << r;
            EXPECT_GE(steps, int(count / 2)) << index;
        }
    }
}
