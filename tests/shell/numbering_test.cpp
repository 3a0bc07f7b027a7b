/*
 * Checks the numbering of documents: building a number from a template, splitting and joining
 * templates, and proposing the next number of a register from the rows of a SQLite database. The
 * formatting tests need no database, while the fixture creates a new company database for each
 * test and fills it with registers and documents. Later tests cover closed periods, document keys
 * and the values returned when a table is gone. The last group records the SQL that a call runs
 * and reads its query plans, to show that the routines seek through indexes and do not read whole
 * tables. There the recorder must be created after the rows are added, or the inserts would be
 * recorded too.
 */
#include "shell/numbering.h"

#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include "support/test_dirs.h"
#include "support/text.h"

#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace kv;
using namespace kv::shell;

namespace {

// The usual date of these tests. Its one-digit month shows that the month is padded: 3 becomes 03.
const QDate kMarch(2024, 3, 15);


// ---- formatting and the "no number" contract ---------------------------------------------

TEST(NumberUtworzTest, FormatsTemplates)
{
    struct Case {
        const char16_t *numberTemplate;
        qint32 sequence;
        QDate date;
        const char16_t *number;
    };
    // Numer becomes the plain sequence, Miesiąc the month in two digits, and Rok[4] and Rok[2] the
    // year. Rok[4] pads but does not cut, so 999 gives 0999 and 12345 stays whole; Rok[2] takes
    // the last two digits, 45 of 12345. A word without its full form, such as "Rok[", is left as
    // text.
    const Case cases[] = {
        {u"Numer/Miesiąc/Rok[4]", 7, kMarch, u"7/03/2024"},
        {u"Numer/Rok[2]/KOR", 7, kMarch, u"7/24/KOR"},
        {u"Numer", 7, kMarch, u"7"},
        {u"Numer/Rok[4]/Miesiąc", 120, QDate(2025, 11, 2), u"120/2025/11"},
        {u"Numer/Rok[2]", 3, QDate(2005, 1, 1), u"3/05"},
        {u"Numer", 7, QDate(), u"7"},  // no date part, so no date needed
        // A date part anywhere once the template has it after a slash; not without that.
        {u"Miesiąc-Numer/Miesiąc", 7, kMarch, u"03-7/03"},
        {u"Numer-Miesiąc/Rok[2]", 7, kMarch, u"7-Miesiąc/24"},
        {u"NumerNumer/Rok[4]Rok[4]", 12, QDate(999, 5, 1), u"1212/09990999"},
        {u"Numer/Rok[2]/Rok[4]", -4, QDate(12345, 1, 1), u"-4/45/12345"},
        {u"Nume/Rok[", 7, kMarch, u"Nume/Rok["},
    };
    for (const Case &c : cases) {
        // Names the template in a failure, which the compared numbers alone would not show.
        SCOPED_TRACE(str(QString::fromUtf16(c.numberTemplate)));
        EXPECT_EQ(str(NumberUtworz(c.sequence, c.date, QString::fromUtf16(c.numberTemplate))),
                  str(QString::fromUtf16(c.number)));
    }
}

// Two ways to fail: a null template, and a date part with an invalid date. Both return the same
// error text and report once each.
TEST(NumberUtworzTest, FailureIsReportedAndIsNoNumber)
{
    QStringList reported;
    // The first callback receives errors with the procedure's name, the second warnings. The
    // second is left empty here.
    const NumberingReport report{[&](const QString &procedure, const db::Error &) { reported << procedure; }, {}};
    const QString nullTemplate = NumberUtworz(7, kMarch, QString(), report);
    const QString noDate = NumberUtworz(7, QDate(), QStringLiteral("Numer/Rok[4]"), report);
    EXPECT_EQ(str(nullTemplate), "? - błąd");
    EXPECT_EQ(str(noDate), "? - błąd");
    EXPECT_EQ(reported, QStringList({QStringLiteral("NumberUtworz"), QStringLiteral("NumberUtworz")}));
    // The error text can end up where a number is expected, so it has to fail the validity check.
    EXPECT_FALSE(isValidNumber(nullTemplate));
}

TEST(NumberContractTest, NoNumberTextsAreNeverValidNumbers)
{
    EXPECT_TRUE(isValidNumber(u"7/24/KOR"));
    EXPECT_TRUE(isValidNumber(u"12a"));
    // The error texts, empty text and blanks are refused, and spaces around the question mark do
    // not turn it into a number.
    for (const QStringView text : {QStringView(u"?"), QStringView(u"? - błąd"), QStringView(u""), QStringView(u"  "),
                                   QStringView(u" ? ")}) {
        EXPECT_FALSE(isValidNumber(text)) << str(text.toString());
    }
}

// ---- template parts for the register dialogs ------------------------------------------------

TEST(NumerSzablonTest, SplitsTemplates)
{
    using Opt = std::optional<QString>;
    // Each part has three states: a value to show, empty text that clears the control, and no
    // value, which leaves the control as it is.
    struct Case {
        QString numberTemplate;
        Opt second, third, text;
    };
    // In "Numer/Rok[2]/KOR" the date part keeps its slash while the text loses it: second is
    // "/Rok[2]" and text is "KOR". When two date parts end the template, text has no value; when
    // there are fewer, it is empty.
    const Case cases[] = {
        {QStringLiteral("Numer/Miesiąc/Rok[4]"), QStringLiteral("/Miesiąc"), QStringLiteral("/Rok[4]"), std::nullopt},
        {QStringLiteral("Numer/Rok[4]"), QStringLiteral("/Rok[4]"), std::nullopt, QString()},
        {QStringLiteral("Numer/Rok[2]/KOR"), QStringLiteral("/Rok[2]"), std::nullopt, QStringLiteral("KOR")},
        {QStringLiteral("Numer/Rok[2]/Miesiąc/AB"), QStringLiteral("/Rok[2]"), QStringLiteral("/Miesiąc"), QStringLiteral("AB")},
        {QStringLiteral("Numer/A"), std::nullopt, std::nullopt, QStringLiteral("A")},
        {QStringLiteral("Numer"), std::nullopt, std::nullopt, QString()},
        {QString(), std::nullopt, std::nullopt, std::nullopt},  // changes nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.numberTemplate));
        const NumberTemplateParts parts = NumerSzablonPodziel(c.numberTemplate);
        EXPECT_EQ(parts.second, c.second);
        EXPECT_EQ(parts.third, c.third);
        // Compared apart from the content, because value_or in the next line makes a missing text
        // and an empty one look the same.
        EXPECT_EQ(parts.text.has_value(), c.text.has_value());
        EXPECT_EQ(parts.text.value_or(QString()), c.text.value_or(QString()));
    }
}

TEST(NumerSzablonTest, JoinsParts)
{
    // Date parts bring their own slash, and the join adds one only before a text that is not
    // empty. That is why "A" gives "Numer/A" and empty parts give "Numer" alone.
    const QString numer = QStringLiteral("Numer");
    EXPECT_EQ(str(NumerSzablonZloz(numer, QStringLiteral("/Miesiąc"), QStringLiteral("/Rok[4]"), QString())),
              "Numer/Miesiąc/Rok[4]");
    EXPECT_EQ(str(NumerSzablonZloz(numer, QString(), QString(), QStringLiteral("A"))), "Numer/A");
    EXPECT_EQ(str(NumerSzablonZloz(numer, QString(), QString(), QString())), "Numer");
    EXPECT_EQ(str(NumerSzablonZloz(numer, QStringLiteral("/Rok[2]"), QString(), QStringLiteral("KOR"))), "Numer/Rok[2]/KOR");
}

// Every template the dialogs can build splits into cleared controls and joins back unchanged.
TEST(NumerSzablonTest, DialogTemplatesSurviveSplitAndJoin)
{
    // Four choices for each date part and four texts make 64 templates, including those with the
    // second part empty and the third set.
    const QStringList dateParts = {QString(), QStringLiteral("/Miesiąc"), QStringLiteral("/Rok[4]"), QStringLiteral("/Rok[2]")};
    const QStringList texts = {QString(), QStringLiteral("A"), QStringLiteral("KOR"), QStringLiteral("Zak12")};
    for (const QString &second : dateParts) {
        for (const QString &third : dateParts) {
            for (const QString &text : texts) {
                const QString built = NumerSzablonZloz(QStringLiteral("Numer"), second, third, text);
                const NumberTemplateParts parts = NumerSzablonPodziel(built);
                // A missing part is joined as empty, as a cleared control would be. The templates
                // are compared, not the parts, since a lone third part comes back from the split
                // as the second.
                const QString again = NumerSzablonZloz(QStringLiteral("Numer"), parts.second.value_or(QString()),
                                                       parts.third.value_or(QString()), parts.text.value_or(QString()));
                EXPECT_EQ(str(again), str(built));
            }
        }
    }
}

// ---- numbering on a company database --------------------------------------------------------

class NumberingTest : public ::testing::Test {
protected:
    // Each test gets its own database file. The office row comes first, because addEntry writes
    // office 1 into each document.
    void SetUp() override
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        database.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    }

    // Adds a correspondence register and returns its key. The running count in the name keeps the
    // names of several registers in one test different.
    qint32 addRegister(const QString &numberTemplate, bool monthly, bool automatic = true)
    {
        database.execute(QStringLiteral("INSERT INTO swrko (nazwa, rodzaj, NumAuto, NumSzablon, NumMiesieczna) "
                                        "VALUES (?, 'O', ?, ?, ?)"),
                         {QStringLiteral("Rejestr %1").arg(++registers), automatic, numberTemplate, monthly});
        // Read directly after the insert, since a later insert on this connection would replace
        // it.
        return qint32(database.lastInsertId());
    }

    // Year and month are stored beside the date and are taken from it here, so the three always
    // agree. The closed flag goes into wskzam.
    void addEntry(qint32 reg, const QString &number, const QDate &date, bool closed = false)
    {
        database.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, wskzam) "
                                        "VALUES (?, ?, ?, ?, ?, 1, 'AD', '2024-01-01 10:00:00', ?)"),
                         {reg, number, date, date.year(), date.month(), closed});
    }

    QString next(qint32 reg, const QDate &date) { return NumerNastepny(database, RegisterKind::Correspondence, reg, date); }

    test::TempDir dir;
    // Declared after the directory and so destroyed before it: the database is let go before its
    // file is removed.
    db::Database database;
    int registers = 0;
};

// The proposal goes by the numeric value of the numbers, within the month or the year, and
// skips a number that any document of the register carries.
TEST_F(NumberingTest, NextNumberFollowsTheLastOfItsPeriod)
{
    using Rows = std::vector<std::pair<const char16_t *, QDate>>;
    // Documents as pairs of number and date, the register's settings, and the number expected for
    // a new document on the given date.
    struct Case {
        const char *name;
        const char16_t *numberTemplate;
        bool monthly;
        Rows rows;
        QDate date;
        const char16_t *expected;
    };
    // With 1, 2 and 4 taken in 2024 and no year in the template, 2025 would start at 1. That is
    // taken, so the proposal is the highest number plus one: 5, not the gap at 3. With the year in
    // the template only 2024 counts: 1/2024 is taken, 7/2024 is the highest, 9/2023 is ignored,
    // and 8/2024 follows.
    const Case cases[] = {
        {"after 9 and 10 comes 11", u"Numer/Miesiąc/Rok[4]", true,
         {{u"9/03/2024", QDate(2024, 3, 1)}, {u"10/03/2024", QDate(2024, 3, 2)}}, kMarch, u"11/03/2024"},
        {"numeric, not text order (2 sorts after 10 as text)", u"Numer/Miesiąc/Rok[4]", true,
         {{u"2/03/2024", QDate(2024, 3, 1)}, {u"10/03/2024", QDate(2024, 3, 2)}}, kMarch, u"11/03/2024"},
        {"monthly numbering restarts in a new month", u"Numer/Miesiąc/Rok[4]", true,
         {{u"5/02/2024", QDate(2024, 2, 28)}}, QDate(2024, 3, 1), u"1/03/2024"},
        {"yearly numbering continues across months", u"Numer/Miesiąc/Rok[4]", false,
         {{u"12/02/2024", QDate(2024, 2, 20)}}, QDate(2024, 3, 1), u"13/03/2024"},
        {"yearly numbering restarts in January", u"Numer/Miesiąc/Rok[4]", false,
         {{u"12/12/2024", QDate(2024, 12, 30)}}, QDate(2025, 1, 2), u"1/01/2025"},
        {"a letter after the number counts as the number", u"Numer", false, {{u"12a", QDate(2024, 3, 1)}}, kMarch, u"13"},
        {"a new year goes on after the highest number of earlier years, not into a gap", u"Numer", false,
         {{u"1", QDate(2024, 5, 1)}, {u"2", QDate(2024, 5, 2)}, {u"4", QDate(2024, 5, 3)}}, QDate(2025, 1, 2), u"5"},
        {"a template with the year repeats only its own year's numbers", u"Numer/Rok[4]", true,
         {{u"1/2024", QDate(2024, 2, 1)}, {u"7/2024", QDate(2024, 2, 2)}, {u"9/2023", QDate(2023, 5, 2)}}, kMarch, u"8/2024"},
        {"then the highest number of the new year leads", u"Numer", false,
         {{u"1", QDate(2024, 5, 1)}, {u"2", QDate(2024, 5, 2)}, {u"5", QDate(2025, 1, 3)}}, QDate(2025, 1, 4), u"6"},
        {"a template without Numer gives its one number", u"KOR/Rok[4]", false, {}, kMarch, u"KOR/2024"},
        {"and no number once that is taken", u"KOR/Rok[4]", false, {{u"KOR/2024", QDate(2024, 1, 5)}}, kMarch, u"?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new register in the same database, so the rows of earlier cases remain
        // and must not affect the result.
        const qint32 reg = addRegister(QString::fromUtf16(c.numberTemplate), c.monthly);
        for (const auto &[number, date] : c.rows)
            addEntry(reg, QString::fromUtf16(number), date);
        EXPECT_EQ(str(next(reg, c.date)), str(QString::fromUtf16(c.expected)));
    }
}

TEST_F(NumberingTest, NextNumberWithoutAutomaticNumberingOrSettings)
{
    const qint32 manual = addRegister(QStringLiteral("Numer"), false, false);
    const qint32 empty = addRegister(QString(), false);
    // Manual numbering gives empty text, for the user to fill in. A missing template or an unknown
    // register gives "?", which is no valid number.
    EXPECT_EQ(next(manual, kMarch), QString());
    EXPECT_EQ(str(next(empty, kMarch)), "?");
    EXPECT_EQ(str(next(999, kMarch)), "?");

    // Filled with a value of its own beforehand, to show which of the failed reads below change
    // the settings.
    NumerSzablon settings;
    settings.NumSzablon = QStringLiteral("x");
    // Without a register the settings stay untouched.
    EXPECT_FALSE(NumerSzablonOdczyt(database, RegisterKind::Correspondence, std::nullopt, settings));
    EXPECT_EQ(str(settings.NumSzablon), "x");
    // An unknown register also fails, but it resets the settings to the default template.
    EXPECT_FALSE(NumerSzablonOdczyt(database, RegisterKind::Correspondence, 999, settings));
    EXPECT_EQ(str(settings.NumSzablon), "Numer");
    ASSERT_TRUE(NumerSzablonOdczyt(database, RegisterKind::Correspondence, manual, settings));
    EXPECT_FALSE(settings.NumAuto);
    EXPECT_FALSE(settings.NumMiesieczna);
}

TEST_F(NumberingTest, LastNumberOfAPeriod)
{
    // Yearly numbering, so the February document counts when a March date is asked for.
    const qint32 reg = addRegister(QStringLiteral("Numer/Miesiąc/Rok[4]"), false);
    addEntry(reg, QStringLiteral("9/03/2024"), QDate(2024, 3, 5));
    addEntry(reg, QStringLiteral("10/02/2024"), QDate(2024, 2, 10));
    // The highest number of the register but from another year; it must not lead in 2024.
    addEntry(reg, QStringLiteral("40/12/2023"), QDate(2023, 12, 10));

    // Starts at a value the call cannot leave in place unnoticed, as the results expected below
    // are 10 and 0.
    qint32 sequence = -1;
    QDate date;
    // Formatted with the last document's own date, February.
    EXPECT_EQ(str(NumerOstatni(database, RegisterKind::Correspondence, reg, kMarch, sequence, date)), "10/02/2024");
    EXPECT_EQ(sequence, 10);
    EXPECT_EQ(date, QDate(2024, 2, 10));

    // A year without documents returns sequence 0, formatted with the date asked for, and a fixed
    // date in place of a document's own.
    EXPECT_EQ(str(NumerOstatni(database, RegisterKind::Correspondence, reg, QDate(2022, 6, 1), sequence, date)), "0/06/2022");
    EXPECT_EQ(sequence, 0);
    EXPECT_EQ(date, QDate(2000, 12, 31));

    QStringList warnings;
    // Only the warning callback is set: a register without a definition is a warning to the user
    // and no database error.
    const NumberingReport report{{}, [&](const QString &message) { warnings << message; }};
    EXPECT_EQ(NumerOstatni(database, RegisterKind::Correspondence, 999, kMarch, sequence, date, report), QString());
    EXPECT_EQ(warnings, QStringList{missingDefinitionMessage()});

    // This one goes by the date and not by the number: 9/03/2024 of 5 March is later than
    // 10/02/2024, although 10 is higher. It returns the number as stored.
    EXPECT_EQ(str(NumerOstatniKartoteki(database, RegisterKind::Correspondence, reg, date)), "9/03/2024");
    EXPECT_EQ(date, QDate(2024, 3, 5));
    const qint32 empty = addRegister(QStringLiteral("Numer"), false);
    EXPECT_EQ(NumerOstatniKartoteki(database, RegisterKind::Correspondence, empty, date), QString());
    EXPECT_EQ(date, QDate(2000, 12, 31));
}

TEST_F(NumberingTest, ClosedMonth)
{
    // The second register has a closed document in May, so the open May of the first shows that
    // registers are kept apart.
    const qint32 reg = addRegister(QStringLiteral("Numer"), true);
    const qint32 other = addRegister(QStringLiteral("Numer"), true);
    // A closed and an open document in the same month: one closed row is enough to close March for
    // the register.
    addEntry(reg, QStringLiteral("1"), QDate(2024, 3, 1), true);
    addEntry(reg, QStringLiteral("2"), QDate(2024, 3, 20));
    addEntry(reg, QStringLiteral("3"), QDate(2024, 4, 2));
    addEntry(other, QStringLiteral("1"), QDate(2024, 5, 2), true);

    struct Case {
        const char *name;
        // No register counts as closed, so saving is refused when it is not known where the
        // document belongs.
        std::optional<qint32> reg;
        quint8 month;
        bool closed;
    };
    const Case cases[] = {
        {"one closed row closes the month", reg, 3, true},
        {"open rows only", reg, 4, false},
        {"a month without rows is open", reg, 5, false},
        {"no register", std::nullopt, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZamknietyRejestr(database, RegisterKind::Correspondence, c.reg, c.month, 2024), c.closed);
    }
}

// Closing a day marks only that day's documents, closing a month every document of the group's
// month: the refusal names the closed day while the month holds an open document, else the
// closed month.
TEST_F(NumberingTest, TheRefusalOfAClosedPeriodNamesTheClosedDayOrMonth)
{
    const qint32 reg = addRegister(QStringLiteral("Numer"), true);
    const qint32 other = addRegister(QStringLiteral("Numer"), true);
    // In March the other register holds an open document, so the refusals name the closed day. In
    // May the documents of both registers are closed, so they name the month.
    addEntry(reg, QStringLiteral("1"), QDate(2024, 3, 1), true);
    addEntry(other, QStringLiteral("1"), QDate(2024, 3, 20));
    addEntry(reg, QStringLiteral("2"), QDate(2024, 5, 2), true);
    addEntry(other, QStringLiteral("2"), QDate(2024, 5, 9), true);

    const auto refusal = [this](qint32 r, const QDate &date) {
        return str(closedPeriodMessage(database, RegisterKind::Correspondence, r, date));
    };
    EXPECT_EQ(refusal(reg, QDate(2024, 3, 1)), "Dokument należy do zamkniętego dnia 01.03.2024. Zapis zabroniony.");
    // 25 March is not closed itself. The text therefore says that the month contains a closed day,
    // where the case above says that the document's own day is closed.
    EXPECT_EQ(refusal(reg, QDate(2024, 3, 25)),
              "Dokument należy do miesiąca, w którym zamknięto dzień 01.03.2024. Zapis zabroniony.");
    EXPECT_EQ(refusal(reg, QDate(2024, 5, 20)), "Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");
    // Takes a stored document's number in place of a date, so the day in the message is that of
    // the document found.
    EXPECT_EQ(str(closedDocumentMessage(database, RegisterKind::Correspondence, reg, QStringLiteral("1"))),
              "Dokument nr 1 należy do zamkniętego dnia 01.03.2024. Zapis zabroniony.");
    // The last argument replaces the word for the document at the start of the message.
    EXPECT_EQ(str(closedDocumentMessage(database, RegisterKind::Correspondence, reg, QStringLiteral("2"),
                                        QStringLiteral("Notatka"))),
              "Notatka nr 2 należy do zamkniętego miesiąca. Zapis zabroniony.");

    // The next day closed: every closed day of the month keeps it from new documents.
    addEntry(reg, QStringLiteral("3"), QDate(2024, 3, 4), true);
    EXPECT_EQ(refusal(reg, QDate(2024, 3, 25)),
              "Dokument należy do miesiąca, w którym zamknięto dni od 01.03.2024 do 04.03.2024. Zapis zabroniony.");
}

TEST_F(NumberingTest, EmptyRegister)
{
    const qint32 reg = addRegister(QStringLiteral("Numer"), false);
    const qint32 empty = addRegister(QStringLiteral("Numer"), false);
    for (int n = 1; n <= 3; ++n)
        addEntry(reg, QString::number(n), kMarch);
    // Set to a value that no count can have, so the 0 below must have been written by the call.
    qint32 count = -1;
    // No register at all also counts as empty; only the answer is checked here, not the count.
    EXPECT_TRUE(PustaKartoteka(database, RegisterKind::Correspondence, std::nullopt, count));
    EXPECT_TRUE(PustaKartoteka(database, RegisterKind::Correspondence, empty, count));
    EXPECT_EQ(count, 0);
    // A register with documents gives the opposite answer and still returns the full count, 3.
    EXPECT_FALSE(PustaKartoteka(database, RegisterKind::Correspondence, reg, count));
    EXPECT_EQ(count, 3);
}

TEST_F(NumberingTest, DocumentKey)
{
    // The key is the year in four digits, the month in two and the sequence in five: 12/03/2024
    // becomes 2024, 03 and 00012.
    const qint32 reg = addRegister(QStringLiteral("Numer/Miesiąc/Rok[4]"), true);
    addEntry(reg, QStringLiteral("12/03/2024"), kMarch);
    addEntry(reg, QStringLiteral("7/11/2024"), QDate(2024, 11, 3));
    // This document exists, so its failure below comes from the length of its number, six digits
    // for five places.
    addEntry(reg, QStringLiteral("123456"), kMarch);

    struct Case {
        const char *number;
        bool found;
        const char *key;
    };
    const Case cases[] = {
        {"12/03/2024", true, "20240300012"},
        {"7/11/2024", true, "20241100007"},
        {"8/11/2024", false, ""},  // no such document
        {"123456", false, ""},     // would not fit five digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // New for each case, so the empty key expected on failure is not left over from another
        // call.
        QString key;
        EXPECT_EQ(KluczDokumentu(database, RegisterKind::Correspondence, reg, QString::fromUtf8(c.number), key), c.found);
        EXPECT_EQ(str(key), c.key);
    }
}

TEST_F(NumberingTest, RowsExistOnlyInTablesOfTheDefinition)
{
    // The table is known but has no rows yet; the same call gives true after the insert.
    EXPECT_FALSE(IstniejaRekordy(database, QStringLiteral("swvat")));
    database.execute(QStringLiteral("INSERT INTO swvat (Indvat, nazwa, wartosc) VALUES ('23', '23%', 23)"));
    EXPECT_TRUE(IstniejaRekordy(database, QStringLiteral("swvat")));
    // Table and column names match without regard to case. The value must match as well: "8" below
    // finds nothing.
    EXPECT_TRUE(IstniejaRekordy(database, QStringLiteral("SWVAT"), {{QStringLiteral("indvat"), QStringLiteral("23")}}));
    EXPECT_FALSE(IstniejaRekordy(database, QStringLiteral("swvat"), {{QStringLiteral("Indvat"), QStringLiteral("8")}}));
    // Names outside the definition never reach the SQL.
    EXPECT_FALSE(IstniejaRekordy(database, QStringLiteral("swvat WHERE 1 = 1 --")));
    // A row exists by now, and this condition would match it if it became part of the statement.
    // The answer false therefore shows that the name was turned down first.
    EXPECT_FALSE(IstniejaRekordy(database, QStringLiteral("swvat"), {{QStringLiteral("1 = 1 OR Indvat"), 1}}));
}

// A database that lost its correspondence table: each routine gives its failure value and the
// ones that report name themselves as the error reporter expects.
TEST_F(NumberingTest, FailuresGiveTheirValuesAndAreReported)
{
    // The register is added while the tables are whole; its settings can still be read later, so
    // each routine fails at the document table.
    const qint32 reg = addRegister(QStringLiteral("Numer"), false);
    database.execute(QStringLiteral("DROP TABLE kvkor"));
    QStringList reported;
    const NumberingReport report{[&](const QString &procedure, const db::Error &) { reported << procedure; }, {}};
    qint32 sequence = 0;
    qint32 count = 0;
    QDate date;
    QString key;

    EXPECT_EQ(str(NumerNastepny(database, RegisterKind::Correspondence, reg, kMarch, report)), "?");
    EXPECT_EQ(NumerOstatni(database, RegisterKind::Correspondence, reg, kMarch, sequence, date, report), QString());
    // A month that cannot be checked counts as closed, which keeps documents out of it.
    EXPECT_TRUE(ZamknietyRejestr(database, RegisterKind::Correspondence, reg, 3, 2024, report));
    // A failed count answers "not empty", so a register is not taken for an empty one because of
    // an error.
    EXPECT_FALSE(PustaKartoteka(database, RegisterKind::Correspondence, reg, count, report));
    EXPECT_EQ(NumerOstatniKartoteki(database, RegisterKind::Correspondence, reg, date, report), QString());
    EXPECT_FALSE(KluczDokumentu(database, RegisterKind::Correspondence, reg, QStringLiteral("1"), key));
    // Listed in the order of the calls. The first entry comes from NumerNastepny, which reads the
    // last number through NumerOstatni and so reports under that name. KluczDokumentu takes no
    // reporter and leaves no entry.
    EXPECT_EQ(reported, QStringList({QStringLiteral("NumerOstatni:kvkor:swrko:data"), QStringLiteral("NumerOstatni:kvkor:swrko:data"),
                                     QStringLiteral("ZamknietyRejestr:kvkor"), QStringLiteral("ModPrgFun:PustaKartoteka:kvkor"),
                                     QStringLiteral("NumerOstatniKartoteki:kvkor:swrko:data")}));

    reported.clear();
    // Dropped only now, since the calls above needed the register's settings to get as far as the
    // document table.
    database.execute(QStringLiteral("DROP TABLE swrko"));
    NumerSzablon settings;
    EXPECT_FALSE(NumerSzablonOdczyt(database, RegisterKind::Correspondence, reg, settings, report));
    EXPECT_EQ(reported, QStringList{QStringLiteral("NumerSzablonOdczyt:swrko")});
}

// ---- the proposal reads through indexes -------------------------------------------------------

// The query plans of every statement a call runs.
class PlanRecorder {
public:
    explicit PlanRecorder(db::Database &database) : m_database(database)
    {
        // SQLite keeps one trace callback for each connection, so only one recorder can be active
        // on a database at a time. It is given this object's address.
        sqlite3_trace_v2(m_database.handle(), SQLITE_TRACE_STMT, &PlanRecorder::traced, this);
    }
    // Ends the tracing before the object goes; a later statement would otherwise call back into a
    // destroyed recorder.
    ~PlanRecorder() { sqlite3_trace_v2(m_database.handle(), 0, nullptr, nullptr); }
    // Not copyable: SQLite knows only the first object's address, and destroying a copy would
    // switch off the tracing of the original.
    PlanRecorder(const PlanRecorder &) = delete;
    PlanRecorder &operator=(const PlanRecorder &) = delete;

    // How many statements ran, repeats included.
    int runs() const { return m_runs; }

    // One text per statement: its SQL, then its plan's lines.
    QStringList plans() const
    {
        QStringList result;
        for (const QString &sql : m_statements) {
            QString plan = sql;
            sqlite3_stmt *stmt = nullptr;
            // The recorded text still has its placeholders. SQLite plans a statement without bound
            // values, so it can be explained as it stands.
            const QByteArray explain = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
            // One failure gives up the plans collected so far and returns only the failing
            // statement, which breaks the tests that expect three plans.
            if (sqlite3_prepare_v2(m_database.handle(), explain.constData(), -1, &stmt, nullptr) != SQLITE_OK)
                return {QStringLiteral("cannot explain: ") + sql};
            while (sqlite3_step(stmt) == SQLITE_ROW)
                plan += u'\n' + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
            sqlite3_finalize(stmt);
            result << plan;
        }
        return result;
    }

private:
    // Static, because SQLite takes a plain C function; the context pointer leads back to the
    // recorder. The third argument is the prepared statement.
    static int traced(unsigned, void *context, void *statement, void *)
    {
        auto *self = static_cast<PlanRecorder *>(context);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        // A repeated statement has the same plan, so its text is kept once, while the run counter
        // below goes up each time.
        if (!self->m_statements.contains(sql))
            self->m_statements << sql;
        ++self->m_runs;
        return 0;
    }

    db::Database &m_database;
    QStringList m_statements;
    int m_runs = 0;
};

// SQLite writes SCAN for a step that goes through a table or index from end to end and SEARCH for
// one that seeks. The first line is skipped because it is the SQL itself.
bool scansATable(const QString &plan)
{
    const QStringList lines = plan.split(u'\n').mid(1);
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("SCAN")))
            return true;
    }
    return false;
}

TEST_F(NumberingTest, ProposalSeeksThroughIndexes)
{
    // Correspondence: the month and the year each have an index that also gives the order.
    for (const bool monthly : {true, false}) {
        SCOPED_TRACE(monthly ? "monthly" : "yearly");
        const qint32 reg = addRegister(QStringLiteral("Numer/Miesiąc/Rok[4]"), monthly);
        addEntry(reg, QStringLiteral("1/03/2024"), kMarch);
        // Created after the register and its document are in, so that only the statements of the
        // proposal are recorded.
        PlanRecorder recorder(database);
        EXPECT_EQ(str(next(reg, kMarch)), "2/03/2024");
        const QStringList plans = recorder.plans();
        EXPECT_EQ(plans.size(), 3);  // settings, last number, taken check
        // Monthly and yearly numbering look for the last number in different periods, and each is
        // expected to use its own index.
        const QString index = monthly ? QStringLiteral("USING INDEX kvkor_lista") : QStringLiteral("USING INDEX kvkor_rokval");
        // Exactly one of the three statements, the search for the last number, uses this index.
        EXPECT_EQ(plans.filter(index).size(), 1) << str(plans.join(u"\n\n"));
        for (const QString &plan : plans) {
            EXPECT_FALSE(scansATable(plan)) << str(plan);
            // A temporary B-tree would mean that SQLite sorts the rows itself; the index should
            // already deliver them in order.
            EXPECT_FALSE(plan.contains(QStringLiteral("TEMP B-TREE"))) << str(plan);
        }
    }

    // The other kinds seek too (a yearly proposal may sort the year's rows).
    const std::pair<RegisterKind, const char *> kinds[] = {
        {RegisterKind::Purchase, "INSERT INTO swrza (nazwa, rodzaj, NumAuto, NumMiesieczna) VALUES (?, 'V', -1, ?)"},
        {RegisterKind::OtherDocuments, "INSERT INTO swrup (nazwa, rodzaj, NumAuto, NumMiesieczna) VALUES (?, 'U', -1, ?)"},
        {RegisterKind::Scheduler, "INSERT INTO swrte (nazwa, rodzaj, NumAuto, NumMiesieczna) VALUES (?, 'P', -1, ?)"},
        {RegisterKind::Cash, "INSERT INTO swrka (nazwa, NumAuto, NumMiesieczna) VALUES (?, -1, ?)"},
    };
    for (const auto &[kind, insert] : kinds) {
        for (const bool monthly : {true, false}) {
            SCOPED_TRACE(str(registerTables(kind).document + (monthly ? u" monthly" : u" yearly")));
            // The two rounds use different names, M and R, in the same table. A set flag is
            // written as -1.
            database.execute(QString::fromUtf8(insert), {monthly ? QStringLiteral("M") : QStringLiteral("R"), monthly ? -1 : 0});
            const auto reg = qint32(database.lastInsertId());
            PlanRecorder recorder(database);
            // The insert names no template, so the number 1 comes from the default of the table.
            EXPECT_EQ(str(NumerNastepny(database, kind, reg, kMarch)), "1");
            const QStringList plans = recorder.plans();
            EXPECT_EQ(plans.size(), 3);
            for (const QString &plan : plans)
                EXPECT_FALSE(scansATable(plan)) << str(plan);
        }
    }
}

// The first number of a new year after a year of numbers, with a template that leaves out the
// year, is found by a seek, not by a lookup for every number taken.
TEST_F(NumberingTest, NewYearAfterAFullYearSeeksTheNextFreeNumber)
{
    const qint32 reg = addRegister(QStringLiteral("Numer"), false);
    // Fifty numbers of 2024, from 2 January on. In 2025 the first try is 1, which is taken, so the
    // highest number, 50, leads to 51.
    for (int n = 1; n <= 50; ++n)
        addEntry(reg, QString::number(n), QDate(2024, 1, 1).addDays(n));
    PlanRecorder recorder(database);
    EXPECT_EQ(str(next(reg, QDate(2025, 1, 2))), "51");
    // Runs are counted and not plans, because trying one number after another would repeat the
    // same statement and still show as a single plan.
    EXPECT_LE(recorder.runs(), 5);  // settings, last number, taken, highest number, taken
    for (const QString &plan : recorder.plans())
        EXPECT_FALSE(scansATable(plan)) << str(plan);
}

TEST_F(NumberingTest, AClosedMonthIsFoundAmongTheClosedDocumentsOnly)
{
    // Every save asks whether its month is closed: the answer must not walk the month's rows.
    for (const RegisterKind kind :
         {RegisterKind::Correspondence, RegisterKind::Purchase, RegisterKind::OtherDocuments, RegisterKind::Scheduler}) {
        const QString table = registerTables(kind).document;
        SCOPED_TRACE(str(table));
        // Lives for one round only, so its tracing has ended before the next kind of register
        // starts its own.
        PlanRecorder recorder(database);
        // No documents are needed: the plan shows the way to the answer even in an empty table,
        // and a month without rows is open.
        EXPECT_FALSE(ZamknietyRejestr(database, kind, 1, 3, 2024));
        const QStringList plans = recorder.plans();
        ASSERT_EQ(plans.size(), 1);
        // The leading words match an ordinary and a covering index alike, and the blank after the
        // name keeps out an index whose name merely starts the same way.
        EXPECT_TRUE(plans.first().contains(QStringLiteral(" INDEX ") + table + QStringLiteral("_zamk ")))
            << str(plans.first());
    }
}

}  // namespace
