/*
 * Runs the queries behind the correspondence entry list against a fixture database and checks
 * their rows, captions, sums, counts, paging and query plans. korListQuery turns a register, a
 * period and a today into a grid::ListQuery; a test may add conditions or an order, then runs its
 * SQL itself or hands it to a grid::ListModel. pageSql, countSql and sumSql fill the db::Params
 * passed to them, so they must run before the statement that uses those params. Filter bar parts,
 * default order and department combo have functions of their own. Expected lists rely on the
 * fixture's default entry falling in March 2024.
 */
#include "registers/correspondence/entry_list.h"

#include "correspondence_fixture.h"
#include "platform/grid/list_model.h"
#include "support/list_columns.h"
#include "support/list_orders.h"
#include "support/query_plan.h"

#include <QSet>

#include <algorithm>

namespace kv::registers::test {
namespace {

// The session's today: "Po ter." counts to it, whatever the system's date.
const QDate kToday(2024, 3, 20);

// The fixture supplies the database d and addEntry. listed() takes the same path for every filter:
// base query, the bar's conditions, one further condition, then the page.
class KorListTest : public KorFixture {
protected:
    // The numbers the list of register 1 shows with that filter bar and period.
    QSet<QString> listed(const KorFilterBar &bar, int month = 0, int year = 0, const grid::Condition &kept = {})
    {
        grid::ListQuery q = korListQuery({1, QStringLiteral("O")}, month, year, kToday);
        // The bar yields one part per filter in use, and only its condition matters here; label
        // and value serve the description. Month and year go to both calls, so query and parts
        // speak of the same period.
        for (const KorFilterPart &p : korFilterParts(bar, QStringLiteral("O"), month, year))
            q.conditions << p.condition;
        // With the default argument this appends an empty condition, so the SQL has to accept one
        // without narrowing the list.
        q.conditions << kept;
        db::Params params;
        // The first page is asked for, with no row to start after. Its size of 1000 is far above
        // the entries these tests add, so one page holds the whole result.
        const QString sql = q.pageSql(false, {}, 1000, params);
        // A set compares which entries are listed and leaves their order to the paging tests.
        QSet<QString> out;
        d.forEachRow(sql, params, [&out](const QList<QVariant> &row) {
            out.insert(row.at(KorNumer).toString());
            return true;
        });
        return out;
    }
};

TEST_F(KorListTest, FilterBarMatchesPrefixesLiterallyDepartmentsAsWholeItemsAndThePeriod)
{
    for (const char *n : {"1", "2", "10", "15", "19", "100", "21"})
        addEntry(1, QString::fromUtf8(n));
    addEntry(1, QStringLiteral("30"), {{"Indkom", 3}});
    // Kopie holds department ids, each closed by a semicolon. "5;3;" has 3 as an item, while "13;"
    // in the next entry merely contains the text "3;" and must not match department 3.
    addEntry(1, QStringLiteral("31"), {{"Kopie", "5;3;"}});
    addEntry(1, QStringLiteral("32"), {{"Kopie", "13;"}});
    addEntry(1, QStringLiteral("40"), {{"Nazkon", "O'Brien i S-ka"}});
    addEntry(1, QStringLiteral("41"), {{"Nazkon", "OBrien"}});
    // "50%" is typed as plain text. Read as a LIKE pattern it would also find "500 zł", and "a_b"
    // would find "axb", so each of these entries has a neighbour that only a wildcard would match.
    addEntry(1, QStringLiteral("42"), {{"Dotyczy", "50% rabatu"}});
    addEntry(1, QStringLiteral("43"), {{"Dotyczy", "500 zł"}});
    addEntry(1, QStringLiteral("44"), {{"Uwagi", "a_b"}});
    addEntry(1, QStringLiteral("45"), {{"Uwagi", "axb"}});
    // The one entry outside March: it alone answers for month 4, for 2 April and for the
    // clarification mark.
    addEntry(1, QStringLiteral("50"), {{"Wymwyj", -1}, {"Data", "2024-04-02"}, {"Miesiac", 4}});
    addEntry(2, QStringLiteral("1"));

    const auto set = [](std::initializer_list<const char *> numbers) {
        QSet<QString> out;
        for (const char *n : numbers)
            out.insert(QString::fromUtf8(n));
        return out;
    };
    KorFilterBar bar;
    bar.number = QStringLiteral("1");
    EXPECT_EQ(listed(bar), set({"1", "10", "15", "19", "100"}));
    bar = {};
    // Department 3 is matched in two places: entry 30 has it as Indkom, entry 31 among its copies.
    bar.indkom = 3;
    EXPECT_EQ(listed(bar), set({"30", "31"}));
    bar = {};
    bar.nazkon = QStringLiteral("O'Brien");
    EXPECT_EQ(listed(bar), set({"40"}));
    bar = {};
    bar.subject = QStringLiteral("50%");
    EXPECT_EQ(listed(bar), set({"42"}));
    bar = {};
    bar.uwagi = QStringLiteral("a_b");
    EXPECT_EQ(listed(bar), set({"44"}));
    bar = {};
    // A subject of "(?)" or a bare "?" is not searched as text. It picks the entries whose Wymwyj
    // is set, the same marker the list puts before their subject.
    bar.subject = QStringLiteral("(?)");
    EXPECT_EQ(listed(bar), set({"50"}));
    bar.subject = QStringLiteral("?");
    EXPECT_EQ(listed(bar), set({"50"}));
    // A month of 0 lists every month; a month lists only its own.
    EXPECT_EQ(listed({}, 0, 2024).size(), 17);
    // Month 0 with 2024 gave 17 entries: the seven plain numbers and the ten from 30 to 50. April
    // leaves just entry 50, by its Miesiac.
    EXPECT_EQ(listed({}, 4, 2024), set({"50"}));
    bar = {};
    bar.data = QDate(2024, 4, 2);
    EXPECT_EQ(listed(bar), set({"50"}));
}

TEST_F(KorListTest, DescriptionFollowsTheBarsOrderAndEndsWithThePeriod)
{
    // The fields are filled in as subject, date, number, yet the parts must come out as number,
    // date, subject and then period. The order belongs to korFilterParts, not to the caller.
    KorFilterBar bar;
    bar.subject = QStringLiteral("(?)");
    bar.data = QDate(2024, 3, 5);
    bar.dataText = QStringLiteral("05.03.2024");
    bar.number = QStringLiteral("1");
    QString description;
    for (const KorFilterPart &p : korFilterParts(bar, QStringLiteral("O"), 3, 2024))
        description += p.label + QStringLiteral(" = ") + p.value + QStringLiteral("; ");
    EXPECT_EQ(str(description), "Lp. rejestru = 1; Data rejestracji = 05.03.2024; Wymaga wyjaśnień = Tak; "
                                "Okres obliczeniowy = 3.2024; ");
    bar = {};
    bar.indkom = 3;
    bar.departmentText = QStringLiteral("Archiwum");
    // The department's label depends on the register's kind, as the column caption does. value(0)
    // yields a default part for an empty list, so a missing part fails the comparison instead of
    // reading past the end.
    EXPECT_EQ(str(korFilterParts(bar, QStringLiteral("W"), 0, 0).value(0).label), "Otrzymano od");
    // Month 0 and year 0 add no period part, so the department is the only one.
    EXPECT_EQ(korFilterParts(bar, QStringLiteral("W"), 0, 0).size(), 1);
}

TEST_F(KorListTest, ColumnsFollowTheRegistersKindAndOptions)
{
    KorListRegister reg{1, QStringLiteral("O")};
    grid::ListQuery q = korListQuery(reg, 0, 0, kToday);
    // This has to be an ASSERT: the KorColumn values index q.columns directly below, and a shorter
    // list would be read out of bounds.
    ASSERT_EQ(q.columns.size(), KorColumnCount);
    EXPECT_EQ(str(q.columns.at(KorNazkon).caption), "Nazwa kontrahenta (nadawca)");
    EXPECT_EQ(str(q.columns.at(KorDzial).caption), "Przekazano do");
    // Columns a register does not use stay in the query and are merely hidden. Their positions
    // therefore never shift, and one enum works for rows, sums and columns of every register.
    for (int c : {KorIndrko, KorIndkon, KorTermspr, KorAkceptacja, KorOdpNumer, KorWartosc, KorRodzajPrzesylki})
        EXPECT_FALSE(q.columns.at(c).visible) << c;
    reg.rodzaj = QStringLiteral("W");
    reg.Poczta = reg.Sprawa = reg.Odpowiedz = reg.Akceptacja = true;
    q = korListQuery(reg, 0, 0, kToday);
    EXPECT_EQ(str(q.columns.at(KorNazkon).caption), "Nazwa kontrahenta (adresat)");
    EXPECT_EQ(str(q.columns.at(KorDzial).caption), "Otrzymano od");
    // With the four options on, the whole tail from KorTermspr is shown except KorIndkon, which
    // remains hidden whatever the options.
    for (int c = KorTermspr; c < KorColumnCount; ++c)
        EXPECT_EQ(q.columns.at(c).visible, c != KorIndkon) << c;
    EXPECT_EQ(str(q.columns.last().expression), "kvkor.wskzam");
}

TEST_F(KorListTest, RowsShowTheSubjectsMarkersAndTheDaysPastTheDeadline)
{
    const QDate today = kToday;
    // The deadline is 17.03.2024 against a today of 20.03.2024, hence 3 days past. Wymwyj gives
    // the "(?)" marker and Zalacznik the "(&)", in that order before the subject.
    addEntry(1, QStringLiteral("1"), {{"Dotyczy", "Oferta"}, {"Wymwyj", -1}, {"Zalacznik", 2},
                                      {"Termspr", today.addDays(-3).toString(Qt::ISODate)}});
    // The same missed deadline, but Dataspr is filled in: the matter is settled and the day count
    // becomes Null rather than 3.
    addEntry(1, QStringLiteral("2"), {{"Dotyczy", "Pismo"}, {"Termspr", today.addDays(-3).toString(Qt::ISODate)},
                                      {"Dataspr", today.toString(Qt::ISODate)}});
    // An entry of a department that no longer exists is never listed.
    d.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    addEntry(1, QStringLiteral("3"), {{"Indkom", 99}});
    grid::ListQuery q = korListQuery({1, QStringLiteral("O")}, 0, 0, kToday);
    // Order "2" sorts by number ascending, which fixes entry 1 as rows.at(0) and entry 2 as
    // rows.at(1).
    q.order = QStringLiteral("2");
    db::Params params;
    QList<QList<QVariant>> rows;
    d.forEachRow(q.pageSql(false, {}, 10, params), params, [&rows](const QList<QVariant> &r) {
        rows << r;
        return true;
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(str(rows.at(0).at(KorDotyczy).toString()), "(?) (&) Oferta");
    EXPECT_EQ(rows.at(0).at(KorDospr).toInt(), 3);
    EXPECT_EQ(str(rows.at(1).at(KorDotyczy).toString()), "Pismo");
    EXPECT_TRUE(rows.at(1).at(KorDospr).isNull());
    EXPECT_EQ(str(grid::formatValue(rows.at(1).at(KorWskzam), q.columns.at(KorWskzam).format)), "Nie");
    // Flags are stored as -1 for yes, and the column's format turns that into "Tak".
    EXPECT_EQ(str(grid::formatValue(-1, q.columns.at(KorWymOdp).format)), "Tak");
}

TEST_F(KorListTest, SumsCountAndAddTheirColumnsAlsoUnderAFilterOnThePostalKind)
{
    // Amounts are whole ten-thousandths: 150000 + 50000 = 200000 shows as "20,00", and 65000 +
    // 35000 = 100000 as "10,00". Waga is a plain number, 1.5 + 0.25 = "1,75". Entry 2 has no
    // Pobranie given, so 20000 alone makes "2,00".
    addEntry(1, QStringLiteral("1"), {{"Wartosc", 150000}, {"Waga", 1.5}, {"Pobranie", 20000}, {"Oplata", 65000}, {"Indrpp", 1}});
    addEntry(1, QStringLiteral("2"), {{"Wartosc", 50000}, {"Waga", 0.25}, {"Oplata", 35000}, {"Indrpp", 1}});
    // Another postal kind. If the filter were lost, its 1000000 would raise the value sum to
    // "120,00" and the count to 3.
    addEntry(1, QStringLiteral("3"), {{"Wartosc", 1000000}, {"Indrpp", 2}});
    grid::ListQuery q = korListQuery({1, QStringLiteral("O")}, 3, 2024, kToday);
    // The condition names swrpp, a joined table, so the sum statement must bring in that join as
    // the page statement does.
    q.conditions << grid::Condition{QStringLiteral("swrpp.Nazwa = ?"), {QStringLiteral("Polecony")}};
    db::Params params;
    QList<QVariant> sums;
    d.forEachRow(q.sumSql(params), params, [&sums](const QList<QVariant> &r) {
        sums = r;
        // Returning false ends the reading: the sums are a single row, laid out like the columns.
        return false;
    });
    ASSERT_EQ(sums.size(), KorColumnCount);
    // The number column carries the count of entries; a column without a sum gives Null, which
    // keeps the positions aligned.
    EXPECT_EQ(sums.at(KorNumer).toInt(), 2);
    EXPECT_EQ(str(grid::formatValue(sums.at(KorWartosc), q.columns.at(KorWartosc).format)), "20,00");
    EXPECT_EQ(str(grid::formatValue(sums.at(KorWaga), q.columns.at(KorWaga).format)), "1,75");
    EXPECT_EQ(str(grid::formatValue(sums.at(KorPobranie), q.columns.at(KorPobranie).format)), "2,00");
    EXPECT_EQ(str(grid::formatValue(sums.at(KorOplata), q.columns.at(KorOplata).format)), "10,00");
    for (int c : {KorIndrko, KorData, KorDotyczy, KorNumNad, KorWskzam})
        EXPECT_TRUE(sums.at(c).isNull()) << c;
}

TEST_F(KorListTest, DepartmentComboIsLimitedToTheUsersOwnDepartmentThroughABoundValue)
{
    EXPECT_EQ(str(departmentLimitParameter(QStringLiteral("O"))), "KVOTRZYM");
    EXPECT_EQ(str(departmentLimitParameter(QStringLiteral("W"))), "KVPRZEKAZ");
    // Only an exact "T" together with a real department limits the combo to one row. "N", a
    // lower-case "t" and department 0 each leave all three departments.
    const struct {
        const char *value;
        qint32 department;
        int rows;
    } cases[] = {{"T", 3, 1}, {"N", 3, 3}, {"T", 0, 3}, {"t", 3, 3}};
    for (const auto &c : cases) {
        const DepartmentComboQuery q = departmentComboQuery(QString::fromUtf8(c.value), c.department);
        // The department must travel in q.params, so its digit may not appear anywhere in the SQL
        // text. For department 0 the check is switched off by the second operand.
        EXPECT_FALSE(q.sql.contains(QString::number(c.department)) && c.department > 0);
        int rows = 0;
        d.forEachRow(q.sql, q.params, [&rows](const QList<QVariant> &) {
            ++rows;
            return true;
        });
        EXPECT_EQ(rows, c.rows) << c.value << c.department;
    }
}

// Order "1" (a new window's) once listed the numbers as text: 1, 10, 100, 11, 2.
TEST_F(KorListTest, EveryOfferedOrderListsNumbersByValueAndSeeksOnAnIndex)
{
    for (const char *n : {"1/2024", "2/2024", "10/2024", "11/2024", "3/2024"})
        addEntry(1, QString::fromUtf8(n));
    // Its date of 1 March precedes the other March entries although its number is the highest, so
    // an order by date and one by number cannot give the same list.
    addEntry(1, QStringLiteral("100/2024"), {{"Data", "2024-03-01"}});
    // 1/2023 has the same leading value as 1/2024, which makes a tie for the orders by number
    // alone; both must still come out in a fixed sequence.
    for (const char *n : {"1/2023", "5/2023"})
        addEntry(1, QString::fromUtf8(n), {{"Rok", 2023}, {"Miesiac", 12}, {"Data", "2023-12-01"}});
    addEntry(2, QStringLiteral("4/2024"));

    const QString byDefault = korDefaultOrder();
    QString ascending = byDefault;
    // The default order is descending in its parts; swapping each DESC for ASC gives its exact
    // reverse, which is why oldest is newest turned round.
    ascending.replace(QStringLiteral("DESC"), QStringLiteral("ASC"));
    const QStringList month = {"1/2024", "2/2024", "3/2024", "10/2024", "11/2024", "100/2024"};
    QStringList monthDown = month;
    std::reverse(monthDown.begin(), monthDown.end());
    const QStringList every = {"1/2023", "1/2024", "2/2024", "3/2024", "5/2023", "10/2024", "11/2024", "100/2024"};
    QStringList everyDown = every;
    std::reverse(everyDown.begin(), everyDown.end());
    // The default order keeps periods together: March 2024 runs from 100 down to 1 before the 2023
    // entries start. An order by number alone would put 5/2023 between 3/2024 and 10/2024.
    const QStringList newest = QStringList(monthDown) << "5/2023" << "1/2023";
    QStringList oldest = newest;
    std::reverse(oldest.begin(), oldest.end());
    const QStringList byDate = {"1/2023", "5/2023", "100/2024", "1/2024", "2/2024", "3/2024", "10/2024", "11/2024"};
    const QStringList monthByDate = {"100/2024", "1/2024", "2/2024", "3/2024", "10/2024", "11/2024"};
    QStringList byDateDown = byDate, monthByDateDown = monthByDate;
    std::reverse(byDateDown.begin(), byDateDown.end());
    std::reverse(monthByDateDown.begin(), monthByDateDown.end());
    const struct {
        QString order;
        bool oneMonth;
        QStringList numbers;
    } cases[] = {
        {"1", false, every},          {"1", true, month},          {"2 ASC", false, every},     {"2 ASC", true, month},
        {"2 DESC", false, everyDown}, {"2 DESC", true, monthDown}, {byDefault, false, newest}, {byDefault, true, monthDown},
        {ascending, false, oldest},   {ascending, true, month},
        // The register's date, then the numbers' values.
        {"3 ASC", false, byDate},     {"3 ASC", true, monthByDate},  {"3 DESC", false, byDateDown}, {"3 DESC", true, monthByDateDown},
    };
    for (const auto &c : cases) {
        grid::ListQuery q = korListQuery({1, QStringLiteral("O")}, c.oneMonth ? 3 : 0, c.oneMonth ? 2024 : 0, kToday);
        q.order = c.order;
        grid::ListModel model(d);
        // Two rows a page force the eight entries through several page boundaries, some of them
        // between rows tied on the sorted column.
        model.setPageSize(2);
        model.setQuery(q);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.value(row, KorNumer).toString();
        EXPECT_EQ(shown, c.numbers) << str(c.order) << c.oneMonth;
        EXPECT_TRUE(kv::test::notNullMarksAgainstTheTable(q, schema::catalog()).isEmpty())
            << str(kv::test::notNullMarksAgainstTheTable(q, schema::catalog()).join(u", "));

        // A page after a row is sought on an index, never sorted.
        db::Params params;
        // Row 0's order values make this the statement for the page that follows it. The plan is
        // taken with the very params it filled.
        const QString sql = q.pageSql(true, model.orderValues(0), 50, params);
        const QStringList plan = kv::test::queryPlan(d, sql, params);
        EXPECT_TRUE(kv::test::seeksOnAnIndex(plan, QStringLiteral("kvkor"))) << str(c.order) << c.oneMonth << "\n"
                                                                            << str(plan.join(u'\n'));
    }
}

// Counting a register through the department join visited every entry: a first screen of a
// million entries waited for it.
TEST_F(KorListTest, TheCountReadsOnlyTheEntriesIndexUnlessAConditionNamesAJoinedTable)
{
    for (const char *n : {"1", "2", "3"})
        addEntry(1, QString::fromUtf8(n));
    addEntry(1, QStringLiteral("4"), {{"Indkom", 3}});
    addEntry(1, QStringLiteral("5"), {{"Rok", 2023}, {"Miesiac", 12}, {"Data", "2023-12-01"}});
    addEntry(2, QStringLiteral("1"));
    // The name is read from the table, so the test does not depend on how the fixture calls
    // department 3.
    const QString department = d.scalar(QStringLiteral("SELECT Nazwa FROM swkom WHERE Indkom = 3")).toString();
    const struct {
        int month;
        bool byDepartment;
        qint64 count;
    } cases[] = {{0, false, 5}, {3, false, 4}, {0, true, 1}};
    // Register 1 holds five entries: four in March 2024 and one in December 2023, so month 3
    // counts 4. Only entry 4 belongs to department 3.
    for (const auto &c : cases) {
        grid::ListQuery q = korListQuery({1, QStringLiteral("O")}, c.month, c.month ? 2024 : 0, kToday);
        if (c.byDepartment)
            q.conditions << grid::Condition{QStringLiteral("swkom.Nazwa = ?"), {department}};
        db::Params params;
        const QString sql = q.countSql(params);
        EXPECT_EQ(d.scalar(sql, params).toLongLong(), c.count) << c.month << c.byDepartment;
        const QStringList plan = kv::test::queryPlan(d, sql, params);
        // The plan names swkom exactly when the condition does. A join added for nothing would
        // fail the first two cases even with a correct count.
        const bool readsDepartments = std::any_of(plan.cbegin(), plan.cend(), [](const QString &line) { return line.contains(QStringLiteral("swkom")); });
        EXPECT_EQ(readsDepartments, c.byDepartment) << c.month << "\n" << str(plan.join(u'\n'));
        grid::ListModel model(d);
        model.setQuery(q);
        EXPECT_EQ(model.rowCount(), c.count);
    }
}

// Orders no index gives (the contractor's name, the subject, the department...) sorted the whole
// register again for every page; they are now read once and kept by the entries' ids. Every order
// the window offers, kept or sought on an index, lists the rows of its plain ORDER BY: with Nulls,
// ties, Polish letters and letter case in the sorted columns, with a filter, and after a write.
TEST_F(KorListTest, EveryOfferedOrderListsTheRowsOfItsPlainOrderBy)
{
    const char *names[] = {"Łąka", "lucyna", "Lucyna", "Żaba", "zebra", "Ćma", nullptr, "Acme", "Łąka", "10 Kwiatów", "acme", "Bąk"};
    for (int i = 0; i < 12; ++i) {
        // The different divisors spread Nulls and ties independently over the columns. For i = 5:
        // date 2024-03-02, subject "Pismo 0", department 13, value 20000, deadline 2024-04-03, no
        // postal kind and copies "3;13;".
        QMap<QString, QVariant> fields = {
            {"Nazkon", names[i] ? QVariant(QString::fromUtf8(names[i])) : QVariant()},
            {"Data", QStringLiteral("2024-03-%1").arg(1 + i % 4, 2, 10, QChar(u'0'))},
            {"Dotyczy", i % 3 ? QVariant(QStringLiteral("Pismo %1").arg(i % 5)) : QVariant()},
            {"Indkom", QList<int>{1, 3, 13}.at(i % 3)},
            {"Wartosc", i % 4 ? QVariant(10000 * (i % 3)) : QVariant()},
            {"Termspr", i % 2 ? QVariant(QStringLiteral("2024-04-0%1").arg(1 + i % 3)) : QVariant()},
            {"Indrpp", i % 5 ? QVariant(1 + i % 2) : QVariant()},
            {"Kopie", i % 4 == 1 ? QVariant("3;13;") : QVariant()},
            {"Waga", 0.5 * (i % 3)},
            {"Wymwyj", i % 6 == 0 ? -1 : 0},
        };
        // i = 5 makes "6/2024" and i = 6 makes "6a/2024", two numbers that differ only by a
        // letter.
        addEntry(1, QStringLiteral("%1/2024").arg(i % 7 == 6 ? QStringLiteral("%1a").arg(i) : QString::number(i + 1)), fields);
    }
    addEntry(2, QStringLiteral("1/2024"));
    KorListRegister reg{1, QStringLiteral("O"), true, true, true, true};
    // IS NOT keeps the entries whose Wartosc is Null, which <> would drop. With 20000 it removes
    // 3/2024, 6/2024 and 12/2024.
    kv::test::expectEveryOrderAsPlainOrderBy(d, korListQuery(reg, 0, 0, kToday), {QStringLiteral("kvkor.Wartosc IS NOT ?"), {20000}},
                                             [&] {
                                                 // The write changes three sorted columns at once,
                                                 // and 29 February puts the entry before every other
                                                 // date, so positions kept from before the write
                                                 // would be wrong.
                                                 d.execute(QStringLiteral("UPDATE kvkor SET Nazkon = 'Aaa', Data = '2024-02-29', "
                                                                          "Indkom = 13 WHERE Indrko = 1 AND Numer = '3/2024'"));
                                                 addEntry(1, QStringLiteral("50/2024"), {{"Nazkon", "Zz"}, {"Data", "2024-03-02"}});
                                             });
}

// A list paged while another desk deletes entries, or moves them into another register or under
// another number, showed blank rows and then its last entries a second time: every order shows
// each entry once.
TEST_F(KorListTest, EveryOfferedOrderShowsEachEntryOnceWhileAnotherDeskDeletesAndMoves)
{
    for (int i = 0; i < 12; ++i)
        addEntry(1, QStringLiteral("%1/2024").arg(i + 1),
                 {{"Nazkon", QStringLiteral("Firma %1").arg(i % 5)}, {"Data", QStringLiteral("2024-03-%1").arg(1 + i % 4, 2, 10, QChar(u'0'))},
                  {"Indkom", QList<int>{1, 3, 13}.at(i % 3)}});
    KorListRegister reg{1, QStringLiteral("O"), true, true, true, true};
    // The callback writes through a second connection, so the list under test is not told of the
    // changes. Of the twelve entries three are deleted and one leaves for register 2; eight
    // remain.
    kv::test::expectEachRowOnceWhileAnotherDeskWrites(d, korListQuery(reg, 0, 0, kToday), [](db::Database &other) {
        other.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = 1 AND Numer IN ('4/2024', '5/2024', '11/2024')"));
        other.execute(QStringLiteral("UPDATE kvkor SET Indrko = 2 WHERE Indrko = 1 AND Numer = '8/2024'"));
        // Renumbered from 2 to 60 and redated to 31 March, the entry jumps to the far end of the
        // orders by number and by date, where a list that already showed it could meet it again.
        other.execute(QStringLiteral("UPDATE kvkor SET Numer = '60/2024', Data = '2024-03-31' WHERE Indrko = 1 AND Numer = '2/2024'"));
    });
}

}  // namespace
}  // namespace kv::registers::test
