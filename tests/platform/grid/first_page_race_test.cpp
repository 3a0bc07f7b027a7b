#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "long_register.h"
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

}  // namespace
}  // namespace kv::grid
