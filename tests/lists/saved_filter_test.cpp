/*
 * Checks a list's saved filters from the typed value to the rows that remain. The plain tests
 * cover splitting a SELECT into field names, the encoding of typed values into stored text and
 * back, and the registry store that keeps conditions under numbered keys. The fixture then fills a
 * fresh database for each test, derives the filter columns from a list query and hands stored
 * conditions to buildFilter. What comes back is SQL text with separate bound values and a
 * description, and the tests run that SQL to compare entry numbers. Conditions that don't fit the
 * columns must throw, while a list with nothing to apply gives no filter.
 */
#include "lists/saved_filter.h"

#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

// Passed to buildFilter in place of the real date, so "> Date()" has a fixed answer: terms of 15
// and 20 December 2026 lie after it, 10 December does not.
const QDate kToday(2026, 12, 14);
const QString kFiltry = QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma\\Filtry");

TEST(RozbierzZapytanie, SplitsTheSelectListIntoLowerCaseFieldsWithoutBracketedAliases)
{
    // The iif calls hold commas both between arguments and inside brackets, so splitting at every
    // comma would tear the fourth field apart. Only commas outside brackets separate fields.
    const QString kor = QStringLiteral(
        "SELECT kvkor.Indrko, kvkor.Numer, kvkor.Data, iif(kvkor.Wymwyj, '(?) ','') & iif(kvkor.Zalacznik>0, '(&' & ') ','') & "
        "kvkor.Dotyczy As [Dotyczy], kvkor.Termspr, kvkor.Nazkon FROM kvkor WHERE kvkor.Indrko = 1");
    EXPECT_EQ(RozbierzZapytanie(kor),
              (QStringList{"kvkor.indrko", "kvkor.numer", "kvkor.data",
                           "iif(kvkor.wymwyj, '(?) ','') & iif(kvkor.zalacznik>0, '(&' & ') ','') & kvkor.dotyczy",
                           "kvkor.termspr", "kvkor.nazkon"}));
    EXPECT_EQ(RozbierzZapytanie("SELECT swkon.Nazwa, swkon.RachLk & ' ' & swkon.RachBank & ' ' & swkon.Rachunek As [Rachunek] FROM swkon")
                  .last(),
              "swkon.rachlk & ' ' & swkon.rachbank & ' ' & swkon.rachunek");
    // An alias without brackets stays; no FROM gives nothing; unbalanced brackets end the list.
    EXPECT_EQ(RozbierzZapytanie("SELECT a.x AS y FROM a"), QStringList{"a.x as y"});
    EXPECT_TRUE(RozbierzZapytanie("SELECT a, b").isEmpty());
    EXPECT_EQ(RozbierzZapytanie("SELECT a, f(b, c FROM t"), QStringList{"a"});
}

TEST(FilterValues, AreStoredAndShownAsTheEditorKeepsThem)
{
    struct Case {
        const char *op;
        const char *typed;
        const char *stored;
        const char *shown;  // in the condition list
        const char *back;   // in the text box again
    };
    // LIKE text that does not already end in an asterisk is wrapped in one on each side, so abc
    // becomes '*abc*' and *abc becomes '**abc*'. Showing or decoding takes at most one asterisk
    // off each end, which is why '**abc*' reads *abc again. Other operators store the text between
    // quotes as typed, inner quotes included, and Is Null stores nothing.
    const Case cases[] = {
        {"LIKE", "abc", "'*abc*'", "'abc'", "abc"},
        {"LIKE", "abc*", "'abc*'", "'abc'", "abc"},
        {"LIKE", "*abc", "'**abc*'", "'*abc'", "*abc"},
        {"NOT LIKE", "abc", "'*abc*'", "'abc'", "abc"},
        {"=", "abc", "'abc'", "'abc'", "abc"},
        {"=", "O'Brien", "'O'Brien'", "'O'Brien'", "O'Brien"},
        {"Is Null", "abc", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.typed);
        const QString stored = encodeText(c.op, c.typed);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored));
        EXPECT_EQ(OpisWartosci(stored), QString::fromUtf8(c.shown));
        EXPECT_EQ(decodeText(stored), QString::fromUtf8(c.back));
    }
    // The decimal comma is stored as a point, and an empty number box counts as 0.
    EXPECT_EQ(encodeNumber("12,5"), "12.5");
    EXPECT_EQ(encodeNumber(""), "0");
    EXPECT_EQ(encodeDate(">=", QDate(2000, 9, 6)), "DateValue('06.09.2000')");
    EXPECT_EQ(OpisWartosci("DateValue('06.09.2000')"), "06.09.2000");
    EXPECT_EQ(decodeDate("DateValue('06.09.2000')"), QDate(2000, 9, 6));
    // This operator carries its own operand, so the date in the box is dropped and the stored
    // value stays empty.
    EXPECT_EQ(encodeDate("> Date()", QDate(2000, 9, 6)), "");
    EXPECT_EQ(OpisWartosci("True"), "Tak");
    EXPECT_EQ(OpisOperatora("> Date()"), "> dzisiaj");
    EXPECT_EQ(OpisOperatora(">="), ">=");

    FiltrWarunek w{"Wartość", ">", ">", "100.5", "kvkor.wartosc", "Or"};
    EXPECT_EQ(conditionEntryText(2, w), "2.\tlub Kolumna[Wartość] > 100.5");
    EXPECT_EQ(conditionEntryText(3, FiltrWarunek{}), "3.\tNowy warunek...");
}

TEST(FilterStore, KeepsConditionsInNumericOrderAndReplacesAFilterWhole)
{
    test::TempDir dir;
    settings::Registry reg(dir.file("registry.json"));
    FilterStore store(reg, kFiltry);

    QList<FiltrWarunek> twelve;
    // Twelve conditions are needed to show the order: sorted as text, keys 10 to 12 would come
    // before 2, and the list read back would differ from the one written.
    for (int i = 1; i <= 12; ++i)
        twelve << FiltrWarunek{"Numer", "=", "=", QString("'%1'").arg(i), "kvkor.numer", "And"};
    ASSERT_TRUE(store.write("Korespondencja", "Dwanaście", twelve));
    EXPECT_EQ(store.read("Korespondencja", "Dwanaście"), twelve);
    // The fallback "?" would come back if the key or its value were absent, so this also proves
    // that the tenth condition has a key named 10.
    EXPECT_EQ(reg.value(kFiltry + "\\Korespondencja\\Dwanaście\\10", "Operator opisowy", "?"), "=");

    // Fewer conditions under the same name leave no keys of the longer filter behind; a blank
    // condition (appended and never filled) is not written.
    ASSERT_TRUE(store.write("Korespondencja", "Dwanaście", {twelve.at(0), FiltrWarunek{}, twelve.at(2)}));
    // Keys are numbered by the conditions actually written, without gaps: the blank second one is
    // skipped and the third, '3', moves to key 2.
    EXPECT_EQ(reg.subkeys(kFiltry + "\\Korespondencja\\Dwanaście"), (QStringList{"1", "2"}));
    EXPECT_EQ(store.read("Korespondencja", "Dwanaście").at(1).value, "'3'");

    // A name that would nest keys is refused, and so is an empty one.
    EXPECT_FALSE(store.write("Korespondencja", "a\\b", twelve));
    EXPECT_FALSE(store.write("Korespondencja", "", twelve));
    EXPECT_FALSE(reg.keyExists(kFiltry + "\\Korespondencja\\a"));
    EXPECT_EQ(store.names("Korespondencja"), QStringList{"Dwanaście"});
    EXPECT_TRUE(store.names("Kontrahenci").isEmpty());

    EXPECT_TRUE(store.remove("Korespondencja", "Dwanaście"));
    EXPECT_TRUE(store.names("Korespondencja").isEmpty());
}

// A correspondence register with entries whose values the filters below pick out.
class FilterSqlTest : public ::testing::Test {
protected:
    FilterSqlTest()
    {
        schema::createDatabase(dir.file("firma.kvb"));
        d.open(dir.file("firma.kvb"));
        // The catalog must be set before filterColumns runs at the end of this constructor, since
        // the column kinds are taken from it.
        d.setCatalog(&schema::catalog());
        d.execute("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat')");
        d.execute("INSERT INTO swrko (Indrko, nazwa, rodzaj, Roboczy, NumAuto, NumSzablon) VALUES (1, 'R', 'O', -1, -1, 'Numer')");
        struct Row {
            const char *numer, *data, *nazkon;
            // Amounts are stored as integers of ten-thousandths, so 1005000 is 100.50 and 1005001
            // is 100.5001. Rows 1 and 2 therefore sit exactly on and just above the limit that the
            // filters use.
            qint64 value;
            const char *dataspr, *termspr;
            int wymodp;
        };
        const Row rows[] = {
            {"1", "2003-01-15", "abc sp.", 1005000, nullptr, "2026-12-20", 0},   // 100,50
            {"2", "2003-01-20", "Kowalski", 1005001, "2003-02-01", "2026-12-10", -1},
            {"3", "2003-02-01", "O'Brien", 0, nullptr, nullptr, 0},
            {"4", "2003-03-01", "x' OR 1=1 --", 2000000, "2003-03-05", "2026-12-15", 0},
            {"5", "2003-03-02", "50%", 0, "2003-03-05", nullptr, 0},
            {"6", "2003-03-03", "a_b", 0, "2003-03-05", nullptr, 0},
            {"7", "2003-03-04", "500", 0, "2003-03-05", nullptr, 0},
            {"8", "2003-03-05", "axb", 0, "2003-03-05", nullptr, 0},
        };
        // A null pointer in the table becomes an empty QVariant and so a NULL column, which the
        // "Is Null" case relies on.
        for (const Row &r : rows)
            d.execute("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Nazkon, Wartosc, Dataspr, Termspr, WymOdp) "
                      "VALUES (1, ?, ?, 2003, 1, 1, 'AD', '2003-01-01 10:00:00', ?, ?, ?, ?, ?)",
                      {r.numer, r.data, r.nazkon, r.value, r.dataspr ? QVariant(r.dataspr) : QVariant(),
                       r.termspr ? QVariant(r.termspr) : QVariant(), r.wymodp});
        q.from = "kvkor";
        q.columns = {{"kvkor.Numer", "Numer"},
                     {"kvkor.Data", "Data", "dd.MM.yyyy"},
                     {"kvkor.Nazkon", "Kontrahent"},
                     {"kvkor.Wartosc", "Wartość", "#,##0.00"},
                     {"kvkor.Dataspr", "Data zał. sprawy", "dd.MM.yyyy"},
                     {"kvkor.Termspr", "Term.sprawy", "dd.MM.yyyy"},
                     {"kvkor.WymOdp", "Wymagana odpowiedź"}};
        q.key = {"kvkor.Numer"};
        columns = filterColumns(q, d.catalog());
    }

    // The numbers of the entries the filter lets through, in number order.
    QStringList numbers(const AppliedFilter &f)
    {
        QStringList out;
        // The condition is pasted in as text while its values are bound in order, so this
        // statement must have no placeholders of its own. Numer is cast because as text "10" would
        // sort before "2".
        d.forEachRow("SELECT Numer FROM kvkor WHERE " + f.condition.sql + " ORDER BY CAST(Numer AS INTEGER)", f.condition.values,
                     [&out](const QVariantList &row) {
                         out << row.at(0).toString();
                         return true;
                     });
        return out;
    }

    // Members are destroyed in reverse order, so the database is gone before the directory holding
    // its file; keep dir declared first.
    test::TempDir dir;
    db::Database d;
    grid::ListQuery q;
    QList<FilterColumn> columns;
};

TEST_F(FilterSqlTest, ColumnsTakeTheirKindsFromTheTables)
{
    ASSERT_EQ(columns.size(), 7);
    EXPECT_EQ(columns.at(1).kind, FieldKind::Date);
    EXPECT_EQ(columns.at(2).kind, FieldKind::Text);
    EXPECT_EQ(columns.at(3).kind, FieldKind::Number);
    EXPECT_TRUE(columns.at(3).money);
    EXPECT_EQ(columns.at(6).kind, FieldKind::Boolean);
    // The field is in lower case although the query says kvkor.Wartosc, matching the form in which
    // conditions store it.
    EXPECT_EQ(columns.at(3).field, "kvkor.wartosc");
}

TEST_F(FilterSqlTest, StoredFiltersSelectTheRowsAndDescribeThemselves)
{
    struct Case {
        const char *name;
        QList<FiltrWarunek> conditions;
        QStringList expected;
        QString description;
    };
    const FiltrWarunek above{"Wartość", ">", ">", "100.5", "kvkor.wartosc", "And"};
    // In "and before or" the conditions mean above OR (date AND like abc): rows 2 and 4 pass by
    // amount, and row 1, the only one with abc, is from January. In the narrower case row 1 passes
    // by its name alone; grouping from left to right would demand the amount too and leave just
    // row 4. NOT LIKE '*b*' also drops O'Brien, since matching ignores case.
    const Case cases[] = {
        {"amount above", {above}, {"2", "4"}, "Wartość > 100.5; "},
        // And binds before Or: (above AND like abc) OR date >= 01.02.2003.
        {"and before or",
         {above, {"Data", ">=", ">=", "DateValue('01.02.2003')", "kvkor.data", "Or"},
          {"Kontrahent", "LIKE", "podobna do", "'*abc*'", "kvkor.nazkon", "And"}},
         {"2", "4"},
         "Wartość > 100.5; Data >= DateValue('01.02.2003'); Kontrahent podobna do '*abc*'; "},
        {"and before or, narrower",
         {{"Kontrahent", "LIKE", "podobna do", "'*abc*'", "kvkor.nazkon", "And"},
          {"Data", ">=", ">=", "DateValue('01.03.2003')", "kvkor.data", "Or"},
          {"Wartość", ">", ">", "100.5", "kvkor.wartosc", "And"}},
         {"1", "4"},
         {}},
        {"empty date", {{"Data zał. sprawy", "Is Null", "pusta", "", "kvkor.dataspr", "And"}}, {"1", "3"}, "Data zał. sprawy pusta ; "},
        {"after today", {{"Term.sprawy", "> Date()", "> dzisiaj", "", "kvkor.termspr", "And"}}, {"1", "4"}, {}},
        {"first stored with Or", {{"Wartość", ">", ">", "100.5", "kvkor.wartosc", "Or"}}, {"2", "4"}, {}},
        {"boolean", {{"Wymagana odpowiedź", "=", "=", "True", "kvkor.wymodp", "And"}}, {"2"}, "Wymagana odpowiedź = Tak; "},
        {"not like", {{"Kontrahent", "NOT LIKE", "niepodobna do", "'*b*'", "kvkor.nazkon", "And"}}, {"2", "4", "5", "7"}, {}},
        {"aggregate left out", {{"Suma", ">", ">", "1", "sum(kvkor.wartosc)", "And"}, above}, {"2", "4"}, "Wartość > 100.5; "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AppliedFilter> f = buildFilter(c.conditions, columns, kToday);
        // Must stay an ASSERT: the lines below dereference the optional.
        ASSERT_TRUE(f);
        EXPECT_EQ(numbers(*f), c.expected);
        // An empty description in a case means it is not compared, not that an empty one is
        // expected.
        if (!c.description.isEmpty()) {
            EXPECT_EQ(f->description, c.description);
        }
    }
}

TEST_F(FilterSqlTest, ValuesAreBoundSoQuotesAndWildcardsMatchOnlyThemselves)
{
    // Just the outermost quotes delimit a value; those inside belong to it. The first four entries
    // are compared with "=", the last two with LIKE.
    const QString quoted[] = {"'O'Brien'", "'x' OR 1=1 --'", "'50%'", "'a_b'", "'*50%*'", "'*a_b*'"};
    // Were % and _ left as SQL wildcards, '*50%*' would also find row 7 (500) and '*a_b*' row 8
    // (axb).
    const QStringList expected[] = {{"3"}, {"4"}, {"5"}, {"6"}, {"5"}, {"6"}};
    QString statement;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(quoted[i].toStdString());
        const QString op = i < 4 ? "=" : "LIKE";
        const std::optional<AppliedFilter> f =
            buildFilter({{"Kontrahent", op, OpisOperatora(op), quoted[i], "kvkor.nazkon", "And"}}, columns, kToday);
        ASSERT_TRUE(f);
        EXPECT_EQ(numbers(*f), expected[i]);
        if (i < 4) {
            if (statement.isEmpty())
                statement = f->condition.sql;
            // The SQL must be identical for all four "=" values, which shows that the value
            // travels in the bindings and does not shape the statement.
            EXPECT_EQ(f->condition.sql, statement);
        }
    }
}

TEST_F(FilterSqlTest, AConditionThatDoesNotFitTheListIsRefused)
{
    const FiltrWarunek good{"Wartość", ">", ">", "100.5", "kvkor.wartosc", "And"};
    const QList<FiltrWarunek> bad = {
        {"Wartość", ">", ">", "100.5", "kvkor.wartosc; DROP TABLE kvkor", "And"},  // not a column of the list
        {"Wartość", "> 0 OR 1 =", ">", "100.5", "kvkor.wartosc", "And"},         // not an operator of ours
        {"Wartość", "LIKE", "podobna do", "'1'", "kvkor.wartosc", "And"},         // not for a number
        {"Wartość", ">", ">", "100.5 OR 1=1", "kvkor.wartosc", "And"},            // no number
        {"Data", "=", "=", "DateValue('31.02.2003')", "kvkor.data", "And"},       // no date
        {"Kontrahent", "=", "=", "abc", "kvkor.nazkon", "And"},                   // no text literal
        {"Wymagana odpowiedź", "=", "=", "", "kvkor.wymodp", "And"},             // yes/no without its value
        {},                                                                       // never filled
    };
    for (const FiltrWarunek &w : bad) {
        SCOPED_TRACE(w.field.toStdString() + " " + w.comparison.toStdString() + " " + w.value.toStdString());
        // The valid condition goes first, so the throw can come only from the second, and one bad
        // condition refuses the whole filter instead of being skipped.
        EXPECT_THROW(buildFilter({good, w}, columns, kToday), FilterError);
    }
    FiltrWarunek badJoin = good;
    // The altered join sits on the second condition, where it would really link two conditions.
    badJoin.logicalOperator = "Or 1=1 Or";
    EXPECT_THROW(buildFilter({good, badJoin}, columns, kToday), FilterError);
    // Only conditions on aggregates: nothing to apply.
    EXPECT_FALSE(buildFilter({{"Suma", ">", ">", "1", "sum(kvkor.wartosc)", "And"}}, columns, kToday));
    // No conditions at all gives an empty optional without throwing, so callers must tell "nothing
    // to filter" apart from FilterError.
    EXPECT_FALSE(buildFilter({}, columns, kToday));
}

}  // namespace
}  // namespace kv::lists
