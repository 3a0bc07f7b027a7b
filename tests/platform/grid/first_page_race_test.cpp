#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "long_register.h"
#include "support/count_gates.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace kv::grid {
namespace {

// A register of 100,000 entries in which a note typed into the filter leaves three, the oldest: the
// first page of that filter walks the list's index nearly to its end (a tenth of a second and
// more), and the list is read whole in the background meanwhile.
class FirstPageRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.create(dir.file("race.kvb"));
        test::createLongRegister(d, 100000, "CASE WHEN n <= 3 THEN 'pilne' ELSE 'zwykłe' END");
    }

    ListQuery query() const
    {
        ListQuery q;
        q.from = "kvkor";
        q.columns = {{"kvkor.Numer", "Numer"}, {"kvkor.Uwagi", "Uwagi"}};
        q.key = {"kvkor.Numer"};
        q.defaultOrder = "kvkor.rok DESC, kvkor.miesiac DESC, kvkor.NumerVal DESC ";
        q.order = q.defaultOrder;
        q.fixed = {"kvkor.Indrko"};
        q.joinsKeepRows = true;
        q.conditions = {{"kvkor.Indrko = ?", {1}}, {"kvkor.Uwagi LIKE ?", {"pilne%"}}};
        return q;
    }

    test::TempDir dir;
    db::Database d;
};

// Another desk saves as the list starts to be read whole: its save waits for the walk of the first
// page, and the read whole waits for the save. The walk gives way to the read whole once that read
// stops coming on, so the save waits two steps' time rather than for the walk to the end of the
// index (half a second and more at a million entries), and the first page comes from the read
// whole, with the saved entry.
TEST_F(FirstPageRace, TheWalkGivesWayToTheReadWholeThatAnotherDesksSaveHolds)
{
    ListModel model(d);
    model.setPageSize(50);
    model.setCountLaterFrom(1);
    const auto saved = std::make_shared<std::atomic<bool>>(false);
    model.setKeptGate([path = d.path(), saved](const std::atomic<bool> &) {
        db::Database other;
        other.open(path);
        other.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Uwagi) VALUES (1, '100001', 2025, 1, 'pilne')");
        *saved = true;
    });
    model.setQuery(query());
    ASSERT_TRUE(*saved);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.value(0, 0).toString(), "100001");
    EXPECT_EQ(model.value(3, 0).toString(), "1");
}

// A filter on a department's name that leaves its sixty entries, the oldest of 100,000: more than a
// page, found from the departments' side in no time, where the first page's walk of the list's
// index passes nearly every entry. The list read whole beside the walk reads them that way too,
// whole and sorted; with another desk's save made as that read starts, the saved entry is among
// them, and a page the walk read before the save is read again.
TEST_F(FirstPageRace, AJoinedFilterOfMoreThanAPageIsReadWholeFromTheJoinedTable)
{
    // Five hundred departments, their entries spread over the register; those of "Kadry" the oldest.
    d.execute("ALTER TABLE kvkor ADD COLUMN Indkom INTEGER");
    d.execute("CREATE TABLE swkom (Indkom INTEGER PRIMARY KEY, Nazwa TEXT, Adres TEXT)");
    d.execute("WITH RECURSIVE s(n) AS (SELECT 2 UNION ALL SELECT n + 1 FROM s WHERE n < 500) "
              "INSERT INTO swkom SELECT n, 'Dział ' || n, 'ul. Długa ' || n FROM s");
    d.execute("INSERT INTO swkom VALUES (1, 'Kadry', 'ul. Krótka 1')");
    d.execute("UPDATE kvkor SET Indkom = CASE WHEN CAST(Numer AS INTEGER) <= 60 THEN 1 ELSE 2 + CAST(Numer AS INTEGER) % 499 END");
    d.execute("CREATE INDEX kvkor_kom ON kvkor (Indkom)");
    d.execute("CREATE INDEX swkom_nazwa ON swkom (Nazwa)");
    d.execute("ANALYZE");
    ListQuery q = query();
    q.joins = {"INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom"};
    q.joinsKeepRows = false;
    q.joinsOnlyDrop = true;
    q.conditions = {{"kvkor.Indrko = ?", {1}}, likeCondition("swkom.Nazwa", "kadr*")};
    for (const bool otherDesk : {false, true}) {
        ListModel model(d);
        model.setPageSize(50);
        model.setCountLaterFrom(1);
        const auto saved = std::make_shared<std::atomic<bool>>(false);
        if (otherDesk) {
            model.setKeptGate([path = d.path(), saved](const std::atomic<bool> &) {
                db::Database other;
                other.open(path);
                other.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Uwagi, Indkom) VALUES (1, '100001', 2025, 1, '', 1)");
                *saved = true;
            });
        }
        model.setQuery(q);
        // The page may come from the walk (which the save waited for, or which won the race on a
        // busy machine), and the rows read whole after it.
        ASSERT_TRUE(test::waitFor([&] { return !model.countPending() && !model.orderPending(); }));
        ASSERT_EQ(*saved, otherDesk);
        ASSERT_EQ(model.rowCount(), otherDesk ? 61 : 60);
        EXPECT_EQ(model.keptRows(), model.rowCount());
        EXPECT_EQ(model.value(0, 0).toString(), otherDesk ? "100001" : "60");
        EXPECT_EQ(model.value(49, 0).toString(), otherDesk ? "12" : "11");
        EXPECT_EQ(model.value(model.rowCount() - 1, 0).toString(), "1");
    }
}

// The same register as a short one (counted before the first screen): a filter that leaves three
// entries, the oldest, stops walking the list's index once its rows come too slowly, and its first
// page is read from the table's rows, sorted, with an entry another desk saved just before; one that
// leaves most entries is walked as before, and one that leaves none is read from the rows.
TEST_F(FirstPageRace, AShortTablesSparseFilterReadsItsRowsRatherThanWalkingTheIndex)
{
    struct Case {
        const char *typed;
        bool otherDesk;
        bool scanned;
        QStringList first;
    };
    const QList<Case> cases = {
        {"pilne%", false, true, {"3", "2", "1"}},
        {"pilne%", true, true, {"100001", "3", "2", "1"}},
        {"zwykłe%", false, false, {"100000", "99999", "99998"}},
        {"nic%", false, true, {}},
    };
    const QString scan = "FROM kvkor NOT INDEXED .* ORDER BY ";
    for (const Case &c : cases) {
        ListQuery q = query();
        q.conditions[1].values = {c.typed};
        ListModel model(d);
        model.setPageSize(50);
        model.setCountLaterFrom(200000);
        test::StatementLog log(d);
        if (c.otherDesk) {
            log.before(scan, [path = d.path()] {
                db::Database other;
                other.open(path);
                other.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Uwagi) VALUES (1, '100001', 2025, 1, 'pilne')");
            });
        }
        model.setQuery(q);
        const QString name = QString::fromUtf8(c.typed) + (c.otherDesk ? " with another desk's save" : "");
        EXPECT_EQ(!log.matching(scan, false).isEmpty(), c.scanned) << qPrintable(name);
        QStringList first;
        for (int row = 0; row < qMin(model.rowCount(), 3 + int(c.otherDesk)); ++row)
            first << model.value(row, 0).toString();
        EXPECT_EQ(first, c.first) << qPrintable(name);
        if (c.first.size() < 3) {
            EXPECT_EQ(model.rowCount(), c.first.size()) << qPrintable(name);
        }
        if (c.otherDesk)
            d.execute("DELETE FROM kvkor WHERE Numer = '100001'");
    }
}

}  // namespace
}  // namespace kv::grid
