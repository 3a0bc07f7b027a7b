/*
 * Checks the helpers that turn field values into display and storage forms, peek at neighbouring
 * rows and validate a record before it is saved. The pure conversions run on tables of literal
 * cases, while the row helpers need the test database behind DbTest. Validation takes its rules
 * from a catalog and tells the user through the fixture's dialogs, whereas a wrong table or field
 * name goes to its error reports. The tests therefore look at both channels, and at which one
 * stayed silent.
 */
#include "lists/records.h"

#include "core/core_fixture.h"
#include "platform/db/db_fixture.h"

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

TEST(Records, PeriodSplit)
{
    // Month and year are judged separately: "300.2024" exceeds the 255 a quint8 can hold, so the
    // month keeps its old value while the year still becomes 2024. A Null period is different from
    // a malformed one, as it sets both to 0.
    const struct {
        QVariant period;
        int month;
        int year;
    } cases[] = {
        {QStringLiteral("3.2024"), 3, 2024},
        {QStringLiteral("12.1999"), 12, 1999},
        {QVariant(), 0, 0},
        {QStringLiteral("2024"), 7, 2001},    // no point: unchanged
        {QStringLiteral(".2024"), 7, 2001},   // point first: unchanged
        {QStringLiteral("300.2024"), 7, 2024},  // the month does not fit: only it stays
        {QStringLiteral("3.x"), 3, 2001},
    };
    for (const auto &c : cases) {
        // Neither starting value is an expected parse result, so a 7 or 2001 afterwards shows that
        // the output was left alone.
        quint8 month = 7;
        qint16 year = 2001;
        OkresSplit(c.period, month, year);
        EXPECT_EQ(month, c.month) << c.period.toString().toStdString();
        EXPECT_EQ(year, c.year) << c.period.toString().toStdString();
    }
}

TEST(Records, PathSplitAtEitherSeparator)
{
    const struct {
        const char *path;
        const char *folder;
        const char *file;
    } cases[] = {
        {"C:\\Dokumenty\\pismo.doc", "C:\\Dokumenty", "pismo.doc"},
        {"/home/ola/skany/skan 1.png", "/home/ola/skany", "skan 1.png"},
        {"<Dokumenty>\\umowy/umowa.pdf", "<Dokumenty>\\umowy", "umowa.pdf"},
        {"pismo.doc", "", "pismo.doc"},
        {"/pismo.doc", "", "pismo.doc"},
    };
    for (const auto &c : cases) {
        // The folder starts non-empty to prove that a path without one clears the old value
        // instead of leaving it.
        QString folder = QStringLiteral("stary"), file;
        PathSplit(QString::fromUtf8(c.path), folder, file);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.path;
    }
}

// Empty text becomes Null for storage, but zero, as text or as a number, is a real value and must
// survive with its type.
TEST(Records, TextToRstAndBack)
{
    EXPECT_FALSE(TextToRst(QString()).isValid());
    EXPECT_FALSE(TextToRst(QStringLiteral("")).isValid());
    EXPECT_EQ(TextToRst(QStringLiteral("0")), QVariant(QStringLiteral("0")));
    EXPECT_EQ(TextToRst(0), QVariant(0));
    EXPECT_FALSE(TextToRst(QVariant()).isValid());
}

class RecordsDb : public test::DbTest {};

TEST_F(RecordsDb, NextValueOfTheNeighbour)
{
    for (const char *name : {"A", "B", "C"})
        addPerson(QString::fromUtf8(name));
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT Indos, Nazwa FROM osoby ORDER BY Nazwa"));
    rs.moveNext();  // B
    // The peek must leave the recordset on the row it started from, hence the check of the current
    // name after it.
    EXPECT_EQ(RstNextValue(rs, QStringLiteral("Nazwa")), QVariant(QStringLiteral("C")));
    EXPECT_EQ(rs.value(QStringLiteral("Nazwa")).toString(), QStringLiteral("B"));
    rs.moveLast();  // C: the row before it
    EXPECT_EQ(RstNextValue(rs, QStringLiteral("Nazwa")), QVariant(QStringLiteral("B")));
    EXPECT_EQ(rs.value(QStringLiteral("Nazwa")).toString(), QStringLiteral("C"));

    // With a single row there is neither a next nor a previous one, so the result is nullopt,
    // which differs from a neighbour holding Null.
    db::Recordset one = db.openRecordset(QStringLiteral("SELECT Nazwa FROM osoby WHERE Nazwa = 'A'"));
    EXPECT_FALSE(RstNextValue(one, QStringLiteral("Nazwa")).has_value());
}

TEST_F(RecordsDb, FieldsForDisplay)
{
    // Kwota is stored in ten-thousandths: 17345000 / 10000 is shown as "1734,5", with a decimal
    // comma and no trailing zeros. The stored -1 of Aktywny comes out as 1, and the columns left
    // out here, Miasto and Wiek, come out as invalid variants.
    db.execute(QStringLiteral("INSERT INTO osoby (Nazwa, Aktywny, Kwota, Data) VALUES ('X', -1, 17345000, '2024-03-05')"));
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT Nazwa, Miasto, Aktywny, Kwota, Data, Wiek FROM osoby"));
    EXPECT_EQ(RstToText(rs.field(QStringLiteral("Nazwa"))), QVariant(QStringLiteral("X")));
    EXPECT_FALSE(RstToText(rs.field(QStringLiteral("Miasto"))).isValid());
    EXPECT_EQ(RstToText(rs.field(QStringLiteral("Aktywny"))), QVariant(1));
    EXPECT_EQ(RstToText(rs.field(QStringLiteral("Kwota"))), QVariant(QStringLiteral("1734,5")));
    EXPECT_EQ(RstToText(rs.field(QStringLiteral("Data"))), QVariant(QStringLiteral("05.03.2024")));
    EXPECT_FALSE(RstToText(rs.field(QStringLiteral("Wiek"))).isValid());
}

class RstCheckTest : public test::CoreTest {
protected:
    db::Catalog catalog = test::sampleCatalog();
};

TEST_F(RstCheckTest, FirstFailingFieldIsTold)
{
    // A small catalog covering the rules under test: nazwa is required and carries a validation
    // text, which replaces the field name in messages, while EMail may be Null but not empty. Both
    // labels are shown in capitals.
    db::Catalog withText({[] {
        db::TableDef t;
        t.name = QStringLiteral("swkom");
        t.columns = {db::col::counter(QStringLiteral("Indkom")),
                     db::col::withRule(db::col::text(QStringLiteral("nazwa"), 40, true, false), QString(),
                                       QStringLiteral("Nazwa działu")),
                     db::col::text(QStringLiteral("EMail"), 60, false, false)};
        return t;
    }()});
    // Fields are checked in the record's order and only the first failure is told: in the first
    // case the empty EMail would fail too, but nazwa comes before it. A Null in the counter Indkom
    // passes.
    const struct {
        const char *name;
        FieldValues record;
        const char *message;  // nullptr: the record passes
    } cases[] = {
        {"required Null, told by the validation text",
         {{QStringLiteral("Indkom"), QVariant()}, {QStringLiteral("nazwa"), QVariant()}, {QStringLiteral("EMail"), QStringLiteral("")}},
         "Wymagane jest wprowadzenie danych do pola [NAZWA DZIAŁU]. Wprowadź dane i spróbuj ponownie."},
        {"empty text where none is allowed, not required",
         {{QStringLiteral("nazwa"), QStringLiteral("Kadry")}, {QStringLiteral("EMail"), QStringLiteral("")}},
         "Pole [EMAIL] nie może być puste. Wprowadź dane i spróbuj ponownie."},
        {"the fields of the record before in another order",
         {{QStringLiteral("EMail"), QStringLiteral("kadry@firma.pl")}, {QStringLiteral("nazwa"), QStringLiteral("")}},
         "Pole [NAZWA DZIAŁU] nie może być puste. Wprowadź dane i spróbuj ponownie."},
        {"fields out of the table's order, one named in other case",
         {{QStringLiteral("NAZWA"), QStringLiteral("Kadry")}, {QStringLiteral("Indkom"), QVariant()}, {QStringLiteral("EMail"), QStringLiteral("")}},
         "Pole [EMAIL] nie może być puste. Wprowadź dane i spróbuj ponownie."},
        {"every field passes",
         {{QStringLiteral("Indkom"), QVariant()}, {QStringLiteral("nazwa"), QStringLiteral("Kadry")}, {QStringLiteral("EMail"), QVariant()}},
         nullptr},
    };
    // The second round finds the fields where the first left them.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            dialogs.clear();
            // The table is asked for in capitals although the catalog holds "swkom", so its name
            // must match regardless of case.
            EXPECT_EQ(RstCheck(withText, QStringLiteral("SWKOM"), c.record, dialogs), c.message == nullptr) << c.name;
            if (c.message == nullptr) {
                EXPECT_TRUE(dialogs.shown().isEmpty()) << c.name;
                continue;
            }
            // The assertion stops the test here when no message was shown, since the checks below
            // read the last one.
            ASSERT_EQ(dialogs.shown().size(), 1) << c.name;
            EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
            EXPECT_TRUE(dialogs.last().title.isEmpty());
        }
    }
    // Data refused by a rule is the user's matter and must not be logged as a program error.
    EXPECT_TRUE(errors.reports.isEmpty());
}

TEST_F(RstCheckTest, UnknownTableOrFieldIsReported)
{
    // Both calls refuse the record and file one report each, without a dialog, because the user
    // could not correct a wrong name.
    EXPECT_FALSE(RstCheck(catalog, QStringLiteral("nie_ma"), FieldValues{}, dialogs));
    EXPECT_FALSE(RstCheck(catalog, QStringLiteral("osoby"), FieldValues{{QStringLiteral("Obcy"), 1}}, dialogs));
    EXPECT_EQ(errors.procedures(), (QStringList{QStringLiteral("RstCheck"), QStringLiteral("RstCheck")}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(RstCheckTest, RowBeingAdded)
{
    test::TempDir dbDir;
    db::Database db;
    db.create(dbDir.file(QStringLiteral("a.kvb")));
    // The tables are built from the same catalog that the check reads, so the recordset's fields
    // match its definitions.
    for (const db::TableDef &t : catalog.tables())
        db.execute(db::createTableSql(t));
    db.setCatalog(&catalog);
    db::Recordset rs = db.openTable(QStringLiteral("osoby"));
    rs.addNew();
    // The check also accepts an open recordset and reads the values of the row being added, before
    // any update has stored it.
    EXPECT_FALSE(RstCheck(catalog, QStringLiteral("osoby"), rs, dialogs));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral(
                                      "Wymagane jest wprowadzenie danych do pola [NAZWA]. Wprowadź dane i spróbuj ponownie.")});
    // Filling this one field is enough to pass, so the other fields of a new row may stay as
    // addNew left them.
    rs.setValue(QStringLiteral("Nazwa"), QStringLiteral("Ola"));
    EXPECT_TRUE(RstCheck(catalog, QStringLiteral("osoby"), rs, dialogs));
    EXPECT_TRUE(errors.reports.isEmpty());
}

}  // namespace
}  // namespace kv::lists
