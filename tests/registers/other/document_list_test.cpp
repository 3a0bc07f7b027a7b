/*
 * Fills the kvupo table through the fixture and checks what the list of a document register shows,
 * how it is filtered, ordered, counted and paged, and what deleting or creating leaves in the
 * database. The list tests build one grid::ListQuery per register and period, may add the
 * conditions of the filter bar, set the order, and only then take the SQL, so text and bound
 * values come from the same query. The write tests call the production functions on the shared
 * database d and read the tables back with plain SQL, answering questions from the fixture's
 * dialogs. Row positions are read through the Upo… column constants.
 */
#include "registers/other/document_list.h"
#include "registers/other/register_row.h"
#include "registers/other/document_save.h"

#include "platform/grid/list_model.h"
#include "platform/grid/list_query.h"
#include "other_fixture.h"
#include "support/list_columns.h"
#include "support/list_orders.h"
#include "support/query_plan.h"

using namespace kv;
using namespace kv::registers;
using kv::registers::test::UpoFixture;

namespace {

// Adds the whole way from a filter bar to document numbers, so a filter test states what is typed
// and which numbers come back.
class UpoListTest : public UpoFixture {
protected:
    // The numbers the list of register 1 shows with the filter bar.
    QStringList listed(const UpoFilterBar &bar, const QString &rodzaj = QStringLiteral("U"))
    {
        const UpoListRegister reg{1, rodzaj, false};
        grid::ListQuery q = upoListQuery(reg, 3, 2024);
        // The parts get the same register, month and year as the query itself. Each part also
        // carries a label and a value for the description; here only its condition is used.
        for (const UpoFilterPart &p : upoFilterParts(bar, reg, 3, 2024))
            q.conditions << p.condition;
        // The order is fixed because callers compare the whole list, positions included.
        q.order = QStringLiteral("2");
        QStringList numbers;
        // The values are handed over beside the SQL, not pasted into it. Returning true asks for
        // the next row.
        d.forEachRow(q.selectSql(), q.where().values, [&numbers](const QVariantList &row) {
            numbers << row.at(UpoNumer).toString();
            return true;
        });
        return numbers;
    }
};

TEST_F(UpoListTest, DocumentsWithoutTemplateOrDepartmentAreListedAndFilesMarked)
{
    // Template 99 gives the row no template name: the list must still show the document, with a
    // null in that column, which an inner join would drop.
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Indszu"), 99}, {QStringLiteral("Dotyczy"), QStringLiteral("Bez")}});
    // A non-zero Zalacznik puts "(&) " before the subject, and department 1 is shown by its name.
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("Indkom"), 1}, {QStringLiteral("Zalacznik"), 2},
                                         {QStringLiteral("Dotyczy"), QStringLiteral("Z plikami")}});
    // Belongs to register 2, so it must stay out: two rows are expected, not three.
    addDocument(2, QStringLiteral("3"));
    const UpoListRegister reg{1, QStringLiteral("U"), true};
    grid::ListQuery q = upoListQuery(reg, 3, 2024);
    q.order = QStringLiteral("2");
    QList<QVariantList> rows;
    d.forEachRow(q.selectSql(), q.where().values, [&rows](const QVariantList &row) {
        rows << row;
        return true;
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).at(UpoDotyczy).toString(), u"Bez");
    EXPECT_TRUE(rows.at(0).at(UpoSzablon).isNull());
    EXPECT_EQ(rows.at(1).at(UpoDotyczy).toString(), u"(&) Z plikami");
    EXPECT_EQ(rows.at(1).at(UpoDzial).toString(), u"Sekretariat");
    // The caption follows the third member of the register, true here; with false the department
    // is headed "Otrzymano od".
    EXPECT_EQ(q.columns.at(UpoDzial).caption, u"Przekazano do");
    // The count row counts the same rows, from the same parts.
    db::Params params;
    int count = 0;
    // sumSql fills params while it builds the text. The sum is one row with the count in the
    // number column, so the callback returns false and stops there.
    d.forEachRow(q.sumSql(params), params, [&count](const QVariantList &row) {
        count = row.at(UpoNumer).toInt();
        return false;
    });
    EXPECT_EQ(count, 2);
    // No own number for authorisations issued.
    EXPECT_FALSE(upoListQuery({1, QStringLiteral("W"), false}, 0, 0).columns.at(UpoNumdok).visible);
}

TEST_F(UpoListTest, FilterTextsAreBoundPrefixes)
{
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Nazkon"), QStringLiteral("O'Brien Ltd")}});
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("Nazkon"), QStringLiteral("50% rabatu")}});
    // Differs from "50% rabatu" where the typed % stands. If % reached the pattern as a wildcard,
    // "50%" would list 2 and 3 instead of 2.
    addDocument(1, QStringLiteral("3"), {{QStringLiteral("Nazkon"), QStringLiteral("500 sklepów")}});
    addDocument(1, QStringLiteral("4"), {{QStringLiteral("Nazkon"), QStringLiteral("a_b")}});
    // The counterpart of "a_b": an underscore taken as a wildcard would match this name too.
    // Typing "a*b" does list both, since * is the wildcard offered to the user.
    addDocument(1, QStringLiteral("5"), {{QStringLiteral("Nazkon"), QStringLiteral("axb")}});
    addDocument(1, QStringLiteral("6"), {{QStringLiteral("Nazkon"), QStringLiteral("x' OR 1=1 -- z")},
                                         {QStringLiteral("Osokon"), QString()}});
    // The compared text is the representative followed by the name, here "JanAlfa". That is why
    // "Alfa" alone finds nothing, while document 6, without a representative, is found from the
    // start of its name.
    addDocument(1, QStringLiteral("7"), {{QStringLiteral("Nazkon"), QStringLiteral("Alfa")}, {QStringLiteral("Osokon"), QStringLiteral("Jan")}});
    const struct {
        QString typed;
        QStringList numbers;
    } cases[] = {
        {QStringLiteral("O'Brien"), {QStringLiteral("1")}},
        {QStringLiteral("50%"), {QStringLiteral("2")}},
        {QStringLiteral("a_b"), {QStringLiteral("4")}},
        {QStringLiteral("x' OR 1=1 --"), {QStringLiteral("6")}},
        {QStringLiteral("a*b"), {QStringLiteral("4"), QStringLiteral("5")}},
        {QStringLiteral("Alfa"), {}},  // with a representative the text must begin with him
        {QStringLiteral("JanAlfa"), {QStringLiteral("7")}},
    };
    // A fresh bar for each case keeps one typed text from narrowing the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        UpoFilterBar bar;
        bar.nazkon = c.typed;
        EXPECT_EQ(listed(bar), c.numbers);
    }
    // The other text boxes take the same texts without an error.
    for (const QString &typed : {QStringLiteral("O'Brien"), QStringLiteral("50%"), QStringLiteral("x' OR 1=1 --")}) {
        UpoFilterBar bar;
        bar.number = typed;
        bar.numdok = typed;
        EXPECT_TRUE(listed(bar).isEmpty());
        // In a register of kind "W" the numdok box filters another column, so the texts have to go
        // through that condition as well.
        EXPECT_TRUE(listed(bar, QStringLiteral("W")).isEmpty());
    }
}

TEST_F(UpoListTest, TheDescriptionNamesTheDepartmentAsItsColumnDoes)
{
    UpoFilterBar bar;
    // The id goes into the condition and departmentText into the description, which is why the
    // value expected below is "Biuro" and not 13.
    bar.indkom = 13;
    bar.departmentText = QStringLiteral("Biuro");
    bar.numdok = QStringLiteral("Jan");
    for (const bool forwarded : {true, false}) {
        const QList<UpoFilterPart> parts = upoFilterParts(bar, {1, QStringLiteral("W"), forwarded}, 3, 2024);
        // Representative, department and period, in this order. Boxes left empty add no part.
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts.at(0).label, u"Przedstawiciel");
        EXPECT_EQ(parts.at(1).label, forwarded ? u"Przekazano do" : u"Otrzymano od");
        EXPECT_EQ(parts.at(1).value, u"Biuro");
        // Compared joined, so the test fixes the text a user reads and not where label and value
        // divide.
        EXPECT_EQ(parts.at(2).label + u' ' + parts.at(2).value, u"Okres obliczeniowy 3.2024");
    }
    // For authorisations issued the box filters the representative.
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Osokon"), QStringLiteral("Jan Nowak")}, {QStringLiteral("Indkom"), 13}});
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("Numdok"), QStringLiteral("Jan")}, {QStringLiteral("Indkom"), 13}});
    EXPECT_EQ(listed(bar, QStringLiteral("W")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(listed(bar, QStringLiteral("U")), QStringList{QStringLiteral("2")});
}

// ---- deleting ----

// The delete itself refuses another user's document to one who deletes only his own, a document
// of a closed month and, in a register numbered by the program, a number that is not the last,
// reading them from the stored document whoever calls it; a document deleted takes its links along.
TEST_F(UpoListTest, DeletingChecksTheRulesOfTheStoredDocument)
{
    addDocument(1, QStringLiteral("1"));
    // wskzam -1 marks the closed month. This document is also not the last one, so the text
    // expected below shows that the closed month is reported before the numbering question.
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("wskzam"), -1}});
    addDocument(1, QStringLiteral("3"));
    addLink(1, QStringLiteral("3"), QStringLiteral("/tmp/a.pdf"));
    const struct {
        const char *name;
        QString number;
        bool editOwnOnly;
        QString told;
    } cases[] = {
        {"another user's document", QStringLiteral("3"), true, notOwnDocumentDeleteMessage()},
        {"a closed month", QStringLiteral("2"), false, closedDocumentDeleteMessage()},
        {"not the last", QStringLiteral("1"), false, upoDeleteNotLastQuestion()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        // The numbering rule asks instead of refusing outright, so No has to be waiting as the
        // answer. Clearing first makes shown().first() the dialog of this case.
        dialogs.queue(ui::Button::No);
        EXPECT_EQ(remove(c.number, c.editOwnOnly, QStringLiteral("CD")), DocumentDeleteOutcome::Nothing);
        EXPECT_EQ(dialogs.shown().first().text, c.told);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), 3);
        // A refused delete must also end its transaction, or the next write would run inside it.
        EXPECT_EQ(d.transactionDepth(), 0);
    }
    dialogs.clear();
    // The same document 3 was refused above for user "CD". Without that argument the fixture's
    // user owns it, so the own-documents limit lets the delete through.
    EXPECT_EQ(remove(QStringLiteral("3"), true), DocumentDeleteOutcome::Deleted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo WHERE Numer = '3'")), 0);
    // The document had the one link in the table, so nothing may be left.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk")), 0);
}

// ---- the register wizard's writes ----

TEST_F(UpoListTest, ARegisterIsCreatedUnderANameNoOtherHasInAnyLetterCase)
{
    UpoRegisterRow row;
    row.nazwa = QStringLiteral("Osobisty");
    row.rodzaj = QStringLiteral("I");
    row.Dokumenty = QStringLiteral("1;");
    row.NumSzablon = QStringLiteral("Numer/Miesiąc/Rok[2]");
    qint32 id = 0;
    // The id comes back through the optional last argument; the calls below leave it out.
    ASSERT_EQ(createUpoRegister(d, row, dialogs, &id), UpoWrite::Done);
    // The row sets no starting template. toInt gives 0 for a null as well, so this accepts either
    // in the column.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Startszu FROM swrup WHERE Indrup = ?"), {id}).toInt(), 0);
    row.nazwa = QStringLiteral("OSOBISTY");
    EXPECT_EQ(createUpoRegister(d, row, dialogs), UpoWrite::NameTaken);
    EXPECT_EQ(upoNameTakenMessage(row.nazwa),
              u"Rejestr o nazwie: OSOBISTY istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.");
    // An apostrophe must pass both the insert and the lookup, which then finds the name in lower
    // case.
    row.nazwa = QStringLiteral("O'Neil");
    EXPECT_EQ(createUpoRegister(d, row, dialogs), UpoWrite::Done);
    EXPECT_TRUE(upoRegisterNameExists(d, QStringLiteral("o'neil")));
}

TEST_F(UpoListTest, DeletingARegisterTakesItsDocumentsAndLinksUnlessAMonthIsClosed)
{
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        addDocument(1, n);
        addLink(1, n, QStringLiteral("/tmp/") + n);
    }
    // Number 1 exists in both registers. A delete that matched links by number alone would also
    // take this one, which the last check would notice.
    addDocument(2, QStringLiteral("1"), {{QStringLiteral("wskzam"), -1}});
    addLink(2, QStringLiteral("1"), QStringLiteral("/tmp/x"));
    // One closed document is enough to keep the whole register.
    EXPECT_EQ(deleteUpoRegister(d, 2), UpoDelete::ClosedMonth);
    qint32 deleted = 0;
    ASSERT_EQ(deleteUpoRegister(d, 1, &deleted), UpoDelete::Done);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo WHERE Indrup = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrup WHERE Indrup = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk WHERE rejestr = 2")), 1);
}

// The count went through both joins: seconds for the first screen of a long register.
TEST_F(UpoListTest, TheCountReadsOnlyTheDocuments)
{
    for (const char *n : {"1", "2", "3"})
        addDocument(1, QString::fromUtf8(n));
    addDocument(2, QStringLiteral("1"));
    // Month 0 and year 0 put no period on the list.
    const grid::ListQuery q = upoListQuery({1, QStringLiteral("W"), false}, 0, 0);
    db::Params params;
    const QString sql = q.countSql(params);
    // Three of the four documents: the one in register 2 is not counted.
    EXPECT_EQ(d.scalar(sql, params).toLongLong(), 3);
    const QString plan = kv::test::queryPlan(d, sql, params).join(u'\n');
    // The count needs no template or department name, so the plan must mention neither swszu nor
    // swkom.
    EXPECT_FALSE(plan.contains(QStringLiteral("swszu")) || plan.contains(QStringLiteral("swkom"))) << plan.toStdString();
}

// A new window's order "1" lists the numbers by their value; every order the window offers is
// read from an index, with every month and with one month chosen.
TEST_F(UpoListTest, NumbersComeByValueAndEveryOfferedOrderSeeksOnAnIndex)
{
    // Added out of order, with numbers that sort differently as text: 1, 10, 100, 11, 2.
    for (const char *n : {"10", "2", "1", "100", "11"})
        addDocument(1, QString::fromUtf8(n));
    // Lies outside March 2024, so it appears with every month (1, 2, 3, 10, 11, 100) and drops out
    // when one month is chosen (1, 2, 10, 11, 100).
    addDocument(1, QStringLiteral("3"), {{QStringLiteral("Rok"), 2023}, {QStringLiteral("Miesiac"), 12}});
    // The default order turned round is tested too, since sorting the other way reads the index
    // from its other end.
    QString ascending = upoDefaultOrder();
    ascending.replace(QStringLiteral("DESC"), QStringLiteral("ASC"));
    for (const QString &order : {QStringLiteral("1"), QStringLiteral("2 ASC"), QStringLiteral("2 DESC"), upoDefaultOrder(), ascending,
                                 QStringLiteral("3 ASC"), QStringLiteral("3 DESC")}) {
        for (const bool oneMonth : {false, true}) {
            grid::ListQuery q = upoListQuery({1, QStringLiteral("U"), false}, oneMonth ? 3 : 0, oneMonth ? 2024 : 0);
            q.order = order;
            // The query marks columns as not null, and the marks must agree with the table in the
            // catalog; the disagreements are printed when there are some.
            EXPECT_TRUE(kv::test::notNullMarksAgainstTheTable(q, schema::catalog()).isEmpty())
                << kv::test::notNullMarksAgainstTheTable(q, schema::catalog()).join(u", ").toStdString();
            grid::ListModel model(d);
            // The query goes in with its order already set: orderValues(0) below takes the seek
            // values from the first row under that order.
            model.setQuery(q);
            if (order == u"1") {
                QStringList numbers;
                for (int row = 0; row < model.rowCount(); ++row)
                    numbers << model.value(row, UpoNumer).toString();
                EXPECT_EQ(numbers, oneMonth ? QStringList({"1", "2", "10", "11", "100"}) : QStringList({"1", "2", "3", "10", "11", "100"}));
            }
            db::Params params;
            // Asks for a page of 50 that starts from the values of row 0, as scrolling on would.
            // That is the statement whose plan counts, not the plain select.
            const QString sql = q.pageSql(true, model.orderValues(0), 50, params);
            const QStringList plan = kv::test::queryPlan(d, sql, params);
            EXPECT_TRUE(kv::test::seeksOnAnIndex(plan, QStringLiteral("kvupo"))) << order.toStdString() << oneMonth << "\n"
                                                                                << plan.join(u'\n').toStdString();
        }
    }
}

// Every order the other-documents list offers, kept or sought on an index, lists the rows of its
// plain ORDER BY: documents without a template or a department among them, with a filter on the
// contractor and after a write.
TEST_F(UpoListTest, EveryOfferedOrderListsTheRowsOfItsPlainOrderBy)
{
    // The remainders by 2, 3, 4 and 5 mix nulls, empty texts and many equal values, so the orders
    // have ties to settle. For i = 5, document 6 gets "Ćma", "Jan", 2024-03-03, template 2,
    // department 1, no subject and no remarks.
    for (int i = 0; i < 16; ++i)
        addDocument(1, QStringLiteral("%1").arg(i + 1),
                    {{"Nazkon", i % 4 ? QVariant(i % 2 ? "Ćma" : "cma") : QVariant()}, {"Osokon", i % 3 ? "Jan" : ""},
                     {"Data", QStringLiteral("2024-03-0%1").arg(1 + i % 3)}, {"Indszu", i % 3 ? 1 + i % 2 : 0},
                     {"Indkom", i % 2 ? QVariant(1) : QVariant()}, {"Dotyczy", i % 5 ? QVariant("Umowa") : QVariant()},
                     {"Uwagi", i % 2 ? QVariant() : QVariant("pilne")}});
    // IS NOT keeps rows whose remarks are null, which a plain <> would drop. Of the sixteen, the
    // eight with odd i pass, numbers 2, 4 and so on to 16.
    kv::test::expectEveryOrderAsPlainOrderBy(d, upoListQuery({1, QStringLiteral("U"), false}, 0, 0),
                                             {QStringLiteral("kvupo.Uwagi IS NOT ?"), {QStringLiteral("pilne")}}, [&] {
                                                 // Document 4 passes the filter, and this takes it
                                                 // from "Ćma" and 2024-03-01 to the front by name and
                                                 // by date, so a kept order has to follow the write.
                                                 d.execute(QStringLiteral("UPDATE kvupo SET Nazkon = 'Aaa', Data = '2024-01-01' "
                                                                          "WHERE Indrup = 1 AND Numer = '4'"));
                                                 addDocument(1, QStringLiteral("50"), {{"Nazkon", "Zz"}});
                                             });
}

// A list paged while another desk deletes documents, or moves them into another register or under
// another number, showed blank rows and then its last documents a second time: every order shows
// each document once.
TEST_F(UpoListTest, EveryOfferedOrderShowsEachDocumentOnceWhileAnotherDeskDeletesAndMoves)
{
    // Five names and four dates over twelve documents leave ties in both, so a page can end in the
    // middle of equal values.
    for (int i = 0; i < 12; ++i)
        addDocument(1, QString::number(i + 1),
                    {{"Nazkon", QStringLiteral("Firma %1").arg(i % 5)}, {"Data", QStringLiteral("2024-03-0%1").arg(1 + i % 4)},
                     {"Indkom", i % 2 ? QVariant(1) : QVariant()}});
    // The writes go through a second connection, so the list under test is not told about them by
    // its own.
    kv::test::expectEachRowOnceWhileAnotherDeskWrites(d, upoListQuery({1, QStringLiteral("U"), false}, 0, 0), [](db::Database &other) {
        other.execute(QStringLiteral("DELETE FROM kvupo WHERE Indrup = 1 AND Numer IN ('4', '5', '11')"));
        // Document 8 leaves the list though its row still exists, which a check for deleted rows
        // alone would miss.
        other.execute(QStringLiteral("UPDATE kvupo SET Indrup = 2 WHERE Indrup = 1 AND Numer = '8'"));
        // Document 2 moves from 2024-03-02 to 2024-03-31 and from number 2 to 60, so its place
        // shifts in an order by date as well as by number.
        other.execute(QStringLiteral("UPDATE kvupo SET Numer = '60', Data = '2024-03-31' WHERE Indrup = 1 AND Numer = '2'"));
    });
}

}  // namespace
