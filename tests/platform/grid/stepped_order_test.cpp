#include "platform/db/database.h"
#include "platform/grid/stepped_order.h"
#include "support/query_plan.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kv::grid {
namespace {

// A table of 23 rows: `k` their number, `v` a text in the Polish order (Null in every fourth,
// ties among the others), `g` a group of three; an index of `v` and one of the group and the
// number.
class SteppedOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.create(dir.file("order.kvb"));
        d.execute("CREATE TABLE t (k INTEGER NOT NULL, v TEXT COLLATE PL, g INTEGER NOT NULL)");
        d.execute("CREATE INDEX t_v ON t (v)");
        d.execute("CREATE INDEX t_g ON t (g, k)");
        const QStringList texts = {"łąka", "Lato", "łódź", "mak", "Ćma", "ZEBRA"};
        for (int i = 0; i < 23; ++i)
            d.execute("INSERT INTO t (k, v, g) VALUES (?, ?, ?)",
                      {i, i % 4 == 0 ? QVariant() : QVariant(texts.at(i % texts.size())), i % 3});
    }

    SteppedStatement statement(const QString &order, bool descending, const QString &walk = {}) const
    {
        SteppedStatement s;
        s.columns = {"t.k", "t.v"};
        s.table = "t";
        s.order = {{order, descending, {}, false}};
        if (!walk.isEmpty())
            s.walk = {{walk, false, {}, true}, {"t.k", false, {}, true}};
        return s;
    }

    // The rows of the statement read whole, as "k" texts.
    QStringList plain(const QString &sql) const
    {
        QStringList out;
        d.forEachRow(sql, {}, [&out](const QVariantList &row) {
            out << row.at(0).toString();
            return true;
        });
        return out;
    }

    // Every row of the order, read back by their identities a few at a time.
    static QStringList readAll(SteppedOrder &order)
    {
        while (order.step()) {
        }
        QStringList out;
        for (qsizetype at = 0; at < order.size(); at += 4) {
            for (const QList<QVariant> &row : order.rows(at, 4))
                out << row.at(0).toString();
        }
        return out;
    }

    test::TempDir dir;
    mutable db::Database d;
};

// Each way of taking the order gives the rows of the plain ORDER BY, ties by the row ids: along
// the index of the order (Null first going up), whole in one statement, along the index of another
// order of the same rows sorted here, and from spans of row ids (Null last going down, which no
// walk of the index finds).
TEST_F(SteppedOrderTest, EachWayGivesTheRowsOfThePlainOrderBy)
{
    const struct {
        const char *name;
        SteppedStatement statement;
        bool whole;
        int stepRows;
        SteppedOrder::Way way;
        const char *plainOrder;
    } cases[] = {
        {"along the order's index", statement("t.v", false), true, 2, SteppedOrder::Way::Walk, "t.v, t.rowid"},
        {"whole", statement("t.v", true), true, 0, SteppedOrder::Way::Whole, "t.v DESC, t.rowid DESC"},
        {"along another order's index", statement("t.k", true, "t.g"), true, 2, SteppedOrder::Way::Walk, "t.k DESC"},
        {"in spans", statement("t.v", true), true, 2, SteppedOrder::Way::Spans, "t.v DESC, t.rowid DESC"},
        {"in spans, without the whole tried", statement("t.k", false), false, 0, SteppedOrder::Way::Spans, "t.k"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SteppedOrder order(d.handle(), c.statement);
        order.setTryWhole(c.whole);
        order.setStepRows(c.stepRows);
        EXPECT_EQ(readAll(order), plain(QStringLiteral("SELECT t.k FROM t ORDER BY ") + QString::fromLatin1(c.plainOrder)));
        EXPECT_EQ(order.way(), c.way);
        if (c.stepRows > 0) {
            EXPECT_GT(order.statementsRun(), 10);
        }
    }
    // A list keeps the row ids alone, in the same order.
    const KeptOrder kept = readKeptOrder(d.handle(), statement("t.v", true), std::atomic<bool>{false}, nullptr, false, 3);
    ASSERT_EQ(kept.outcome, KeptOrder::Outcome::Kept);
    QStringList ids;
    for (const qint64 id : kept.rows)
        ids << QString::number(id);
    EXPECT_EQ(ids, plain("SELECT t.rowid FROM t ORDER BY t.v DESC, t.rowid DESC"));
}

// One rule for another desk's save during a walk, whichever order it walks: a row moved from ahead
// of the walk's place to behind it, one moved the other way, one deleted and one added between its
// steps; the walk, given up at its end for the spans, gives every row there once in the order as
// it stands (not the one added since it began, its row id above the last one then). Without a save
// the walk stands.
TEST_F(SteppedOrderTest, AWalkDuringWhichAnotherDeskSavedIsTakenAgainFromTheSpans)
{
    db::Database other;
    other.open(d.path());
    const struct {
        const char *name;
        SteppedStatement statement;
        const char *plainOrder;
        QStringList saves;
        QStringList restore;
    } cases[] = {
        // Up the texts, Null first: "ZEBRA" (k 5) comes last, moved among the Nulls read first;
        // k 0, read first, moved last.
        {"along the order's index", statement("t.v", false), "t.v, t.rowid",
         {"UPDATE t SET v = NULL WHERE k = 5", "UPDATE t SET v = 'żaba' WHERE k = 0", "DELETE FROM t WHERE k = 14",
          "INSERT INTO t (k, v, g) VALUES (99, 'a', 0)"},
         {"UPDATE t SET v = 'ZEBRA' WHERE k = 5", "UPDATE t SET v = NULL WHERE k = 0", "DELETE FROM t WHERE k = 99",
          "INSERT INTO t (k, v, g) VALUES (14, 'łódź', 2)"}},
        // Along the groups: group 2 comes last, row 20 moved before group 0; row 3, read first,
        // moved into group 2.
        {"along another order's index", statement("t.k", false, "t.g"), "t.k",
         {"UPDATE t SET g = -1 WHERE k = 20", "UPDATE t SET g = 2 WHERE k = 3", "DELETE FROM t WHERE k = 13",
          "INSERT INTO t (k, v, g) VALUES (99, 'a', 0)"},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString plainSql = QStringLiteral("SELECT t.k FROM t WHERE t.k <> 99 ORDER BY ") + QString::fromLatin1(c.plainOrder);
        {
            SteppedOrder quiet(d.handle(), c.statement);
            quiet.setTryWhole(false);
            quiet.setStepRows(3);
            EXPECT_EQ(readAll(quiet), plain(plainSql));
            EXPECT_EQ(quiet.way(), SteppedOrder::Way::Walk);
        }
        SteppedOrder order(d.handle(), c.statement);
        order.setTryWhole(false);
        order.setStepRows(3);
        test::StatementLog log(d);
        qsizetype saved = 0;
        // Before each step of the walk after its first (those seek past the last row read: by
        // the rows of its terms after its row id first, or term by term past a Null).
        log.before("( IS |\\) = \\().* LIMIT 7$", [&] {
            if (saved < c.saves.size())
                other.execute(c.saves.at(saved++));
        }, 100);
        while (order.step() && order.way() == SteppedOrder::Way::Walk) {
        }
        log.before("^$", {}, 0);
        EXPECT_EQ(saved, c.saves.size());
        EXPECT_EQ(order.way(), SteppedOrder::Way::Spans);
        EXPECT_EQ(readAll(order), plain(plainSql));
        for (const QString &save : c.restore)
            other.execute(save);
    }
}

// A filter on the rows themselves over a register that holds most of the table is read from spans
// of row ids, not along the register's index with a lookup of every row it holds (at a million
// entries, twice what reading the table takes); over a small register the walk stands. Either way
// the rows are those of the plain ORDER BY, and a row another desk takes out of the filter between
// two steps, ahead of the read or behind it, is not given.
TEST_F(SteppedOrderTest, AFilterOverMostOfTheTableIsReadInSpans)
{
    // Group 0 of 38 rows of 53, group 1 of 8.
    for (int i = 23; i < 53; ++i)
        d.execute("INSERT INTO t (k, v, g) VALUES (?, 'mak', 0)", {i});
    db::Database other;
    other.open(d.path());
    const struct {
        int group;
        SteppedOrder::Way way;
    } cases[] = {{0, SteppedOrder::Way::Spans}, {1, SteppedOrder::Way::Walk}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        SteppedStatement s;
        s.columns = {"t.k"};
        s.table = "t";
        s.where = {"t.g = ? AND t.k % 2 = 1", {c.group}};
        s.indexed = Condition{"t.g = ?", {c.group}};
        s.fixed = {"t.g"};
        s.order = {{"t.k", true, {}, true}};
        const QString plainSql = QStringLiteral("SELECT t.k FROM t WHERE t.g = %1 AND t.k % 2 = 1 ORDER BY t.k DESC").arg(c.group);
        const QStringList quiet = plain(plainSql);
        SteppedOrder order(d.handle(), s);
        order.setStepRows(2);
        // Between the first two steps: the row of the highest k (read first going down) and the
        // lowest (read last) leave the filter.
        ASSERT_TRUE(order.step());
        ASSERT_TRUE(order.step());
        EXPECT_EQ(order.way(), c.way);
        other.execute(QStringLiteral("UPDATE t SET k = k + 1 WHERE k IN (%1, %2)").arg(quiet.first(), quiet.last()));
        const QStringList now = plain(plainSql);
        EXPECT_EQ(now.size(), quiet.size() - 2);
        EXPECT_EQ(readAll(order), now);
        other.execute(QStringLiteral("UPDATE t SET k = k - 1 WHERE k IN (%1, %2)").arg(quiet.first().toInt() + 1).arg(quiet.last().toInt() + 1));
    }
}

// The first and last row ids the spans run between are found by a search at each end, where
// one statement of min() and max() scanned a whole index of the table under its read lock (a
// third of a second at a million rows, every other user's save waiting).
TEST_F(SteppedOrderTest, TheRowIdEndsAreSoughtNotScanned)
{
    SteppedOrder order(d.handle(), statement("t.v", true));
    order.setTryWhole(false);
    order.setStepRows(3);
    const test::StatementLog log(d);
    EXPECT_EQ(readAll(order).size(), 23);
    const QStringList ends = log.matching("\\b(min|max)\\(rowid\\)", false);
    ASSERT_FALSE(ends.isEmpty());
    for (const QString &sql : ends) {
        for (const QString &line : test::queryPlan(d, sql, {}))
            EXPECT_FALSE(line.startsWith("SCAN t")) << qPrintable(sql) << ": " << qPrintable(line);
    }
}

// A walk's step seeks to where the last one ended and compares no row's terms after that, where a
// step compared the text of every row whose row id came before the last row's: about half of each
// step's rows, each in the text's collation (a third of the walk of 100,000 contractors' names).
TEST_F(SteppedOrderTest, AWalksStepsCompareTheTermsOnlyToSeek)
{
    static int compares = 0;
    sqlite3_create_collation(d.handle(), "COUNTED", SQLITE_UTF8, nullptr, [](void *, int lenA, const void *a, int lenB, const void *b) {
        ++compares;
        const int c = std::memcmp(a, b, size_t(std::min(lenA, lenB)));
        return c != 0 ? c : lenA - lenB;
    });
    d.execute("CREATE TABLE w (v TEXT COLLATE COUNTED NOT NULL)");
    d.execute("CREATE INDEX w_v ON w (v)");
    // The texts in an order of their own, against that of the row ids.
    d.execute("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3999) "
              "INSERT INTO w (v) SELECT printf('%05d', i * 7919 % 4000) FROM n");
    SteppedStatement s;
    s.columns = {"w.v"};
    s.table = "w";
    s.order = {{"w.v", false, {}, false}};
    SteppedOrder order(d.handle(), s);
    order.setTryWhole(false);
    order.setStepRows(200);
    compares = 0;
    while (order.step()) {
    }
    EXPECT_EQ(order.way(), SteppedOrder::Way::Walk);
    EXPECT_EQ(order.size(), 4000);
    // Twenty steps, each seeking twice down an index of 4,000 texts.
    EXPECT_LT(compares, 1000);
}

// Another desk's save waits for a step's statement only: the rows a step found join those found
// before, which may move them all to a larger store (a million rows, tens of megabytes, a tenth of
// a second and more on a busy machine), once the statement has ended. Each way of taking the
// order, another connection saving the moment its rows move, at once or not at all.
TEST_F(SteppedOrderTest, NoReadIsOpenWhileTheRowsFoundSoFarMove)
{
    d.execute("CREATE TABLE u (n INTEGER NOT NULL)");
    d.execute("INSERT INTO u (n) VALUES (0)");
    db::Database other;
    other.open(d.path());
    other.setBusyTimeout(0);
    const struct {
        const char *name;
        SteppedStatement statement;
        bool whole;
        int stepRows;
        const char *plainOrder;
    } cases[] = {
        {"along the order's index", statement("t.v", false), false, 2, "t.v, t.rowid"},
        {"whole", statement("t.v", true), true, 0, "t.v DESC, t.rowid DESC"},
        {"along another order's index", statement("t.k", true, "t.g"), false, 2, "t.k DESC"},
        {"in spans", statement("t.v", true), false, 2, "t.v DESC, t.rowid DESC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SteppedOrder order(d.handle(), c.statement);
        order.setTryWhole(c.whole);
        order.setStepRows(c.stepRows);
        int moves = 0, refused = 0;
        QString refusal;
        order.setOnGrow([&] {
            ++moves;
            try {
                other.execute("UPDATE u SET n = n + 1");
            } catch (const db::Error &e) {
                ++refused;
                refusal = e.message();
            }
        });
        EXPECT_EQ(readAll(order),
                  plain(QStringLiteral("SELECT t.k FROM t ORDER BY ") + QString::fromLatin1(c.plainOrder)));
        EXPECT_GT(moves, 0);
        EXPECT_EQ(refused, 0) << "of " << moves << ": " << qPrintable(refusal);
    }
}

// A read cancelled before its statement runs (SQLite forgets an interrupt that comes then) that
// would scan long without finding a row stops instead of reading on and keeping no rows.
TEST_F(SteppedOrderTest, AReadCancelledBeforeItsFirstRowStops)
{
    SteppedStatement s = statement("t.v", true);
    s.where = {"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000) "
               "SELECT count(*) FROM n WHERE i < 0) > 0",
               {}};
    const std::atomic<bool> cancelled{true};
    KeptProgress progress;
    EXPECT_EQ(readKeptOrder(d.handle(), s, cancelled, &progress).outcome, KeptOrder::Outcome::Cancelled);
}

}  // namespace
}  // namespace kv::grid
