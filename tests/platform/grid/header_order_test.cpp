#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "long_register.h"
#include "support/count_gates.h"
#include "support/list_orders.h"
#include "support/test_dirs.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kv::grid {
namespace {

// A register of 20,000 entries whose notes no index orders: sorted by them (a click on the
// column's header) the list is more than one statement reads whole within a step.
class HeaderOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.create(dir.file("notes.kvb"));
        test::createLongRegister(d, 20000, "'notatka ' || (n * 7919 % 20000)");
    }

    static ListQuery query(const QString &order)
    {
        ListQuery q;
        q.from = "kvkor";
        q.columns = {{"kvkor.Numer", "Numer"}, {"kvkor.Uwagi", "Uwagi"}};
        q.key = {"kvkor.Numer"};
        q.defaultOrder = "kvkor.rok DESC, kvkor.miesiac DESC, kvkor.NumerVal DESC ";
        q.order = order;
        q.fixed = {"kvkor.Indrko"};
        q.joinsKeepRows = true;
        q.conditions = {{"kvkor.Indrko = ?", {1}}};
        return q;
    }

    // The keys of rows `from`..`to` of the list as the model shows them.
    static QStringList shown(ListModel &model, int from, int to)
    {
        QStringList keys;
        for (int row = from; row < to; ++row)
            keys << model.value(row, 0).toString();
        return keys;
    }

    test::TempDir dir;
    db::Database d;
};

// The click returns to the events before the order is taken: the read held before it starts, a
// timer of the window fires, and the list shows no row meanwhile (none where the new order does
// not put it); once the order is read, the rows come in it.
TEST_F(HeaderOrder, AClickLetsTheWindowAnswerWhileItsOrderIsReadThenShowsItsRows)
{
    ListModel model(d);
    model.setPageSize(50);
    std::atomic<bool> timerFired{false}, readStarted{false}, firedBeforeRead{false};
    model.setKeptGate([&](const std::atomic<bool> &cancelled) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!timerFired && !cancelled && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        firedBeforeRead = timerFired.load();
        readStarted = true;
    });
    int rowsWhileRead = -1;
    QTimer::singleShot(0, &model, [&] {
        rowsWhileRead = readStarted ? -2 : model.rowCount();
        timerFired = true;
    });
    const ListQuery q = query("2 ASC");
    model.setQuery(q);
    EXPECT_TRUE(model.orderPending());
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(test::waitFor([&] { return timerFired && !model.orderPending(); }));
    EXPECT_TRUE(firedBeforeRead);
    EXPECT_EQ(rowsWhileRead, 0);
    const QStringList expected = test::plainKeys(d, q);
    ASSERT_EQ(model.rowCount(), 20000);
    EXPECT_EQ(model.keptRows(), 20000);
    EXPECT_EQ(shown(model, 0, 120), expected.mid(0, 120));
    EXPECT_EQ(shown(model, 19900, 20000), expected.mid(19900));
    EXPECT_EQ(model.findRow({"7"}), expected.indexOf("7"));
}

// A second click while the first order is read cancels it: only the second order's rows come,
// whether the first read was held before it started or let go to run on after the click.
TEST_F(HeaderOrder, ASecondClickDuringTheReadLeavesOnlyTheSecondOrdersRows)
{
    for (const bool heedsCancel : {true, false}) {
        SCOPED_TRACE(heedsCancel ? "the first read stops" : "the first read runs on");
        ListModel model(d);
        model.setPageSize(50);
        std::atomic<int> entered{0};
        std::atomic<bool> release{false};
        model.setKeptGate([&](const std::atomic<bool> &cancelled) {
            if (entered++ > 0)
                return;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!release && !(heedsCancel && cancelled) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        model.setQuery(query("2 ASC"));
        ASSERT_TRUE(model.orderPending());
        ASSERT_TRUE(test::waitFor([&] { return entered > 0; }));
        const ListQuery second = query("2 DESC");
        model.setQuery(second);
        EXPECT_EQ(model.rowCount(), 0);
        release = true;
        ASSERT_TRUE(test::waitFor([&] { return !model.orderPending(); }));
        // Whatever the first read's thread still hands back comes meanwhile.
        ASSERT_TRUE(test::waitFor([&] { return entered >= 2; }));
        QCoreApplication::processEvents();
        const QStringList expected = test::plainKeys(d, second);
        ASSERT_EQ(model.rowCount(), 20000);
        EXPECT_EQ(shown(model, 0, 120), expected.mid(0, 120));
        EXPECT_EQ(shown(model, 19950, 20000), expected.mid(19950));
    }
}

}  // namespace
}  // namespace kv::grid
