#include "lists/saved_filter.h"
#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "registers/purchase/document.h"
#include "registers/purchase/settlement.h"
#include "registers/purchase/document_list.h"
#include "registers/purchase/register_rules.h"

#include "purchase_fixture.h"
#include "support/count_gates.h"
#include "support/list_columns.h"
#include "support/list_orders.h"
#include "support/query_plan.h"
#include "support/statement_log.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace kv::registers::test {
namespace {

Money pln(qint64 cents) { return Money::fromCents(cents); }

TEST(ZakRegisterRules, KindsCaptionsAllowedKindsCurrencyAndOverdueDays)
{
    ASSERT_TRUE(zakRegisterKind(QStringLiteral("V")));
    EXPECT_EQ(str(zakRegisterKind(QStringLiteral("V"))->newCaption), "Dokument zakupu VAT [Nowy]");
    EXPECT_EQ(str(zakRegisterKind(QStringLiteral("R"))->nazwa), "Rejestr rachunków");
    EXPECT_EQ(str(zakRegisterKind(QStringLiteral("O"))->newCaption), "Dokument zakupu [Nowy]");
    EXPECT_FALSE(zakRegisterKind(QStringLiteral("X")));

    EXPECT_TRUE(zakKindAllowed(QStringLiteral("FV;RK;"), QStringLiteral("RK")));
    EXPECT_TRUE(zakKindAllowed(QStringLiteral("FV;RK;"), QStringLiteral("FV")));
    EXPECT_FALSE(zakKindAllowed(QStringLiteral("FVK;"), QStringLiteral("FV")));  // a whole entry only
    EXPECT_FALSE(zakKindAllowed(QString(), QStringLiteral("FV")));

    EXPECT_EQ(str(zakCurrency(QVariant())), "PLN");
    EXPECT_EQ(str(zakCurrency(QStringLiteral("EUR"))), "EUR");

    const QDate today(2024, 3, 20);
    EXPECT_EQ(zakRemaining(pln(123000), std::nullopt), pln(123000));
    EXPECT_EQ(zakDaysOverdue(pln(123000), pln(23000), QDate(2024, 3, 15), today), 5);
    EXPECT_EQ(zakDaysOverdue(pln(123000), pln(0), QDate(2024, 3, 25), today), -5);
    EXPECT_FALSE(zakDaysOverdue(pln(123000), pln(123000), QDate(2024, 3, 15), today));  // paid in full
    EXPECT_FALSE(zakDaysOverdue(pln(123000), pln(0), QDate(), today));
}

TEST(ZakListRules, TheRegisterDecidesColumnsRatesAndTheWarning)
{
    const ZakListLayout start;
    ZakListRegister v{1, QStringLiteral("V"), true, true, true, false};
    ZakListLayout l = zakListLayout(v, false, start);
    EXPECT_TRUE(l.ratesShown);
    EXPECT_TRUE(l.sumsOff);
    EXPECT_TRUE(l.valueColumns);
    EXPECT_TRUE(l.terms);
    EXPECT_TRUE(l.marker1);
    EXPECT_FALSE(l.marker2);

    // The same register read again (its parameters saved) keeps the sums row; rates newly kept
    // push it aside.
    EXPECT_FALSE(zakListLayout(v, false, l).sumsOff);
    ZakListRegister noRates = v;
    noRates.StawkiVAT = false;
    EXPECT_TRUE(zakListLayout(v, false, zakListLayout(noRates, false, l)).sumsOff);

    ZakListRegister r{2, QStringLiteral("R"), false, false, false, false};
    l = zakListLayout(r, true, l);
    EXPECT_FALSE(l.ratesShown);
    EXPECT_FALSE(l.valueColumns);
    EXPECT_FALSE(l.terms);
    EXPECT_TRUE(l.book);
    EXPECT_FALSE(l.wrongKind);

    // An unknown kind keeps the rates grid and value columns as they were and warns.
    ZakListRegister x{4, QStringLiteral("X"), true, false, false, false};
    const ZakListLayout kept = zakListLayout(x, false, l);
    EXPECT_TRUE(kept.wrongKind);
    EXPECT_FALSE(kept.valueColumns);
    EXPECT_FALSE(zakListLayout(ZakListRegister{}, false, l).wrongKind);  // no register: no warning

    const grid::ListQuery q = zakListQuery(r, 3, 2024, zakListLayout(r, false, start), QDate(2024, 3, 20));
    ASSERT_EQ(q.columns.size(), ZakColumnCount);
    EXPECT_FALSE(q.columns.at(ZakDatasprz).visible);
    EXPECT_FALSE(q.columns.at(ZakWartNetto).visible);
    EXPECT_FALSE(q.columns.at(ZakWartVAT).visible);
    EXPECT_TRUE(q.columns.at(ZakWartBrutto).visible);
    for (int c = ZakZaplacono; c <= ZakDatazaplaty; ++c)
        EXPECT_FALSE(q.columns.at(c).visible) << c;
    EXPECT_TRUE(q.columns.at(ZakUwagi).visible);
}

struct FilterCase {
    const char *name;
    ZakFilterBar bar;
    const char *description;
    QStringList numbers;  // listed, in the list's order
};

class ZakListQueryTest : public ZakFixture {
protected:
    ZakListQueryTest()
    {
        addDocument(1, QStringLiteral("1"), {{"Numdok", "12/A"}, {"Dotyczy", "Papier"}, {"Indfpl", 1}, {"Indkom", 1},
                                             {"Uwagi", "100 zł"}});
        addDocument(1, QStringLiteral("2"), {{"Indkon", 2}, {"Nazkon", "O'Brien i S-ka"}, {"Wymwyj", -1}, {"Dotyczy", "(?) zwykły"},
                                             {"Uwagi", "ORDER 5"}});
        addDocument(1, QStringLiteral("3"), {{"Indkon", 3}, {"Nazkon", "10% Rabat"}, {"Inddok", "FK"}, {"Uwagi", "10% rabatu"},
                                             {"Zalacznik", 2}, {"Dotyczy", "--Toner"}});
        addDocument(1, QStringLiteral("4"), {{"Data", "2024-04-02"}, {"Miesiac", 4}, {"Numdok", "12/B"}});
        addDocument(2, QStringLiteral("1"));
        addDocument(1, QStringLiteral("5"), {{"Indkon", 99}});  // its seller is gone: not listed
    }

    QStringList listed(const ZakFilterBar &bar, int month, int year, QString *description = nullptr)
    {
        ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
        grid::ListQuery q = zakListQuery(reg, month, year, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
        q.order = zakDefaultOrder();
        QString text;
        for (const ZakFilterPart &p : zakFilterParts(bar, month, year)) {
            text += p.label + QStringLiteral(" = ") + p.value + QStringLiteral("; ");
            if (!p.condition.isEmpty())
                q.conditions << p.condition;
        }
        if (description)
            *description = text;
        grid::ListModel model(d);
        model.setQuery(q);
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.value(r, ZakNumer).toString();
        return out;
    }
};

// Counting a long register through the seller join took seconds before the first screen showed.
// It shows at once with the documents of the whole table (both registers), then with those of its
// register once they are counted, and without the documents lacking a seller once the joins are.
TEST_F(ZakListQueryTest, ALongListShowsAtOnceAndDropsTheDocumentsWithoutASellerOnceCounted)
{
    ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    // A first page that is not full is the whole list: counted at once.
    const struct {
        bool bySeller;
        int pageSize;
        bool pending;
        int shown;           // rows shown before the first count came
        QList<int> counted;  // the rows shown after each count
        QStringList numbers;
    } cases[] = {{false, 2, true, 6, {5, 4}, {"4", "3", "2", "1"}},
                 {false, 100, false, 4, {}, {"4", "3", "2", "1"}},
                 {true, 100, false, 2, {}, {"4", "1"}}};
    for (const auto &c : cases) {
        grid::ListQuery q = zakListQuery(reg, 0, 0, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
        q.order = zakDefaultOrder();
        if (c.bySeller)  // a condition on a joined table
            q.conditions << grid::Condition{QStringLiteral("swkon.Indkon = ?"), {1}};
        grid::ListModel model(d);
        model.setPageSize(c.pageSize);
        model.setCountLaterFrom(1);
        QList<int> counted;
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { counted << model.rowCount(); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { counted << model.rowCount(); });
        model.setQuery(q);
        EXPECT_EQ(model.countPending(), c.pending) << c.bySeller;
        EXPECT_EQ(model.rowCount(), c.shown) << c.bySeller;
        EXPECT_EQ(model.value(0, ZakNumer).toString(), c.numbers.first());
        EXPECT_TRUE(kv::test::waitFor([&] { return !model.countPending(); }));
        EXPECT_EQ(counted, c.counted) << c.bySeller;
        QStringList numbers;
        for (int r = 0; r < model.rowCount(); ++r)
            numbers << model.value(r, ZakNumer).toString();
        EXPECT_EQ(numbers, c.numbers) << c.bySeller;
    }
    // A short list is counted exactly at once.
    grid::ListModel model(d);
    model.setQuery(zakListQuery(reg, 0, 0, zakListLayout(reg, false, {}), QDate(2024, 3, 20)));
    EXPECT_FALSE(model.countPending());
    EXPECT_EQ(model.rowCount(), 4);
}

// The exact count runs in a thread of its own: the list is read meanwhile, and a count of an
// earlier query (here another filter) never reaches the list, even when it ends last.
TEST_F(ZakListQueryTest, AnEarlierQuerysCountArrivingLateIsNeverApplied)
{
    ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    grid::ListQuery all = zakListQuery(reg, 0, 0, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
    all.order = zakDefaultOrder();
    grid::ListQuery notFour = all;
    notFour.conditions << grid::Condition{QStringLiteral("zadok.Numer <> ?"), {QStringLiteral("4")}};

    kv::test::CountGates gates;
    grid::ListModel model(d);
    model.setPageSize(2);  // a first page that is not full would count the list at once
    model.setCountLaterFrom(1);
    model.setCountGate(gates.gate());
    model.setQuery(all);
    ASSERT_TRUE(gates.entered(1));
    EXPECT_TRUE(model.countPending());
    EXPECT_EQ(model.rowCount(), 6);  // the documents of both registers
    // Read while it counts: a page at the end (Ctrl+End) is read from the end at once.
    EXPECT_EQ(model.value(0, ZakNumer).toString(), QStringLiteral("4"));
    EXPECT_EQ(model.value(4, ZakNumer).toString(), QStringLiteral("2"));
    EXPECT_EQ(model.value(5, ZakNumer).toString(), QStringLiteral("1"));

    int changes = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&changes] { ++changes; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&changes] { ++changes; });
    model.setQuery(notFour);
    ASSERT_TRUE(gates.entered(2));
    EXPECT_EQ(model.rowCount(), 6);
    gates.open(1);
    ASSERT_TRUE(kv::test::waitFor([&] { return !model.countPending(); }));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(changes, 2);  // the register's documents, then those with a seller

    gates.open(0);  // the first filter's counts, 5 and 4, would add rows
    ASSERT_TRUE(kv::test::waitFor([&] { return !model.countRunning(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(changes, 2);
    QStringList numbers;
    for (int r = 0; r < model.rowCount(); ++r)
        numbers << model.value(r, ZakNumer).toString();
    EXPECT_EQ(numbers, (QStringList{"3", "2", "1"}));
}

// A list closed while it is counted: its count thread is stopped and nothing reaches the list.
TEST_F(ZakListQueryTest, AListClosedWhileItIsCountedStopsItsCount)
{
    ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    grid::ListQuery q = zakListQuery(reg, 0, 0, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
    std::atomic<bool> entered = false;
    std::atomic<bool> stopped = false;
    {
        grid::ListModel model(d);
        model.setPageSize(2);
        model.setCountLaterFrom(1);
        model.setCountGate([&](const std::atomic<bool> &cancelled) {
            entered = true;
            QElapsedTimer waited;
            waited.start();
            while (!cancelled && waited.elapsed() < 30000)
                std::this_thread::yield();
            stopped = cancelled.load();
        });
        model.setQuery(q);
        // The count starts from the events, once the list's first screen is painted.
        QElapsedTimer waited;
        waited.start();
        while (!entered && waited.elapsed() < 30000)
            QCoreApplication::processEvents();
        ASSERT_TRUE(entered);
    }
    EXPECT_TRUE(stopped);
    QCoreApplication::processEvents();
}

TEST_F(ZakListQueryTest, FilterBarCasesBindWhatIsTypedAndDescribeIt)
{
    const auto bar = [](auto &&fill) {
        ZakFilterBar b;
        fill(b);
        return b;
    };
    const FilterCase cases[] = {
        {"nothing", {}, "Okres obliczeniowy = 3.2024; ", {"3", "2", "1"}},
        {"tax number", bar([](ZakFilterBar &b) { b.nazwa = QStringLiteral("521"); }), "NIP = 521; Okres obliczeniowy = 3.2024; ", {"1"}},
        {"name with a quote", bar([](ZakFilterBar &b) { b.nazwa = QStringLiteral("O'Brien"); }),
         "Nazwa kontrahenta = O'Brien; Okres obliczeniowy = 3.2024; ", {"2"}},
        {"a percent typed", bar([](ZakFilterBar &b) { b.uwagi = QStringLiteral("10%"); }),
         "Uwagi = 10%; Okres obliczeniowy = 3.2024; ", {"3"}},
        {"needs explanation", bar([](ZakFilterBar &b) { b.subject = QStringLiteral("?"); }),
         "Wymaga wyjaśnień = Tak; Okres obliczeniowy = 3.2024; ", {"2"}},
        {"needs explanation bracketed", bar([](ZakFilterBar &b) { b.subject = QStringLiteral("(?)"); }),
         "Wymaga wyjaśnień = Tak; Okres obliczeniowy = 3.2024; ", {"2"}},
        {"a longer (?) is a subject prefix", bar([](ZakFilterBar &b) { b.subject = QStringLiteral("(?) z"); }),
         "Dotyczy = (?) z; Okres obliczeniowy = 3.2024; ", {"2"}},
        {"dashes", bar([](ZakFilterBar &b) { b.subject = QStringLiteral("--"); }), "Dotyczy = --; Okres obliczeniowy = 3.2024; ", {"3"}},
        {"an SQL word", bar([](ZakFilterBar &b) { b.uwagi = QStringLiteral("ORDER 5"); }),
         "Uwagi = ORDER 5; Okres obliczeniowy = 3.2024; ", {"2"}},
        {"number with a wildcard", bar([](ZakFilterBar &b) { b.numdok = QStringLiteral("1*A"); }),
         "Numer dokumentu = 1*A; Okres obliczeniowy = 3.2024; ", {"1"}},
        {"kind, form and department", bar([](ZakFilterBar &b) {
             b.inddok = QStringLiteral("FV");
             b.inddokText = QStringLiteral("FV");
             b.indfpl = 1;
             b.indfplText = QStringLiteral("Przelew");
             b.indkom = 1;
             b.departmentText = QStringLiteral("Księgowość");
         }),
         "Dokument = FV; Forma płatności = Przelew; Przekazano do = Księgowość; Okres obliczeniowy = 3.2024; ", {"1"}},
        {"a combo on ... adds nothing", bar([](ZakFilterBar &b) { b.inddok = QString(); }), "Okres obliczeniowy = 3.2024; ",
         {"3", "2", "1"}},
    };
    for (const FilterCase &c : cases) {
        QString description;
        EXPECT_EQ(listed(c.bar, 3, 2024, &description), c.numbers) << c.name;
        EXPECT_EQ(str(description), c.description) << c.name;
    }
    // Without a month every month of the register is listed, newest first.
    EXPECT_EQ(listed({}, 0, 0), (QStringList{"4", "3", "2", "1"}));
}

// A new window's order "1" lists the numbers by their value; every order the window offers is
// read from an index, with every month and with one month chosen.
TEST_F(ZakListQueryTest, NumbersComeByValueAndEveryOfferedOrderSeeksOnAnIndex)
{
    addDocument(1, QStringLiteral("10"));
    addDocument(1, QStringLiteral("100"));
    ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    QString ascending = zakDefaultOrder();
    ascending.replace(QStringLiteral("DESC"), QStringLiteral("ASC"));
    for (const QString &order : {QStringLiteral("1"), QStringLiteral("2 ASC"), QStringLiteral("2 DESC"), zakDefaultOrder(), ascending,
                                 QStringLiteral("3 ASC"), QStringLiteral("3 DESC")}) {
        for (const bool oneMonth : {false, true}) {
            grid::ListQuery q = zakListQuery(reg, oneMonth ? 3 : 0, oneMonth ? 2024 : 0, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
            q.order = order;
            EXPECT_TRUE(kv::test::notNullMarksAgainstTheTable(q, schema::catalog()).isEmpty())
                << kv::test::notNullMarksAgainstTheTable(q, schema::catalog()).join(u", ").toStdString();
            grid::ListModel model(d);
            model.setQuery(q);
            if (order == u"1") {
                QStringList numbers;
                for (int r = 0; r < model.rowCount(); ++r)
                    numbers << model.value(r, ZakNumer).toString();
                EXPECT_EQ(numbers, oneMonth ? QStringList({"1", "2", "3", "10", "100"}) : QStringList({"1", "2", "3", "4", "10", "100"}));
            }
            db::Params params;
            const QString sql = q.pageSql(true, model.orderValues(0), 50, params);
            const QStringList plan = kv::test::queryPlan(d, sql, params);
            EXPECT_TRUE(kv::test::seeksOnAnIndex(plan, QStringLiteral("zadok"))) << order.toStdString() << oneMonth << "\n"
                                                                                << plan.join(u'\n').toStdString();
        }
    }
}

// Every order the purchase list offers, kept or sought on an index, lists the rows of its plain
// ORDER BY: over the sellers, payment forms and departments joined, with a filter on the seller
// and after a write.
TEST_F(ZakListQueryTest, EveryOfferedOrderListsTheRowsOfItsPlainOrderBy)
{
    for (int i = 0; i < 9; ++i)
        addDocument(1, QStringLiteral("%1").arg(10 + i),
                    {{"Indkon", 1 + i % 3}, {"Nazkon", i % 4 ? QVariant(QStringLiteral("Żuraw %1").arg(i % 2)) : QVariant()},
                     {"Data", QStringLiteral("2024-0%1-1%2").arg(1 + i % 3).arg(i % 2)}, {"Miesiac", 1 + i % 3},
                     {"Indfpl", i % 3 ? QVariant(1 + i % 2) : QVariant()}, {"Indkom", i % 2 ? QVariant(2) : QVariant()},
                     {"Zaplacono", 100000 * (i % 4)}, {"TerPlat", i % 2 ? QVariant("2024-03-01") : QVariant()},
                     {"WartBrutto", 12300000 + 1000000 * (i % 3)}});
    ZakListRegister reg{1, QStringLiteral("V"), true, true, true, true};
    const grid::ListQuery q = zakListQuery(reg, 0, 0, zakListLayout(reg, true, {}), QDate(2024, 3, 20));
    kv::test::expectEveryOrderAsPlainOrderBy(d, q, {QStringLiteral("swkon.Indkon <> ?"), {3}}, [&] {
        d.execute(QStringLiteral("UPDATE zadok SET Nazkon = 'Aaa', Data = '2024-01-01', Indkon = 2 WHERE Indrza = 1 AND Numer = '12'"));
        addDocument(1, QStringLiteral("50"), {{"Nazkon", "Zz"}, {"Data", "2024-02-02"}, {"Miesiac", 2}});
    });
}

// A list paged while another desk deletes documents, or moves them into another register or under
// another number, showed blank rows and then its last documents a second time: every order shows
// each document once.
TEST_F(ZakListQueryTest, EveryOfferedOrderShowsEachDocumentOnceWhileAnotherDeskDeletesAndMoves)
{
    for (int i = 0; i < 12; ++i)
        addDocument(1, QString::number(10 + i),
                    {{"Indkon", 1 + i % 3}, {"Nazkon", QStringLiteral("Firma %1").arg(i % 5)},
                     {"Data", QStringLiteral("2024-03-1%1").arg(i % 4)}, {"WartBrutto", 12300000 + 1000000 * (i % 3)}});
    ZakListRegister reg{1, QStringLiteral("V"), true, true, true, true};
    const grid::ListQuery q = zakListQuery(reg, 0, 0, zakListLayout(reg, true, {}), QDate(2024, 3, 20));
    kv::test::expectEachRowOnceWhileAnotherDeskWrites(d, q, [](db::Database &other) {
        other.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer IN ('13', '14', '20')"));
        other.execute(QStringLiteral("UPDATE zadok SET Indrza = 2 WHERE Indrza = 1 AND Numer = '17'"));
        other.execute(QStringLiteral("UPDATE zadok SET Numer = '60', Data = '2024-03-31' WHERE Indrza = 1 AND Numer = '11'"));
    });
}

// Once counted to leave none of the register's documents out, the sellers' join no longer decides
// where a row is: rows are passed over on the register's documents alone, and a click on a
// column's header (the same documents in another order) finds the current one there. A document
// without a seller written since puts the join back, read again or not.
TEST_F(ZakListQueryTest, RowsArePlacedOnTheRegisterWhileNoDocumentLacksItsSeller)
{
    d.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = '5'"));
    for (int i = 10; i < 22; ++i)
        addDocument(1, QString::number(i));
    ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    grid::ListQuery q = zakListQuery(reg, 0, 0, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
    q.order = zakDefaultOrder();
    grid::ListModel model(d);
    model.setPageSize(1);
    model.setPageLimit(1);
    model.setCountLaterFrom(1);
    model.setQuery(q);
    ASSERT_TRUE(kv::test::waitFor([&] { return !model.countPending(); }));
    const QList<int> jumps = {0, 6, 0, 9, 15, 0, 12, 3, 0, 1};
    const auto jumped = [&](const QStringList &keys) {
        QStringList listed, expected;
        for (int r : jumps)
            listed << model.rowKey(r).value(0).toString(), expected << keys.value(r);
        EXPECT_EQ(listed, expected);
    };
    jumped(kv::test::plainKeys(d, q));
    // Listed second, were it listed.
    addDocument(1, QStringLiteral("30"), {{"Indkon", 99}});
    jumped(kv::test::plainKeys(d, q));
    d.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = '30'"));
    model.setQuery(q);
    ASSERT_TRUE(kv::test::waitFor([&] { return !model.countPending(); }));
    for (const bool written : {false, true}) {
        if (written)
            addDocument(1, QStringLiteral("6"), {{"Indkon", 99}, {"Data", "2024-01-01"}, {"Miesiac", 1}});
        q.order = q.order == QStringLiteral("3 ASC") ? QStringLiteral("2 DESC") : QStringLiteral("3 ASC");
        model.setQuery(q);
        const QStringList expected = kv::test::plainKeys(d, q);
        EXPECT_EQ(model.findRow({QStringLiteral("3")}), expected.indexOf(QStringLiteral("3"))) << written;
    }
}

TEST_F(ZakListQueryTest, ComputedColumnsAndTheSumsRow)
{
    d.execute(QStringLiteral("UPDATE zadok SET Zaplacono = 23000000, TerPlat = '2024-03-10' WHERE Numer = '1'"));
    d.execute(QStringLiteral("UPDATE zadok SET Zaplacono = 2300000, TerPlat = '2024-03-10', RejVAT = -1, MiesVAT = 3, RokVAT = 2024 "
                             "WHERE Numer = '2' AND Indrza = 1"));
    ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    grid::ListQuery q = zakListQuery(reg, 3, 2024, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
    grid::ListModel model(d);
    model.setQuery(q);
    const int one = model.findRow({QStringLiteral("1")});
    const int two = model.findRow({QStringLiteral("2")});
    const int three = model.findRow({QStringLiteral("3")});
    EXPECT_EQ(model.value(one, ZakPoter), QVariant());  // overpaid: nothing left, not overdue
    EXPECT_EQ(model.value(two, ZakPoter).toLongLong(), 10);
    EXPECT_EQ(model.value(three, ZakPoter), QVariant());  // no due date
    EXPECT_EQ(str(grid::formatValue(model.value(two, ZakDoZaplaty), QStringLiteral("#,##0.00"))), "1 000,00");
    EXPECT_EQ(str(model.value(two, ZakOkresVAT).toString()), "3.2024");
    EXPECT_EQ(str(model.value(one, ZakOkresVAT).toString()), "");
    EXPECT_EQ(str(model.value(two, ZakDotyczy).toString()), "(?) (?) zwykły");
    EXPECT_EQ(str(model.value(three, ZakDotyczy).toString()), "(&) --Toner");

    db::Params params;
    QVariantList sums;
    d.forEachRow(q.sumSql(params), params, [&sums](const QVariantList &row) {
        sums = row;
        return false;
    });
    ASSERT_EQ(sums.size(), ZakColumnCount);
    EXPECT_EQ(sums.at(ZakNumer).toLongLong(), 3);
    EXPECT_EQ(str(sums.at(ZakDotyczy).toString()), "RAZEM");
    EXPECT_EQ(str(grid::formatValue(sums.at(ZakWartBrutto), QStringLiteral("#,##0.00"))), "3 690,00");
    EXPECT_EQ(str(grid::formatValue(sums.at(ZakZaplacono), QStringLiteral("#,##0.00"))), "2 530,00");
    EXPECT_EQ(str(grid::formatValue(sums.at(ZakDoZaplaty), QStringLiteral("#,##0.00"))), "1 160,00");

    // An empty list: the count 0, "RAZEM", no sums.
    q.conditions << grid::Condition{QStringLiteral("zadok.Numer = ?"), {QStringLiteral("nie ma")}};
    params.clear();
    d.forEachRow(q.sumSql(params), params, [&sums](const QVariantList &row) {
        sums = row;
        return false;
    });
    EXPECT_EQ(sums.at(ZakNumer).toLongLong(), 0);
    EXPECT_EQ(str(sums.at(ZakDotyczy).toString()), "RAZEM");
    EXPECT_TRUE(sums.at(ZakWartNetto).isNull());
}

TEST_F(ZakListQueryTest, RatesOfOneDocumentAndTheOneTimeCurrencyFix)
{
    addRate(1, QStringLiteral("1"), QStringLiteral("8"), 1000000, 80000);
    addRate(1, QStringLiteral("1"), QStringLiteral("23"), 10000000, 2300000);
    addRate(1, QStringLiteral("2"), QStringLiteral("23"), 5000000, 1150000);
    grid::ListModel rates(d);
    rates.setQuery(zakRatesQuery(1, QStringLiteral("1")));
    ASSERT_EQ(rates.rowCount(), 2);
    EXPECT_EQ(str(rates.value(0, 1).toString()), "23");
    EXPECT_EQ(str(rates.value(1, 1).toString()), "8");

    d.execute(QStringLiteral("UPDATE zadok SET Indwal = NULL WHERE Numer = '2'"));
    EXPECT_TRUE(zakCurrencyFix(d));
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT Indwal FROM zadok WHERE Indrza = 1 AND Numer = '2'")).toString()), "PLN");
    d.execute(QStringLiteral("UPDATE zadok SET Indwal = NULL WHERE Numer = '2'"));
    EXPECT_FALSE(zakCurrencyFix(d));  // once per database
    EXPECT_TRUE(d.scalar(QStringLiteral("SELECT Indwal FROM zadok WHERE Indrza = 1 AND Numer = '2'")).isNull());
}

// The fix-up goes over a long register a range of documents at a time: another desk saving
// meanwhile gets its turn after the first range, where it waited for the whole register.
TEST_F(ZakListQueryTest, TheOneTimeCurrencyFixLetsAnotherDeskSaveBetweenItsRanges)
{
    d.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 30100) "
        "INSERT INTO zadok (Indrza, Numer, Data, Rok, Miesiac, Inddok, Numdok, Datawyst, Indkon, Nazkon, WartNetto, "
        "WartVAT, WartBrutto, Zaplacono, Indwal, Indoso, Datazap) "
        "SELECT z.Indrza, n.i, z.Data, z.Rok, z.Miesiac, z.Inddok, 'FV/' || n.i, z.Datawyst, z.Indkon, z.Nazkon, "
        "z.WartNetto, z.WartVAT, z.WartBrutto, z.Zaplacono, NULL, z.Indoso, z.Datazap "
        "FROM n, zadok z WHERE z.Indrza = 1 AND z.Numer = '1'"));
    db::Database other;
    other.open(dir.file(QStringLiteral("firma.kvb")));
    other.setBusyTimeout(0);
    kv::test::StatementLog log(d);
    int statements = 0, saved = 0;
    QStringList refused;
    // Before every statement of the fix-up after its first write.
    log.before(QStringLiteral("^(UPDATE zadok SET Indwal|INSERT INTO dbpar)"), [&] {
        if (statements++ == 0)
            return;
        try {
            other.execute(QStringLiteral("UPDATE zadok SET Uwagi = 'inna' WHERE Indrza = 1 AND Numer = '3'"));
            ++saved;
        } catch (const db::Error &e) {
            refused << e.message();
        }
    }, 10);
    EXPECT_TRUE(zakCurrencyFix(d));
    EXPECT_EQ(str(refused.join(u"; ")), "");
    EXPECT_EQ(saved, 2);  // before the second range and before the fix-up is noted as done
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM zadok WHERE Indwal IS NULL")).toInt(), 0);
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT Uwagi FROM zadok WHERE Indrza = 1 AND Numer = '3'")).toString()), "inna");
}

TEST_F(ZakListQueryTest, ASavedFilterOnOverdueDaysCountsOnlyDocumentsWithSomethingLeftToPay)
{
    d.execute(QStringLiteral("UPDATE zadok SET TerPlat = '2024-03-01'"));
    d.execute(QStringLiteral("UPDATE zadok SET Zaplacono = WartBrutto WHERE Numer = '1'"));
    ZakListRegister reg{1, QStringLiteral("V"), true, true, false, false};
    grid::ListQuery q = zakListQuery(reg, 3, 2024, zakListLayout(reg, false, {}), QDate(2024, 3, 20));
    QString field;
    for (const lists::FilterColumn &c : lists::filterColumns(q, d.catalog()))
        if (c.caption == u"Po terminie")
            field = c.field;
    ASSERT_FALSE(field.isEmpty());
    const std::optional<lists::AppliedFilter> f =
        lists::buildFilter({{QStringLiteral("Po terminie"), QStringLiteral(">"), QStringLiteral(">"), QStringLiteral("5"), field,
                             QStringLiteral("And")}},
                           lists::filterColumns(q, d.catalog()), QDate(2024, 3, 20));
    ASSERT_TRUE(f);
    q.conditions << f->condition;
    grid::ListModel model(d);
    model.setQuery(q);
    QStringList out;
    model.walk([&out](const QVariantList &row) {
        out << row.at(ZakNumer).toString();
        return true;
    });
    out.sort();
    EXPECT_EQ(out, (QStringList{"2", "3"}));  // document 1 is paid: not overdue
}

// ---- settlement ----

SettlementDocument document(qint64 grossCents, std::optional<qint64> paidCents, QDate paidOn = {}, QDate due = {})
{
    SettlementDocument doc;
    doc.Wartbrutto = pln(grossCents);
    if (paidCents)
        doc.Zaplacono = pln(*paidCents);
    doc.Datazaplaty = paidOn;
    doc.Terplat = due;
    return doc;
}

TEST(SettlementRules, OpeningTickingTypingAndTheDelay)
{
    const QDate today(2024, 3, 20);
    // Nothing paid: today, the box cleared, everything remaining.
    SettlementValues v = settlementStart(document(123000, 0), today);
    EXPECT_EQ(v.paymentDate, today);
    EXPECT_FALSE(v.settleAll);
    EXPECT_EQ(v.remaining, pln(123000));

    v.settleAll = true;
    settleAllStep(v, today);
    EXPECT_EQ(v.paid, pln(123000));
    EXPECT_EQ(v.paymentDate, today);
    EXPECT_EQ(v.remaining, pln(0));

    v.settleAll = false;
    settleAllStep(v, today);
    EXPECT_EQ(v.paid, pln(0));
    EXPECT_FALSE(v.paymentDate.isValid());

    v.remaining = pln(23000);
    remainingTyped(v);
    EXPECT_EQ(v.paid, pln(100000));
    EXPECT_FALSE(v.settleAll);  // the box follows when the paid box is left
    remainingStep(v, today);
    EXPECT_EQ(v.remaining, pln(23000));

    // Paid in full with a stored date: the box ticked and the stored date kept.
    v = settlementStart(document(123000, 123000, QDate(2024, 3, 1)), today);
    EXPECT_TRUE(v.settleAll);
    EXPECT_EQ(v.paymentDate, QDate(2024, 3, 1));
    // Overpaid: a negative remaining amount, the box ticked.
    v.paid = pln(130000);
    remainingStep(v, today);
    EXPECT_EQ(v.remaining, pln(-7000));
    EXPECT_TRUE(v.settleAll);
    // Paid in part without a date stays without one.
    v = settlementStart(document(123000, 1000), today);
    EXPECT_FALSE(v.paymentDate.isValid());

    // A gross of 0 cannot stay cleared.
    v = settlementStart(document(0, 0), today);
    EXPECT_TRUE(v.settleAll);
    v.settleAll = false;
    settleAllStep(v, today);
    EXPECT_TRUE(v.settleAll);
    EXPECT_EQ(v.paymentDate, today);

    // The delay is the payment date less the due date, negative for a payment before it.
    v = settlementStart(document(123000, 0, {}, QDate(2024, 3, 15)), today);
    const struct {
        QDate paidOn;
        qint64 delay;
    } delays[] = {{QDate(2024, 3, 10), -5}, {QDate(2024, 3, 15), 0}, {QDate(2024, 3, 18), 3}};
    for (const auto &c : delays) {
        v.paymentDate = c.paidOn;
        delayStep(v);
        EXPECT_EQ(v.delay, c.delay) << str(c.paidOn.toString(Qt::ISODate));
    }
    v.paymentDate = QDate();
    delayStep(v);
    EXPECT_FALSE(v.delay);
    // A due date text that is no date keeps the delay shown.
    v.delay = 7;
    v.paymentDate = today;
    v.dueDate = QDate();
    v.dueDateText = QStringLiteral("31.02.20");
    delayStep(v);
    EXPECT_EQ(v.delay, 7);

    // A document not found: empty boxes, today's date.
    v = settlementStart(std::nullopt, today);
    EXPECT_FALSE(v.gross);
    EXPECT_FALSE(v.remaining);
    EXPECT_EQ(v.paymentDate, today);
}

class SettlementSaveTest : public ZakFixture {
protected:
    SettlementSaveTest()
    {
        addDocument(1, QStringLiteral("1"), {{"Indoso", "AD"}, {"Terplat", "2024-03-15"}, {"Indfpl", 1}});
        addDocument(1, QStringLiteral("2"), {{"Indoso", "JK"}});
    }

    SettlementWrite write(const QString &number, const QString &user, bool ownOnly)
    {
        SettlementWrite w;
        w.indrza = 1;
        w.inddok = QStringLiteral("FV");
        w.number = number;
        w.paid = pln(100000);
        w.paymentDate = QDate(2024, 3, 10);
        w.uwagi = QStringLiteral("zaliczka");
        w.userSymbol = user;
        w.editOwnOnly = ownOnly;
        w.now = QDateTime(QDate(2024, 3, 20), QTime(14, 5, 9));
        return w;
    }
};

TEST_F(SettlementSaveTest, ReadsTheDocumentWritesThePaymentAndHonoursTheOwnDocumentsRight)
{
    const std::optional<SettlementDocument> doc = readSettlementDocument(d, 1, QStringLiteral("FV"), QStringLiteral("1"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Wartbrutto, pln(123000));
    EXPECT_EQ(str(doc->formaNazwa), "Przelew");
    EXPECT_EQ(doc->Terplat, QDate(2024, 3, 15));
    EXPECT_FALSE(readSettlementDocument(d, 1, QStringLiteral("RA"), QStringLiteral("1")));  // kind is part of the address
    EXPECT_EQ(settlementKinds(d, 1), QStringLiteral("FV;FK;RA;"));
    EXPECT_FALSE(settlementKinds(d, 9));

    EXPECT_EQ(saveSettlement(d, write(QStringLiteral("1"), QStringLiteral("AD"), true)), SettlementResult::Saved);
    db::Recordset rs = d.openRecordset(
        QStringLiteral("SELECT Zaplacono, Datazaplaty, Uwagi, Indoso, Datazap FROM zadok WHERE Indrza = 1 AND Numer = '1'"));
    EXPECT_EQ(rs.field(0).toLongLong(), 10000000);
    EXPECT_EQ(str(rs.field(1).toString()), "2024-03-10");
    EXPECT_EQ(str(rs.field(2).toString()), "zaliczka");
    EXPECT_EQ(str(rs.field(4).toString()), "2024-03-20 14:05:09");

    // A user limited to his own documents cannot take another user's document over.
    EXPECT_EQ(saveSettlement(d, write(QStringLiteral("2"), QStringLiteral("AD"), true)), SettlementResult::NotOwn);
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT Indoso FROM zadok WHERE Indrza = 1 AND Numer = '2'")).toString()), "JK");
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Indrza = 1 AND Numer = '2'")).toLongLong(), 0);
    EXPECT_EQ(saveSettlement(d, write(QStringLiteral("2"), QStringLiteral("AD"), false)), SettlementResult::Saved);

    for (bool ownOnly : {false, true})
        EXPECT_EQ(saveSettlement(d, write(QStringLiteral("77"), QStringLiteral("AD"), ownOnly)), SettlementResult::Missing);
    EXPECT_EQ(str(settlementMissingMessage(QStringLiteral("77"))),
              "Brak dokumentu nr 77 w kartotece dokumentów zakupu. Sprawdź numer dokumentu i spróbuj ponownie.");
}

// The document the window read was deleted, and another one stored under its number since, or
// none: that is not the document settled, the settlement writes nothing, and says which it was.
TEST_F(SettlementSaveTest, WritesNothingIntoAnotherDocumentStoredUnderTheNumberSince)
{
    SettlementWrite w = write(QStringLiteral("1"), QStringLiteral("AD"), false);
    w.expected = readDocumentVersion(d, 1, QStringLiteral("1"));
    d.execute(QStringLiteral("DELETE FROM zadok WHERE Indrza = 1 AND Numer = '1'"));
    lists::RowFate fate;
    EXPECT_EQ(saveSettlement(d, w, nullptr, &fate), SettlementResult::Gone);
    EXPECT_EQ(fate.kind, lists::RowFate::Kind::Deleted);
    addDocument(1, QStringLiteral("1"), {{"Indoso", "AD"}, {"Terplat", "2024-03-15"}, {"Indfpl", 1}});
    EXPECT_EQ(saveSettlement(d, w, nullptr, &fate), SettlementResult::Gone);
    EXPECT_EQ(fate.kind, lists::RowFate::Kind::Replaced);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Zaplacono FROM zadok WHERE Indrza = 1 AND Numer = '1'")).toLongLong(), 0);
}

}  // namespace
}  // namespace kv::registers::test
