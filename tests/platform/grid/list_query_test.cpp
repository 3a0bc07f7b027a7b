#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "support/count_gates.h"
#include "support/list_orders.h"
#include "support/query_plan.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <QFile>
#include <QPersistentModelIndex>
#include <QRegularExpression>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace kv::grid {
namespace {

const QString kDefault = QStringLiteral("kvkor.rok DESC, kvkor.miesiac DESC, kvkor.NumerVal DESC ");
const QString kDefaultAsc = QStringLiteral("kvkor.rok ASC, kvkor.miesiac ASC, kvkor.NumerVal ASC ");

struct SortCase {
    const char *name;
    QString order;
    int column;
    bool ctrl;
    QString expected;
};

TEST(GridSort, HeaderClicksGiveTheOrderOfEveryRule)
{
    const QList<SortCase> cases = {
        {"second click sorts descending", "3 ASC", 2, false, "3 DESC"},
        {"third click ascending again", "3 DESC", 2, false, "3 ASC"},
        {"another column ascending", "3 ASC", 4, false, "5 ASC"},
        {"12 is no entry of column 1", "12 ASC", 0, false, "1 ASC"},
        {"an order with DESC gives ascending", "3 ASC, 5 DESC", 2, false, "3 ASC"},
        {"the bare initial entry", "1", 0, false, "1 DESC"},
        {"ctrl appends a column", "2 ASC", 4, true, "2 ASC, 5 ASC"},
        {"ctrl turns it descending", "2 ASC, 5 ASC", 4, true, "2 ASC, 5 DESC"},
        {"ctrl turns it back", "2 ASC, 5 DESC", 4, true, "2 ASC, 5 ASC"},
        {"ctrl on the default column appends it", "2 ASC, 5 DESC", 1, true, "2 ASC, 5 DESC, " + kDefault},
        {"ctrl on the default column flips it", "2 ASC, " + kDefault, 1, true, "2 ASC, " + kDefaultAsc},
        {"ctrl on the default column flips it back", "2 ASC, " + kDefaultAsc, 1, true, "2 ASC, " + kDefault},
        {"default column ascending form", kDefault, 1, false, kDefaultAsc},
        {"default column back to default", kDefaultAsc, 1, false, kDefault},
        {"default column from a column order", "3 ASC", 1, false, kDefault},
    };
    for (const SortCase &c : cases)
        EXPECT_EQ(GridSort(c.order, c.column, c.column, c.column, c.ctrl, 1, kDefault), c.expected) << c.name;
    // A header click while the selection spans several columns changes nothing.
    EXPECT_EQ(GridSort("3 ASC", 2, 2, 4, false, 1, kDefault), QStringLiteral("3 ASC"));
    // A list without a default order sorts any column.
    EXPECT_EQ(GridSort("1", 0, 0, 0, false, -1, QString()), QStringLiteral("1 DESC"));
}

ListQuery correspondenceQuery(const QString &order)
{
    ListQuery q;
    q.from = QStringLiteral("kvkor");
    q.columns = {{QStringLiteral("kvkor.Numer"), QStringLiteral("Numer")},
                 {QStringLiteral("kvkor.Data"), QStringLiteral("Data")},
                 {QStringLiteral("kvkor.Dotyczy"), QStringLiteral("Dotyczy")}};
    q.key = {QStringLiteral("kvkor.Numer")};
    q.defaultOrder = kDefault;
    q.order = order;
    return q;
}

TEST(ListQuery, AcceptsOnlyOrdersOfItsOwnColumnsAndDefault)
{
    const QList<std::pair<QString, QString>> cases = {
        {"1", "1"},
        {"3 DESC", "3 DESC"},
        {"3 ASC, 1 DESC", "3 ASC, 1 DESC"},
        {kDefault, kDefault},
        {kDefaultAsc, kDefaultAsc},
        {"2 ASC, " + kDefault, "2 ASC, " + kDefault},
        {"4", "1"},
        {"0 ASC", "1"},
        {"1; DELETE FROM kvkor", "1"},
        {"1 ASC --", "1"},
        {"kvkor.Dotyczy", "1"},
        {"(SELECT 1)", "1"},
        {"1,", "1"},
        {"", "1"},
    };
    for (const auto &[order, expected] : cases)
        EXPECT_EQ(correspondenceQuery(order).acceptedOrder(), expected) << qPrintable(order);
}

TEST(ListQuery, OrderEndsWithTheKeyAndTheDefaultExpands)
{
    const QList<OrderTerm> terms = correspondenceQuery(kDefault).orderTerms();
    const QList<OrderTerm> expected = {{"kvkor.rok", true, true},
                                       {"kvkor.miesiac", true, true},
                                       {"kvkor.NumerVal", true, true},
                                       {"kvkor.Numer", true, true}};
    EXPECT_EQ(terms, expected);
    // A column that is the key is not repeated.
    EXPECT_EQ(correspondenceQuery("1 ASC").orderTerms(), (QList<OrderTerm>{{"kvkor.Numer", false, false}}));
}

TEST(LikePattern, TypedWildcardsAndLiteralSigns)
{
    const QList<std::pair<QString, QString>> cases = {
        {"Kow*", "Kow%"}, {"a?c", "a_c"}, {"50%", "50\\%"}, {"a_b", "a\\_b"}, {"C:\\x", "C:\\\\x"}, {"O'Brien -- x", "O'Brien -- x"},
    };
    for (const auto &[typed, pattern] : cases)
        EXPECT_EQ(likePattern(typed), pattern) << qPrintable(typed);

    test::TempDir dir;
    db::Database d;
    d.create(dir.file("like.kvb"));
    d.execute("CREATE TABLE t (s TEXT)");
    for (const char *s : {"Łódź", "50% rabatu", "500 rabatu", "a_b", "axb", "O'Brien"})
        d.execute("INSERT INTO t VALUES (?)", {QString::fromUtf8(s)});
    const auto matches = [&](const QString &typed) {
        const Condition c = likeCondition("s", typed);
        QStringList out;
        for (db::Recordset rs = d.openRecordset("SELECT s FROM t WHERE " + c.sql + " ORDER BY s", c.values); !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    };
    EXPECT_EQ(matches("łó*"), QStringList{"Łódź"});
    EXPECT_EQ(matches("50%*"), QStringList{"50% rabatu"});
    EXPECT_EQ(matches("a_b"), QStringList{"a_b"});
    EXPECT_EQ(matches("a?b"), (QStringList{"a_b", "axb"}));
    EXPECT_EQ(matches("O'B*"), QStringList{"O'Brien"});
}

// A register of entries with equal dates, equal number values and empty deadlines, so that a
// page boundary falls inside ties and Nulls.
class ListPaging : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.create(dir.file("list.kvb"));
        d.execute("CREATE TABLE kvkor (Indrko INTEGER, Numer TEXT COLLATE PL, rok INTEGER, miesiac INTEGER, "
                  "NumerVal INTEGER GENERATED ALWAYS AS (val(Numer)) VIRTUAL, Termin TEXT, Wartosc INTEGER, Indkom INTEGER, "
                  "PRIMARY KEY (Indrko, Numer))");
        d.execute("CREATE TABLE swkom (Indkom INTEGER PRIMARY KEY, Nazwa TEXT)");
        d.execute("INSERT INTO swkom VALUES (1, 'Sekretariat'), (2, 'Kadry')");
        int i = 0;
        for (const char *numer : {"1", "2", "2a", "3", "10", "11", "11b", "12", "20", "21", "3x", "4"}) {
            ++i;
            d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Termin, Wartosc, Indkom) VALUES (1, ?, 2024, ?, ?, ?, ?)",
                      {numer, 1 + i % 3, i % 4 == 0 ? QVariant() : QVariant(QString("2024-0%1-01").arg(1 + i % 2)), i * 10000, 1 + i % 2});
        }
        d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (2, '1', 2024, 1, 5, 1)");
    }

    ListQuery query(const QString &order) const
    {
        ListQuery q;
        q.from = "kvkor";
        q.joins = {"INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom"};
        q.columns = {{"kvkor.Numer", "Numer"},
                     {"kvkor.Termin", "Termin"},
                     {"swkom.Nazwa", "Dział"},
                     {"kvkor.Wartosc", "Wartość", "#,##0.00"}};
        q.columns[0].sum = "count(*)";
        q.columns[3].sum = "sum(kvkor.Wartosc)";
        q.key = {"kvkor.Numer"};
        q.defaultOrder = "kvkor.rok DESC, kvkor.miesiac DESC, kvkor.NumerVal DESC ";
        q.conditions = {{"kvkor.Indrko = ?", {1}}};
        q.order = order;
        return q;
    }

    QStringList wholeList(const ListQuery &q)
    {
        QStringList out;
        for (db::Recordset rs = d.openRecordset(q.selectSql(), q.where().values); !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }

    // Every cell of every row, a row a line.
    QStringList wholeRows(const ListQuery &q)
    {
        QStringList out;
        for (db::Recordset rs = d.openRecordset(q.selectSql(), q.where().values); !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int c = 0; c < int(q.columns.size()); ++c)
                cells << rs.field(c).toString();
            out << cells.join(u'|');
        }
        return out;
    }

    test::TempDir dir;
    db::Database d;
};

TEST_F(ListPaging, AnyRowIsReachedInOrderWhateverThePagesHeld)
{
    // Rows visited forwards, backwards from the end and by jumps, with room for two pages only:
    // each page is sought from a neighbour held, from the top or from the end of the list.
    QList<int> jumps = {11, 0, 6, 3, 9, 10, 1, 7, 4, 2, 8, 5};
    QList<int> forwards, backwards;
    for (int r = 0; r < 12; ++r)
        forwards << r, backwards.prepend(r);
    for (const QString &order : {kDefault, kDefaultAsc, QString("2 DESC"), QString("2 ASC"), QString("3 ASC, 2 DESC"), QString("1"),
                                 QString("4 DESC, 2 ASC")}) {
        const ListQuery q = query(order);
        const QStringList expected = wholeList(q);
        ASSERT_EQ(expected.size(), 12) << qPrintable(order);
        for (const QList<int> &visits : {forwards, backwards, jumps}) {
            ListModel model(d);
            model.setPageSize(3);
            model.setPageLimit(2);
            model.setQuery(q);
            ASSERT_EQ(model.rowCount(), 12);
            QStringList seen(12);
            for (int row : visits)
                seen[row] = model.value(row, 0).toString();
            EXPECT_EQ(seen, expected) << qPrintable(order);
            EXPECT_LE(model.heldRows(), 6);
            // A row of a page dropped comes back the same.
            EXPECT_EQ(model.index(visits.first(), 0).data().toString(), expected.at(visits.first())) << qPrintable(order);
        }
        // The copy of every row walks the query in pages of its own.
        ListModel model(d);
        model.setPageSize(5);
        model.setQuery(q);
        QStringList walked;
        model.walk([&](const QVariantList &row) {
            walked << row.at(0).toString();
            return true;
        });
        EXPECT_EQ(walked, expected) << qPrintable(order);
    }
}

// An order that no index gives is read whole once and kept by the rows' ids; a list of a filter
// is raced for its first page against that read and counted by it. Whichever way a page comes,
// every order lists the rows of its plain ORDER BY, across dropped pages and jumps, before and after
// the order is kept, and after a refresh; after a write, a page read later shows a kept row where
// it stood with its values as they stand, and another list the rows of its order as they stand.
TEST_F(ListPaging, EveryOrderListsItsPlainOrderByKeptOrNot)
{
    const QList<int> visits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 6, 0, 11, 3, 9};
    const auto listed = [&](ListModel &model) {
        QStringList seen;
        for (int row : visits)
            seen << model.value(row, 0).toString();
        return seen;
    };
    const auto expected = [&](const ListQuery &q) {
        const QStringList whole = wholeList(q);
        QStringList out;
        for (int row : visits)
            out << whole.value(row);
        return out;
    };
    for (const QString &order : {QString("2 ASC"), QString("2 DESC"), QString("3 ASC, 2 DESC"), QString("3 DESC"), QString("4 DESC"),
                                 kDefault, QString("1")}) {
        for (const bool filtered : {false, true}) {
            for (const qint64 countLaterFrom : {qint64(1), qint64(100000)}) {
                const QString name = order + (filtered ? " filtered" : "") + (countLaterFrom == 1 ? " long" : " short");
                ListQuery q = query(order);
                q.joinsKeepRows = true;
                if (filtered)
                    q.conditions << Condition{"kvkor.Wartosc <> ?", {50000}};
                ListModel model(d);
                model.setPageSize(3);
                model.setPageLimit(2);
                model.setCountLaterFrom(countLaterFrom);
                model.setQuery(q);
                {
                    // A row looked for at once (the current row a window keeps) is found in the
                    // order kept then and there.
                    ListModel found(d);
                    found.setPageSize(3);
                    found.setCountLaterFrom(countLaterFrom);
                    found.setQuery(q);
                    EXPECT_EQ(found.findRow({"11b"}), wholeList(q).indexOf("11b")) << qPrintable(name);
                }
                const QStringList before = listed(model);
                ASSERT_TRUE(test::waitFor([&] { return !model.countPending() && !model.orderPending(); })) << qPrintable(name);
                EXPECT_EQ(before, expected(q)) << qPrintable(name);
                EXPECT_EQ(model.rowCount(), filtered ? 11 : 12) << qPrintable(name);
                EXPECT_EQ(listed(model), expected(q)) << qPrintable(name);
                EXPECT_EQ(model.findRow({"11b"}), wholeList(q).indexOf("11b")) << qPrintable(name);
                // Kept wherever the order is sorted (the key alone, "1", has its index), and for the
                // long list of a filter.
                EXPECT_EQ(model.keptRows(), order != "1" || (filtered && countLaterFrom == 1) ? model.rowCount() : -1)
                    << qPrintable(name);

                // A write that moves a row: the pages read after it show a kept row where it stood,
                // any other list follows the new order.
                const bool kept = model.keptRows() >= 0;
                d.execute("UPDATE kvkor SET Termin = '2024-05-01', Wartosc = 70000, Indkom = 1 WHERE Numer = '3'");
                model.setPageSize(3);
                EXPECT_EQ(listed(model), kept ? before : expected(q)) << qPrintable(name);
                EXPECT_EQ(model.value(model.findRow({"3"}), 3).toLongLong(), 70000) << qPrintable(name);
                // A row added: the list read again.
                d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Termin, Wartosc, Indkom) VALUES (1, '5', 2024, 2, NULL, 5, 2)");
                model.requery();
                ASSERT_TRUE(test::waitFor([&] { return !model.countPending() && !model.orderPending(); })) << qPrintable(name);
                const QStringList whole = wholeList(q);
                QStringList rows;
                for (int row = 0; row < model.rowCount(); ++row)
                    rows << model.value(row, 0).toString();
                EXPECT_EQ(rows, whole) << qPrintable(name);
                d.execute("DELETE FROM kvkor WHERE Numer = '5'");
                d.execute("UPDATE kvkor SET Termin = NULL, Wartosc = 40000, Indkom = 1 WHERE Numer = '3'");
            }
        }
    }
}

// A list in an order no index gives, kept before its first page, pages while another desk saves
// before each row it reads: no page reads the kept order again (every page after a write read it again, and again for each
// write that came meanwhile, nested, without end under steady saves), each row stays where it
// stood with its values as they stand, a row deleted goes once its page is read, a row added
// comes with the next reading of the list, and a header click keeps the order once.
TEST_F(ListPaging, ASortedListKeepsItsRowsWhileAnotherDeskSaves)
{
    ListQuery q = query("2 ASC");
    q.joinsKeepRows = true;
    const QStringList before = wholeList(q);
    ListModel model(d);
    model.setPageSize(3);
    model.setPageLimit(2);
    model.setQuery(q);
    // Kept before its first page: no statement sorts the whole list for it.
    EXPECT_EQ(model.keptRows(), model.rowCount());
    db::Database other;
    other.open(dir.file("list.kvb"));
    const QStringList saves = {
        "UPDATE kvkor SET Wartosc = 990000, Termin = '2025-01-01' WHERE Indrko = 1 AND Numer = '11'",
        "DELETE FROM kvkor WHERE Indrko = 1 AND Numer = '3x'",
        "INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Termin, Wartosc, Indkom) VALUES (1, '30', 2024, 1, '2023-01-01', 1, 1)",
        "UPDATE kvkor SET Wartosc = 990003 WHERE Indrko = 1 AND Numer = '12'"};
    test::StatementLog log(d);
    qsizetype saved = 0;
    // Before each read of kept rows by their ids (a page's, or a row's).
    log.before("kvkor\\.rowid (= \\d+$|IN \\(SELECT value FROM json_each)", [&] { other.execute(saves.at(saved++)); },
               int(saves.size()));
    const auto keptReads = [&log] { return log.matching("^SELECT kvkor\\.rowid, ", false).size(); };
    QStringList shown;
    qsizetype mostReads = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const qsizetype reads = keptReads();
        shown << model.value(row, 0).toString();
        mostReads = std::max(mostReads, keptReads() - reads);
    }
    EXPECT_LE(mostReads, 1);
    // Where they stood; the row deleted before its page was read shows nothing, then goes.
    ASSERT_EQ(shown.size(), before.size());
    for (int row = 0; row < int(before.size()); ++row)
        EXPECT_TRUE(shown.at(row) == before.at(row) || (before.at(row) == "3x" && shown.at(row).isEmpty())) << row;
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < model.rowCount(); ++row)
            (void)model.value(row, 0);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(saved, saves.size());
    QStringList stays = before;
    stays.removeAll("3x");
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.value(row, 0).toString();
    EXPECT_EQ(rows, stays);
    EXPECT_EQ(model.value(model.findRow({"11"}), 3).toLongLong(), 990000);
    EXPECT_EQ(model.value(model.findRow({"12"}), 3).toLongLong(), 990003);
    EXPECT_EQ(model.findRow({"30"}), -1);

    // A header click (the list read again, its current row to be found): the order kept once, the
    // rows as they stand now.
    const qsizetype reads = keptReads();
    const int found = model.setQueryFinding(q, {"11"});
    EXPECT_EQ(keptReads() - reads, 1);
    const QStringList now = wholeList(q);
    EXPECT_EQ(found, now.indexOf("11"));
    rows.clear();
    for (int row = 0; row < model.rowCount(); ++row)
        rows << model.value(row, 0).toString();
    EXPECT_EQ(rows, now);
}

// A long list of a filter in an order no index gives is kept before its first page too: no
// statement sorts the whole list for the first page (which raced the rows read whole while every
// other user's save waited for it), and the pages list the rows of the plain ORDER BY. So whether
// the kept order's whole read ends within its step or, on a busy machine, runs past it and the
// order is taken from spans of row ids instead: the whole read is held past its step here.
TEST_F(ListPaging, AFilteredListInAnOrderNoIndexGivesIsKeptBeforeItsFirstPage)
{
    ListQuery q = query("2 ASC");
    q.joinsKeepRows = true;
    q.conditions << Condition{"kvkor.Wartosc <> ?", {50000}};
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "the whole read past its step" : "the whole read as it comes");
        ListModel model(d);
        model.setPageSize(3);
        model.setCountLaterFrom(1);
        test::StatementLog log(d);
        if (late)
            log.before("^SELECT kvkor\\.rowid\\b.* \\+kvkor\\.rowid <= ",
                       [] { std::this_thread::sleep_for(std::chrono::milliseconds(3 * kStepMs)); });
        model.setQuery(q);
        EXPECT_EQ(model.keptRows(), model.rowCount());
        EXPECT_EQ(log.sorting(), QStringList());
        if (late) {
            EXPECT_FALSE(log.matching("kvkor\\.rowid > [0-9]+ AND kvkor\\.rowid <= [0-9]+", false).isEmpty())
                << "the order not taken from spans";
        }
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.value(row, 0).toString();
        EXPECT_EQ(rows, wholeList(q));
    }
}

// A sorted list of a long register keeps its order along the index of its own order, in steps,
// and reads a kept page by its rows' ids (not on the register's index, which would walk the whole
// register for every page). A row that another desk re-dates from ahead of that walk to behind it
// between two steps is listed where it now stands, and the search (a walk of the list) finds it:
// the walk during which another desk saved is taken again from spans of row ids.
TEST_F(ListPaging, ARowReDatedBehindTheWalkWhileTheOrderIsKeptIsListed)
{
    d.execute("CREATE INDEX kvkor_lista ON kvkor (Indrko, rok DESC, miesiac DESC, NumerVal DESC, Numer DESC)");
    d.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9000) "
              "INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Termin, Wartosc, Indkom) "
              "SELECT 3, i, 2024, 1 + i % 12, printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28), i, 1 + i % 2 FROM n");
    ListQuery q = query("2 ASC");
    q.joinsKeepRows = true;
    q.conditions = {{"kvkor.Indrko = ?", {3}}};
    db::Params byIds = q.where().values;
    byIds << QString("[1,2]");
    EXPECT_TRUE(test::queryPlan(d, q.rowIdsSql({"kvkor.Numer"}), byIds).value(0).startsWith("SEARCH kvkor USING INTEGER PRIMARY KEY"))
        << qPrintable(test::queryPlan(d, q.rowIdsSql({"kvkor.Numer"}), byIds).join(u'|'));
    // Entry 12 (December, walked first) is left where it is; entry 1 (February, among the last
    // walked) is re-dated to December once the walk has passed it. The walk takes more than a
    // step: it runs on the reading thread's connection.
    std::unique_ptr<test::StatementLog> log;
    ListModel model(d);
    model.setKeptOpened([&log, path = dir.file("list.kvb")](sqlite3 *handle) {
        if (!handle) {
            log.reset();
            return;
        }
        log = std::make_unique<test::StatementLog>(handle);
        log->before("^SELECT kvkor\\.rowid, .*\\) <=? \\(.* ORDER BY ", [path] {
            db::Database other;
            other.open(path);
            other.execute("UPDATE kvkor SET miesiac = 12, rok = 2025 WHERE Indrko = 3 AND Numer = '1'");
        });
    });
    model.setPageSize(50);
    model.setQuery(q);
    ASSERT_TRUE(test::waitFor([&] { return !model.orderPending(); }));
    ASSERT_EQ(d.scalar("SELECT rok FROM kvkor WHERE Indrko = 3 AND Numer = '1'").toInt(), 2025);
    EXPECT_EQ(model.keptRows(), 9000);
    const QStringList expected = test::plainKeys(d, q);
    EXPECT_EQ(model.findRow({"1"}), expected.indexOf("1"));
    QStringList walked;
    model.walk([&walked, &q](const QVariantList &row) {
        walked << row.at(0).toString();
        return true;
    });
    EXPECT_EQ(walked, expected);
}

// A filter typed again with another value keeps the statements of the one before and binds the
// new value: every page, sought from a neighbour, from the top or from the end, lists the new
// value's rows, and so does the count, a short list and an empty one included.
TEST_F(ListPaging, AFilterGivenAnotherValueListsThatValuesRows)
{
    const QList<int> visits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 6, 0, 11, 3, 9};
    for (const QString &order : {kDefault, QString("2 ASC"), QString("3 ASC, 2 DESC"), QString("4 DESC"), QString("1")}) {
        for (const qint64 countLaterFrom : {qint64(1), qint64(100000)}) {
            ListModel model(d);
            model.setPageSize(3);
            model.setPageLimit(2);
            model.setCountLaterFrom(countLaterFrom);
            for (const int least : {0, 60000, 200000, 30000, 0}) {
                const QString name = order + QString(" from %1, counted from %2").arg(least).arg(countLaterFrom);
                ListQuery q = query(order);
                q.joinsKeepRows = true;
                q.conditions << Condition{"kvkor.Wartosc >= ?", {least}};
                model.setQuery(q);
                ASSERT_TRUE(test::waitFor([&] { return !model.countPending() && !model.orderPending(); })) << qPrintable(name);
                const QStringList whole = wholeList(q);
                ASSERT_EQ(model.rowCount(), whole.size()) << qPrintable(name);
                QStringList seen, expected;
                for (int row : visits) {
                    if (row < whole.size()) {
                        seen << model.value(row, 0).toString();
                        expected << whole.at(row);
                    }
                }
                EXPECT_EQ(seen, expected) << qPrintable(name);
            }
        }
    }
}

// A filter on a joined table's name, read from that table first: a list no longer than a page is
// kept at once with its count, a longer one is paged as any other, and an empty one is empty;
// each in every order, and again after a write.
TEST_F(ListPaging, AFilterOnAJoinedTableListsItsRowsWhetherShortOrLong)
{
    d.execute("CREATE INDEX swkom_nazwa ON swkom (Nazwa)");
    d.execute("CREATE INDEX kvkor_kom ON kvkor (Indkom)");
    d.execute("ALTER TABLE swkom ADD COLUMN Adres TEXT");
    d.execute("ALTER TABLE swkom ADD COLUMN Uwagi TEXT");
    d.execute("INSERT INTO swkom VALUES (3, 'Zarząd', NULL, NULL)");
    d.execute("UPDATE kvkor SET Indkom = 3 WHERE Numer IN ('2a', '20')");
    // Another register's entry of the department: found by the department, left out by the list.
    d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (2, '7', 2024, 1, 5, 3)");
    // As in a long register, where a department is found sooner than its entries.
    d.execute("ANALYZE");
    d.execute("DELETE FROM sqlite_stat1");
    d.execute("INSERT INTO sqlite_stat1 VALUES ('kvkor', 'sqlite_autoindex_kvkor_1', '1000000 1000000 1'), "
              "('kvkor', 'kvkor_kom', '1000000 2000'), ('swkom', 'swkom_nazwa', '500 1')");
    d.execute("ANALYZE sqlite_schema");
    for (const QString &order : {kDefault, QString("2 ASC"), QString("3 ASC, 2 DESC"), QString("1")}) {
        for (const char *typed : {"zarz*", "kadr*", "nikt*"}) {
            // The table as a long one (counted in the background), and as a short one.
            for (const qint64 countLaterFrom : {qint64(1), qint64(100000)}) {
                const QString name = order + u' ' + QString::fromUtf8(typed) + QString(" from %1").arg(countLaterFrom);
                ListQuery q = query(order);
                q.joinsOnlyDrop = true;
                q.conditions << likeCondition("swkom.Nazwa", QString::fromUtf8(typed));
                ListModel model(d);
                model.setPageSize(3);
                model.setPageLimit(2);
                model.setCountLaterFrom(countLaterFrom);
                const auto listed = [&] {
                    QStringList rows;
                    for (int row = 0; row < model.rowCount(); ++row) {
                        QStringList cells;
                        for (int c = 0; c < model.columnCount(); ++c)
                            cells << model.value(row, c).toString();
                        rows << cells.join(u'|');
                    }
                    return rows;
                };
                model.setQuery(q);
                if (QByteArray(typed) != "kadr*") {
                    // Short: counted and kept, its first page read, before the first screen.
                    EXPECT_FALSE(model.countPending()) << qPrintable(name);
                    EXPECT_EQ(model.keptRows(), model.rowCount()) << qPrintable(name);
                    EXPECT_EQ(listed(), wholeRows(q)) << qPrintable(name);
                }
                ASSERT_TRUE(test::waitFor([&] { return !model.countPending() && !model.orderPending(); })) << qPrintable(name);
                EXPECT_EQ(listed(), wholeRows(q)) << qPrintable(name);
                d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Termin, Wartosc, Indkom) VALUES (1, '5', 2024, 2, NULL, 5, 3)");
                model.requery();
                ASSERT_TRUE(test::waitFor([&] { return !model.countPending() && !model.orderPending(); })) << qPrintable(name);
                EXPECT_EQ(listed(), wholeRows(q)) << qPrintable(name);
                d.execute("DELETE FROM kvkor WHERE Numer = '5'");
            }
        }
    }
    EXPECT_EQ(wholeList(query("1")).size(), 12);
}

TEST_F(ListPaging, EveryCellIsItsRowsAfterPagesAreDroppedAndReadAgain)
{
    // The memory of dropped pages is used again for the next pages read, by this model and by
    // the next: no cell may keep a value (or a Null) of the rows read there before. Where the
    // first table places the rows, a page far from the pages held is sought from the row before
    // it, found on the first table alone: every cell must still be the page's own.
    for (const bool keepRows : {false, true}) {
        for (const QString &order : {kDefault, kDefaultAsc, QString("2 DESC"), QString("2 ASC")}) {
            ListQuery q = query(order);
            q.joinsKeepRows = keepRows;
            QList<QVariantList> expected;
            for (db::Recordset rs = d.openRecordset(q.selectSql(), q.where().values); !rs.eof(); rs.moveNext())
                expected << QVariantList{rs.field(0).value(), rs.field(1).value(), rs.field(2).value(), rs.field(3).value()};
            ASSERT_EQ(expected.size(), 12);
            for (const int pageSize : {3, 1}) {
                ListModel model(d);
                model.setPageSize(pageSize);
                model.setPageLimit(2);
                model.setQuery(q);
                for (int pass = 0; pass < 2; ++pass) {
                    for (int row : {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 6, 0, 11, 2, 8, 4, 9, 1, 5}) {
                        for (int column = 0; column < 4; ++column) {
                            const QVariant v = model.value(row, column);
                            const QVariant &want = expected.at(row).at(column);
                            EXPECT_EQ(v.isNull(), want.isNull()) << qPrintable(order) << " " << pageSize << " " << row;
                            EXPECT_EQ(v.toString(), want.toString()) << qPrintable(order) << " " << pageSize << " " << row;
                        }
                    }
                    model.requery();
                }
            }
        }
    }
}

TEST_F(ListPaging, EveryKindOfValueComesBackExactlyAndPagesAreSoughtFromIt)
{
    // A page keeps small integers in its cells and wider integers, reals, texts and blobs in its
    // bytes: each must come back as read, of its own type, and a page sought from a held row's
    // value (the column sorted on, or the key) must start right after it.
    d.execute("CREATE TABLE v (id INTEGER PRIMARY KEY, x NOT NULL, y)");
    const qint64 wide = qint64(1) << 60;
    const QVariantList xs = {qint64(0), qint64(-1), qint64(7), wide - 1, -wide, wide, -wide - 1,
                             std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), 0.25, -1e300,
                             1.5e300, QString(""), QString("zażółć"), QString("a"), QByteArray("\0\xff\0", 3),
                             QByteArray("")};
    const QVariantList ys = {QVariant(), QString("x"), QByteArray("b\0b", 3), wide * 3, 2.5};
    for (qsizetype i = 0; i < xs.size(); ++i)
        d.execute("INSERT INTO v (id, x, y) VALUES (?, ?, ?)", {qint64(i + 1), xs.at(i), ys.at(i % ys.size())});
    ListQuery q;
    q.from = "v";
    q.columns = {{"v.x", "x"}, {"v.y", "y"}, {"v.id", "id"}};
    q.columns[0].notNull = true;
    q.key = {"v.id"};
    q.defaultOrder = "v.id";
    const int rows = int(xs.size());
    QList<int> visits;
    for (int r = 0; r < rows; ++r)
        visits << r;
    for (int r = rows - 1; r >= 0; --r)
        visits << r;
    visits << 0 << 9 << 4 << 16 << 2 << 12 << 7;
    for (const QString &order : {QString("1"), QString("1 DESC"), QString("2 DESC"), QString("3")}) {
        q.order = order;
        QList<QVariantList> expected;
        for (db::Recordset rs = d.openRecordset(q.selectSql(), q.where().values); !rs.eof(); rs.moveNext())
            expected << QVariantList{rs.field(0).value(), rs.field(1).value(), rs.field(2).value()};
        ASSERT_EQ(expected.size(), rows) << qPrintable(order);
        for (const int pageSize : {1, 3}) {
            ListModel model(d);
            model.setPageSize(pageSize);
            model.setPageLimit(2);
            model.setQuery(q);
            for (int row : std::as_const(visits)) {
                for (int column = 0; column < 3; ++column) {
                    const QVariant v = model.value(row, column);
                    const QVariant &want = expected.at(row).at(column);
                    EXPECT_EQ(v.metaType(), want.metaType()) << qPrintable(order) << " " << pageSize << " " << row;
                    EXPECT_EQ(v, want) << qPrintable(order) << " " << pageSize << " " << row << " " << column;
                }
            }
        }
    }
}

TEST_F(ListPaging, TheFirstTablePlacesRowsWhenTheJoinsKeepThemAndNothingNamesAJoinedTable)
{
    const struct {
        const char *name;
        QString order;
        bool keepRows;
        bool joinedCondition;
        bool placed;
    } cases[] = {
        {"joins that may drop rows", kDefault, false, false, false},
        {"the default order", kDefault, true, false, true},
        {"a column of the first table", "4 DESC", true, false, true},
        {"a column of a joined table", "3 ASC", true, false, false},
        {"a condition on a joined table", kDefault, true, true, false},
    };
    for (const auto &c : cases) {
        ListQuery q = query(c.order);
        q.joinsKeepRows = c.keepRows;
        if (c.joinedCondition)
            q.conditions << likeCondition("swkom.Nazwa", "Kad*");
        EXPECT_EQ(q.placedByFirstTable(), c.placed) << c.name;
    }
}

// The rows added since a row id was the table's last that sort before a row are counted from
// those rows alone, found by their row ids, even where an index gives the list's order (on it the
// count would walk every row before the row).
TEST_F(ListPaging, TheRowsAddedSinceARowIdAreCountedFromThoseRowsAlone)
{
    d.execute("CREATE INDEX kvkor_order ON kvkor (Indrko, rok DESC, miesiac DESC, NumerVal DESC, Numer DESC)");
    const qint64 last = d.scalar("SELECT max(rowid) FROM kvkor").toLongLong();
    // One before the row, one after it, one of another register.
    d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES "
              "(1, '99', 2025, 1, 5, 1), (1, '0', 2000, 1, 5, 2), (2, '98', 2025, 1, 5, 1)");
    for (const bool keepRows : {false, true}) {
        ListQuery q = query(kDefault);
        q.joinsKeepRows = keepRows;
        ListModel model(d);
        model.setQuery(q);
        db::Params params;
        const QString sql = q.countAddedSql(q.seekCondition(model.orderValues(8), true), last, params);
        EXPECT_EQ(d.scalar(sql, params).toLongLong(), 1) << keepRows;
        EXPECT_TRUE(test::queryPlan(d, sql, params).value(0).startsWith("SEARCH kvkor USING INTEGER PRIMARY KEY"))
            << keepRows << ": " << qPrintable(test::queryPlan(d, sql, params).join(u'|'));
    }
}

TEST_F(ListPaging, NumbersSortByValueWithTheFixedTermsLeftOut)
{
    // The register is held by a condition, so an order on it is no order; the numbers then come
    // by their value, not as text.
    ListQuery q = query("1");
    q.columns.prepend({"kvkor.Indrko", "Rejestr"});
    q.keyOrder = {"kvkor.NumerVal", "kvkor.Numer"};
    q.fixed = {"kvkor.Indrko"};
    q.columns[1].orderBy = q.keyOrder;
    const QStringList byValue = {"1", "2", "2a", "3", "3x", "4", "10", "11", "11b", "12", "20", "21"};
    QStringList descending = byValue;
    std::reverse(descending.begin(), descending.end());
    for (const auto &[order, expected] : {std::pair{QString("1"), byValue}, std::pair{QString("2 ASC"), byValue},
                                          std::pair{QString("2 DESC"), descending}}) {
        q.order = order;
        ListModel model(d);
        model.setPageSize(5);
        model.setQuery(q);
        QStringList paged;
        for (int row = 0; row < model.rowCount(); ++row)
            paged << model.value(row, 1).toString();
        EXPECT_EQ(paged, expected) << qPrintable(order);
    }
}

TEST_F(ListPaging, ReadsOnlyShownColumnsAndAHiddenOneByTheRowsKey)
{
    ListQuery q = query(kDefault);
    q.columns[1].visible = false;
    ListModel model(d);
    model.setPageSize(3);
    model.setQuery(q);
    const int row = model.findRow({"2"});
    ASSERT_GE(row, 0);
    EXPECT_EQ(model.value(row, 1).toString(), "2024-01-01");
    EXPECT_EQ(model.rowByKey({"2"}).value(2).toString(), "Sekretariat");
    EXPECT_TRUE(model.rowByKey({"nie ma"}).isEmpty());
}

TEST_F(ListPaging, ATypedTextLooksOnlyAmongTheRowsHeld)
{
    const ListQuery q = query(kDefault);
    const QStringList all = wholeList(q);
    ListModel model(d);
    model.setPageSize(3);
    model.setQuery(q);
    const auto exactly = Qt::MatchFlags(Qt::MatchExactly | Qt::MatchWrap);
    EXPECT_EQ(model.match(model.index(1, 0), Qt::DisplayRole, all.at(0), 1, exactly).value(0).row(), 0);
    EXPECT_TRUE(model.match(model.index(0, 0), Qt::DisplayRole, all.at(10), 1, exactly).isEmpty());
    EXPECT_EQ(model.heldRows(), 3);
}

TEST_F(ListPaging, FindsARowBeyondThePagesHeldAndFormatsCells)
{
    ListModel model(d);
    model.setPageSize(3);
    model.setPageLimit(2);
    model.setQuery(query(kDefault));
    const int row = model.findRow({"1"});
    ASSERT_GE(row, 3);
    EXPECT_EQ(model.rowKey(row), QVariantList{"1"});
    EXPECT_EQ(model.findRow({"nie ma"}), -1);
    EXPECT_EQ(model.index(row, 3).data().toString(), QStringLiteral("1,00"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Dział"));
    EXPECT_EQ(model.totalCount(), 12);
    // Found again once its page is dropped, by counting the rows before it.
    for (int r : {0, 11, 5})
        (void)model.rowKey(r);
    EXPECT_EQ(model.findRow({"1"}), row);
}

// Register 1 holds 12 of the table's 13 entries. The list of a table of fewer rows than
// countLaterFrom is counted at once; on a longer table the list opens at once with the rows the
// whole table may hold and is counted in the background, however few rows it has itself:
// meanwhile its first rows come from the top and its last from the end, and once counted it ends
// at its own last row. A filter is never counted before the first
// page: on a table shorter than countLaterFrom right after it, on a longer one with the filtered
// rows read whole in the background (no count thread then). A table whose row ids lie far apart
// shows the rows it holds, not its ids' span; a file open exclusively is counted on the window's
// own connection once the first screen is shown.
TEST_F(ListPaging, ALongListOpensWithItsWholeTableAndEndsAtItsExactCount)
{
    const struct {
        const char *name;
        qint64 countLaterFrom;
        Condition extra;
        bool pending;
        int shown;
        int exact;
        bool exclusive = false;  // the file open exclusively: no second connection counts
        bool farRowId = false;   // first another entry of register 2 with a far row id
        bool countThread = true;  // a long list's count goes through the count thread
    } cases[] = {
        {"short", 14, {}, false, 12, 12},
        {"short list, long table", 13, {}, true, 13, 12},
        {"long", 12, {}, true, 13, 12},
        {"long, filtered", 10, {"kvkor.Wartosc > ?", {20000}}, true, 13, 10, false, false, false},
        // The filter's count reads every row it tests: it waits for the first screen, here.
        {"short table, filtered", 14, {"kvkor.Wartosc > ?", {20000}}, true, 13, 10, false, false, false},
        {"long, the file open exclusively", 12, {}, true, 13, 12, true},
        {"long, row ids far apart", 12, {}, true, 14, 12, false, true},
    };
    // The default order of an index, as a register's (an order no index gives is kept first, and
    // counted so).
    d.execute("CREATE INDEX kvkor_lista ON kvkor (Indrko, rok DESC, miesiac DESC, NumerVal DESC, Numer DESC)");
    for (const auto &c : cases) {
        d.close();
        db::OpenOptions options;
        options.exclusive = c.exclusive;
        d.open(dir.file("list.kvb"), options);
        if (c.farRowId)
            d.execute("INSERT INTO kvkor (rowid, Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (90000000, 2, '2', 2024, 1, 5, 1)");
        ListQuery q = query(kDefault);
        q.joinsKeepRows = true;
        q.conditions << c.extra;
        const QStringList expected = wholeList(q);
        ASSERT_EQ(expected.size(), c.exact) << c.name;
        test::CountGates gates;
        ListModel model(d);
        model.setPageSize(3);
        model.setCountLaterFrom(c.countLaterFrom);
        model.setCountGate(gates.gate());
        QList<int> counted;
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { counted << model.rowCount(); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { counted << model.rowCount(); });
        {
            const test::StatementLog log(d);
            model.setQuery(q);
            EXPECT_EQ(log.matching("count\\(.*Wartosc", false), QStringList()) << c.name;
        }
        EXPECT_EQ(model.countPending(), c.pending) << c.name;
        EXPECT_EQ(model.rowCount(), c.shown) << c.name;
        for (int row : {0, 1, 2})
            EXPECT_EQ(model.value(row, 0).toString(), expected.at(row)) << c.name;
        EXPECT_EQ(model.value(c.shown - 1, 0).toString(), expected.last()) << c.name;
        if (c.pending && !c.exclusive && c.countThread) {
            ASSERT_TRUE(gates.entered(1)) << c.name;
            gates.open(0);
        }
        ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); })) << c.name;
        EXPECT_EQ(counted, c.pending ? QList<int>{c.exact} : QList<int>{}) << c.name;
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.value(row, 0).toString();
        EXPECT_EQ(rows, expected) << c.name;
    }
}

// A long list's count in the background, read in spans of its row ids: between two spans another
// connection deletes a row not counted yet, moves one to another register and adds one past the
// last row id, each write going through at once (no wait for the lock), and the count is of the
// rows as they stand, through the join that leaves out a row of no department.
TEST_F(ListPaging, ALongCountHoldsNoSaveAndCountsTheRowsAsTheyStand)
{
    d.execute("CREATE INDEX kvkor_lista ON kvkor (Indrko, rok DESC, miesiac DESC, NumerVal DESC, Numer DESC)");
    d.execute("UPDATE kvkor SET Indkom = 3 WHERE Indrko = 1 AND Numer = '2'");
    const qint64 last = d.scalar("SELECT max(rowid) FROM kvkor WHERE Indrko = 1").toLongLong();
    ListQuery q = query(kDefault);
    q.joinsOnlyDrop = true;
    db::Database other;
    other.open(dir.file("list.kvb"));
    other.setBusyTimeout(0);
    std::atomic<int> betweens{0};
    QString written;
    ListModel model(d);
    model.setPageSize(3);
    model.setCountLaterFrom(12);
    model.setCountSpans(3, [&](qint64) {
        if (betweens++ > 0)
            return;
        try {
            other.execute("DELETE FROM kvkor WHERE rowid = ?", {last});
            other.execute("UPDATE kvkor SET Indrko = 2, Numer = '77' WHERE rowid = ?", {last - 1});
            other.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (1, '55', 2024, 1, 5, 1)");
            written = "written";
        } catch (const std::exception &e) {
            written = QString::fromUtf8(e.what());
        }
    });
    model.setQuery(q);
    ASSERT_TRUE(model.countPending());
    ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); }));
    EXPECT_EQ(written, "written");
    EXPECT_GT(betweens.load(), 4);
    EXPECT_EQ(model.rowCount(), wholeList(q).size());
    EXPECT_EQ(model.rowCount(), 10);
}

// The statements that every connection opened while it is kept runs, those of the reads in the
// background among them, with their values.
class EveryConnectionsLog {
public:
    EveryConnectionsLog()
    {
        const std::lock_guard lock(mutex());
        statements().clear();
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&EveryConnectionsLog::install));
    }
    ~EveryConnectionsLog() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&EveryConnectionsLog::install)); }
    EveryConnectionsLog(const EveryConnectionsLog &) = delete;
    EveryConnectionsLog &operator=(const EveryConnectionsLog &) = delete;

    QStringList matching(const QString &pattern) const
    {
        const std::lock_guard lock(mutex());
        return statements().filter(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &statements()
    {
        static QStringList s;
        return s;
    }
    static int install(sqlite3 *handle, char **, const void *)
    {
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &EveryConnectionsLog::noted, nullptr);
        return SQLITE_OK;
    }
    static int noted(unsigned, void *, void *stmt, void *)
    {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
        const std::lock_guard lock(mutex());
        statements() << QString::fromUtf8(sql);
        sqlite3_free(sql);
        return 0;
    }
};

// A long list's count goes on in steps along the index its whole count reads alone (as a
// register's count reads the register's own index), never through the table's rows; between two
// steps another connection deletes a row not counted yet, adds one and moves one across the step's
// end, each write going through at once, and the list read to its end shows each of its rows
// once, none blank, its count then its rows.
TEST_F(ListPaging, ALongCountGoesAlongItsIndexAndTheListEndsAtItsRows)
{
    // Each moves a row past the first page, which the list holds from before the write.
    const struct {
        const char *name;
        const char *moved;  // a row moved across the step's end: counted twice or not at all
    } cases[] = {
        {"a counted row moved on", "UPDATE kvkor SET Numer = '5' WHERE Indrko = 1 AND Numer = '11b'"},
        {"a row not counted moved back", "UPDATE kvkor SET Numer = '11c' WHERE Indrko = 1 AND Numer = '3x'"},
    };
    d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (1, 'a', 2024, 1, 5, 1), "
              "(1, 'b', 2024, 1, 5, 1)");
    const QString file = dir.file("list.kvb");
    d.close();
    QFile::copy(file, dir.file("first.kvb"));
    for (const auto &c : cases) {
        QFile::remove(file);
        QFile::copy(dir.file("first.kvb"), file);
        d.open(file);
        ListQuery q = query("1");
        q.joinsKeepRows = true;
        db::Database other;
        other.open(file);
        other.setBusyTimeout(0);
        std::atomic<int> betweens{0};
        QString written;
        const EveryConnectionsLog log;
        {
            ListModel model(d);
            model.setPageSize(3);
            model.setCountLaterFrom(12);
            model.setCountSpans(3, [&](qint64) {
                if (++betweens != 2)
                    return;
                try {
                    other.execute("DELETE FROM kvkor WHERE Indrko = 1 AND Numer = 'b'");
                    other.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (1, '7', 2024, 1, 5, 1)");
                    other.execute(c.moved);
                    written = "written";
                } catch (const std::exception &e) {
                    written = QString::fromUtf8(e.what());
                }
            });
            model.setQuery(q);
            ASSERT_TRUE(model.countPending()) << c.name;
            ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); })) << c.name;
            EXPECT_EQ(written, "written") << c.name;
            EXPECT_GT(betweens.load(), 4) << c.name;
            // The list read to its end; a count found stale there is read again.
            const QStringList whole = wholeList(q);
            QStringList rows;
            for (int round = 0; round < 3 && rows != whole; ++round) {
                rows.clear();
                for (int row = 0; row < model.rowCount(); ++row)
                    rows << model.value(row, 0).toString();
                QCoreApplication::processEvents();
                ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); })) << c.name;
            }
            EXPECT_EQ(rows.join(u',').toStdString(), whole.join(u',').toStdString()) << c.name;
            EXPECT_EQ(model.rowCount(), whole.size()) << c.name;
        }
        // Every step sought on an index that holds all it reads, and none passed the table's rows.
        const QStringList counts = log.matching("count\\(|OFFSET");
        ASSERT_FALSE(counts.isEmpty()) << c.name;
        for (const QString &sql : counts) {
            EXPECT_FALSE(sql.contains("NOT INDEXED")) << c.name << ": " << qPrintable(sql);
            for (const QString &line : test::queryPlan(d, sql, {})) {
                EXPECT_FALSE(line.contains("TEMP B-TREE")) << c.name << ": " << qPrintable(sql);
                if (line.contains("kvkor")) {
                    EXPECT_TRUE(line.contains("COVERING INDEX")) << c.name << ": " << qPrintable(sql) << ": " << qPrintable(line);
                }
            }
        }
        other.close();
        d.close();
    }
}

// A long list read again after a write (a picker asked again once a document was saved) shows
// its row at once, reading only the pages around it: where it stood, moved down by the rows added
// since that sort before it. The rows before it are counted in the background with the list, and a
// row that another change moved (a row before it deleted, or changed to sort before it) goes to
// its place then, the views' current row with it, its page read there: asked again after another
// new row, the list still reads only around the row.
TEST_F(ListPaging, AListReadAgainAfterAWriteShowsItsRowAtOnceAndSettlesItInTheBackground)
{
    const struct {
        const char *name;
        const char *write;
        int named;   // the row of the list the write names (bound to its "?"), -1 none
        bool added;  // a new row: the row is at its place at once
    } cases[] = {
        {"a row added before it",
         "INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (1, '99', 2025, 1, 5, 1)", -1, true},
        {"a row added after it",
         "INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (1, '0', 2000, 1, 5, 1)", -1, true},
        {"a row after it changed to sort before it", "UPDATE kvkor SET rok = 2025 WHERE Indrko = 1 AND Numer = ?", 10,
         false},
        {"a row before it deleted", "DELETE FROM kvkor WHERE Indrko = 1 AND Numer = ?", 2, false},
    };
    // The list's order is given by an index: its count is the list's (no kept order counts it).
    d.execute("CREATE INDEX kvkor_order ON kvkor (Indrko, rok DESC, miesiac DESC, NumerVal DESC, Numer DESC)");
    d.execute("CREATE TABLE kvkor_first AS SELECT rowid AS id, * FROM kvkor");
    for (const auto &c : cases) {
        d.execute("DELETE FROM kvkor");
        d.execute("INSERT INTO kvkor (rowid, Indrko, Numer, rok, miesiac, Termin, Wartosc, Indkom) "
                  "SELECT id, Indrko, Numer, rok, miesiac, Termin, Wartosc, Indkom FROM kvkor_first");
        ListQuery q = query(kDefault);
        q.joinsKeepRows = true;
        const QStringList first = wholeList(q);
        const QString key = first.at(8);
        test::CountGates gates;
        ListModel model(d);
        model.setPageSize(3);
        model.setCountLaterFrom(12);
        model.setCountGate(gates.gate());
        model.setQuery(q);
        ASSERT_TRUE(gates.entered(1)) << c.name;
        gates.open(0);
        ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); })) << c.name;
        ASSERT_EQ(model.findRow({key}), 8) << c.name;
        ASSERT_EQ(model.value(8, 0).toString(), key) << c.name;  // shown

        d.execute(c.write, c.named >= 0 ? db::Params{first.at(c.named)} : db::Params{});
        const int place = int(wholeList(q).indexOf(key));
        QPersistentModelIndex current;
        {
            const test::StatementLog log(d);
            current = model.index(model.setQueryFinding(q, {key}), 0);
            EXPECT_EQ(log.walks("kvkor").join(u'\n').toStdString(), "") << c.name;
        }
        ASSERT_TRUE(model.countPending()) << c.name;
        EXPECT_EQ(current.row(), c.added ? place : 8) << c.name;
        EXPECT_EQ(model.value(current.row(), 0).toString(), key) << c.name;

        ASSERT_TRUE(gates.entered(2)) << c.name;
        {
            const test::StatementLog log(d);
            gates.open(1);
            ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); })) << c.name;
            EXPECT_EQ(log.walks("kvkor").join(u'\n').toStdString(), "") << c.name;
        }
        EXPECT_EQ(current.row(), place) << c.name;

        // Asked again after another new row, hidden meanwhile (nothing painted), as a window asks:
        // the current row's key, then the list.
        d.execute("INSERT INTO kvkor (Indrko, Numer, rok, miesiac, Wartosc, Indkom) VALUES (1, '98', 2026, 1, 5, 1)");
        {
            const test::StatementLog log(d);
            const QVariantList currentKey = model.rowKey(current.row());
            ASSERT_EQ(currentKey, QVariantList{key}) << c.name;
            current = model.index(model.setQueryFinding(q, currentKey), 0);
            EXPECT_EQ(log.walks("kvkor").join(u'\n').toStdString(), "") << c.name;
        }
        EXPECT_EQ(current.row(), place + 1) << c.name;
        ASSERT_TRUE(gates.entered(3)) << c.name;
        gates.open(2);
        ASSERT_TRUE(test::waitFor([&] { return !model.countPending(); })) << c.name;
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.value(row, 0).toString();
        EXPECT_EQ(rows, wholeList(q)) << c.name;
        EXPECT_EQ(rows.value(current.row()), key) << c.name;
    }
}

TEST_F(ListPaging, PagesAreReadAfterTheDatabaseIsOpenedAgain)
{
    // The model keeps its statements prepared between pages; a connection closed under it must
    // neither be read through nor kept.
    const ListQuery q = query(kDefault);
    const QStringList expected = wholeList(q);
    ListModel model(d);
    model.setPageSize(3);
    model.setPageLimit(2);
    model.setQuery(q);
    EXPECT_EQ(model.value(4, 0).toString(), expected.at(4));
    d.close();
    EXPECT_FALSE(model.value(11, 0).isValid());
    d.open(dir.file("list.kvb"));
    for (int row : {7, 11, 0, 9})
        EXPECT_EQ(model.value(row, 0).toString(), expected.at(row)) << row;
}

TEST_F(ListPaging, SumsCoverExactlyTheListedRows)
{
    ListQuery q = query("1");
    q.conditions << likeCondition("swkom.Nazwa", "Kad*");
    db::Params params;
    db::Recordset rs = d.openRecordset(q.sumSql(params), params);
    EXPECT_EQ(rs.field(0).toLongLong(), 6);
    EXPECT_TRUE(rs.field(1).isNull());
    EXPECT_EQ(rs.field(3).toLongLong(), (1 + 3 + 5 + 7 + 9 + 11) * 10000);
    // A filter value with the words of a query in capitals changes nothing but the rows.
    q.conditions.last() = likeCondition("swkom.Nazwa", "x WHERE 1=1 ORDER BY");
    params.clear();
    db::Recordset none = d.openRecordset(q.sumSql(params), params);
    EXPECT_EQ(none.field(0).toLongLong(), 0);
    EXPECT_TRUE(none.field(3).isNull());
}

// Where the joins never add rows, a count and the sums row leave out a left join that no filter or
// sum names: it finds one row for each row and cannot change them, but read through it, a count
// reads every row of the first table (a long read holding other users' saves). A join a filter
// names, and an inner join that leaves rows out, stay; the rows counted are the rows listed,
// with or without the statistics gathered.
TEST_F(ListPaging, CountsAndSumsLeaveOutTheLeftJoinsThatCannotChangeThem)
{
    d.execute("CREATE TABLE swrpp (Indrpp INTEGER PRIMARY KEY, Nazwa TEXT)");
    d.execute("INSERT INTO swrpp VALUES (1, 'Poczta'), (2, 'Kurier')");
    d.execute("ALTER TABLE kvkor ADD COLUMN Indrpp INTEGER");
    // One way of sending missing, one entry of a department missing (left out of the list).
    d.execute("UPDATE kvkor SET Indrpp = 1 + rowid % 3");
    d.execute("UPDATE kvkor SET Indkom = 9 WHERE Numer = '4'");
    d.execute("CREATE INDEX kvkor_kom ON kvkor (Indkom)");
    const struct {
        const char *name;
        QList<Condition> filters;
        bool sendingJoined;
    } cases[] = {
        {"no filter", {}, false},
        {"a filter on the entries", {{"kvkor.Wartosc > ?", {40000}}}, false},
        {"a filter on the department", {likeCondition("swkom.Nazwa", "Kad*")}, false},
        {"a filter on the way of sending", {likeCondition("swrpp.Nazwa", "Kur*")}, true},
    };
    for (const bool analyzed : {false, true}) {
        if (analyzed)
            d.execute("ANALYZE");
        for (const auto &c : cases) {
            const std::string name = std::string(c.name) + (analyzed ? ", analyzed" : "");
            ListQuery q = query("1");
            q.joins << "LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp";
            q.columns.append(ListColumn("swrpp.Nazwa", "Sposób"));
            q.joinsOnlyDrop = true;
            q.conditions += c.filters;
            const qint64 listed = wholeList(q).size();
            db::Params params;
            const QString count = q.countSql(params);
            EXPECT_EQ(count.contains("swrpp"), c.sendingJoined) << name << ": " << count.toStdString();
            EXPECT_TRUE(count.contains("INNER JOIN swkom")) << name;
            EXPECT_EQ(d.scalar(count, params).toLongLong(), listed) << name;
            params.clear();
            const QString sums = q.sumSql(params);
            EXPECT_EQ(sums.contains("swrpp"), c.sendingJoined) << name << ": " << sums.toStdString();
            EXPECT_EQ(d.scalar(sums, params).toLongLong(), listed) << name;

            ListModel model(d);
            model.setCountLaterFrom(1);
            model.setQuery(q);
            ASSERT_TRUE(test::waitFor([&] { return !model.countPending() && !model.orderPending(); })) << name;
            EXPECT_EQ(model.totalCount(), listed) << name;
        }
    }
}

// The cell texts of the scheduler's formats: a weekday, a time of day, hours, a Yes/No.
TEST(FormatValueTest, SchedulerFormats)
{
    const struct {
        QVariant value;
        const char *format;
        const char *shown;
    } cases[] = {
        {QStringLiteral("2026-12-13"), "dddd", "niedziela"},
        {QStringLiteral("2026-12-14"), "dddd", "poniedziałek"},
        {QStringLiteral("08:30:00"), "h:mm", "8:30"},
        {QStringLiteral("16:05:00"), "h:mm", "16:05"},
        {1.3, "0.00", "1,30"},
        {-1, "Yes/No", "Tak"},
        {0, "Yes/No", "Nie"},
        {QVariant(), "h:mm", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.format)).toStdString(), c.shown) << c.format;
}

}  // namespace
}  // namespace kv::grid
