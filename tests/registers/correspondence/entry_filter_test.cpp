// Saved filters and the text search on the correspondence list's own query.
#include "correspondence_fixture.h"

#include "lists/grid_search.h"
#include "lists/saved_filter.h"
#include "platform/grid/list_model.h"
#include "registers/correspondence/entry_list.h"

namespace kv::registers::test {
namespace {

using lists::FiltrWarunek;

// Runs stored filter conditions through the list's own query, with 10 March 2024 as today, and
// compares the numbers of the rows that come out.
class KorFilterTest : public KorFixture {
protected:
    KorFilterTest()
    {
        // Amounts are stored in ten-thousandths: 1005000 is 100,5 and 1005001 is 100,5001.
        addEntry(1, "1", {{"Wartosc", 1005000}, {"Nazkon", "ŁÓDŹ SA"}, {"Termspr", "2024-03-20"}});
        addEntry(1, "2", {{"Wartosc", 1005001}, {"Nazkon", "O'Brien"}, {"Dataspr", "2024-03-06"}, {"Termspr", "2024-03-01"}});
        addEntry(1, "3", {{"Nazkon", "x' OR 1=1 --"}, {"Dotyczy", "Oferta"}});
    }

    // Builds the condition from the query's own columns, adds it to the query and walks the whole
    // model. The numbers are sorted, so the list's order does not matter to the tests.
    QStringList numbers(const QList<FiltrWarunek> &conditions)
    {
        grid::ListQuery q = korListQuery(reg, 3, 2024, QDate(2024, 3, 10));
        const std::optional<lists::AppliedFilter> f = lists::buildFilter(conditions, lists::filterColumns(q, d.catalog()), QDate(2024, 3, 10));
        EXPECT_TRUE(f);
        if (f)
            q.conditions << f->condition;
        grid::ListModel model(d);
        model.setQuery(q);
        QStringList out;
        model.walk([&out](const QVariantList &row) {
            // The second column is the entry's number, as the test of the select items confirms.
            out << row.at(1).toString();
            return true;
        });
        out.sort();
        return out;
    }

    KorListRegister reg{1, "O", true, true, false, true};
};

TEST_F(KorFilterTest, TheListsSelectItemsAreItsFilterFields)
{
    const grid::ListQuery q = korListQuery(reg, 3, 2024, QDate(2024, 3, 10));
    const QStringList items = lists::RozbierzZapytanie(lists::recordSourceText(q));
    // One item for each column: a comma inside an expression must not split it.
    ASSERT_EQ(items.size(), q.columns.size());
    EXPECT_EQ(items.mid(0, 3), (QStringList{"kvkor.indrko", "kvkor.numer", "kvkor.data"}));
    EXPECT_EQ(items.at(3), q.columns.at(3).expression.toLower());  // "Dotyczy", with its markers
    EXPECT_TRUE(items.at(3).endsWith("ifnull(kvkor.dotyczy, '')"));
    EXPECT_EQ(items.at(4), "kvkor.termspr");
}

TEST_F(KorFilterTest, StoredFiltersFilterTheCorrespondenceList)
{
    // Entry 1 holds exactly 100.5 and is not greater; entry 2 is, by one ten-thousandth. Entry 3
    // has no amount.
    EXPECT_EQ(numbers({{"Wartość", ">", ">", "100.5", "kvkor.wartosc", "And"}}), QStringList{"2"});
    EXPECT_EQ(numbers({{"Data zał. sprawy", "Is Null", "pusta", "", "kvkor.dataspr", "And"}}), (QStringList{"1", "3"}));
    // Seen from 10 March, the term of 20 March lies ahead and that of 1 March is past.
    EXPECT_EQ(numbers({{"Term.sprawy", "> Date()", "> dzisiaj", "", "kvkor.termspr", "And"}}), QStringList{"1"});
    // The quote inside the value must stay part of the text. If it ended the string, OR 1=1 would
    // let the other entries through.
    EXPECT_EQ(numbers({{"Nazwa kontrahenta (nadawca)", "=", "=", "'x' OR 1=1 --'", "kvkor.nazkon", "And"}}), QStringList{"3"});
    // The stars stand for any text, and case is ignored, so O'Brien matches.
    EXPECT_EQ(numbers({{"Nazwa kontrahenta (nadawca)", "LIKE", "podobna do", "'*brien*'", "kvkor.nazkon", "Or"}}), QStringList{"2"});
}

TEST_F(KorFilterTest, SearchFindsPolishLettersInAnyCase)
{
    const grid::ListQuery q = korListQuery(reg, 3, 2024, QDate(2024, 3, 10));
    QList<int> fields;
    for (qsizetype i = 0; i < q.columns.size(); ++i)
        fields << int(i);
    grid::ListModel model(d);
    model.setQuery(q);
    // The stored name is in capitals, so this needs case folding beyond ASCII letters.
    const lists::SearchResult r = lists::searchRows(model, 0, fields, "łódź", {});
    ASSERT_EQ(r.outcome, lists::SearchResult::Outcome::Found);
    EXPECT_EQ(r.key.last().toString(), "1");
    // An amount in its plain form; the grid's "100,50" is not what is searched.
    EXPECT_EQ(lists::searchRows(model, 0, fields, "100,5001", {}).key.last().toString(), "2");
    // Entry 1 shows "100,50" but holds 100,5: only entry 2 (100,5001) holds that text.
    EXPECT_EQ(lists::searchRows(model, 0, {KorWartosc}, "100,50", {}).key.last().toString(), "2");
}

}  // namespace
}  // namespace kv::registers::test
