/*
 * Tests the settings of a scheduler register from form text to table row and back, together with
 * the wizard's hour check and its texts. A valid set of parameters is altered and given to the
 * check, which answers with a refusal naming a text and a field, or with nothing. Saving turns the
 * hour texts into numbers in swrte, and loading turns them into text again. The wizard tests need
 * no database.
 */
#include "scheduler/notes/register_wizard.h"
#include "scheduler/notes/register_params.h"

#include "notes_fixture.h"

using namespace kv;
using namespace kv::scheduler;

namespace {

// Adds a valid starting set to the fixture's database, in which "Biuro" already exists as register
// rejestr.
class RegisterParamsTest : public test::NotesFixture {
protected:
    // Returned by value, so each caller may alter its own copy. Kind U goes with the user list
    // AB;JK;, and the template lacks a month on purpose: switching on monthly numbering alone is
    // enough to be refused.
    SchedulerRegisterParams params()
    {
        SchedulerRegisterParams p;
        p.nazwa = QStringLiteral("Biuro");
        p.rodzaj = QStringLiteral("U");
        p.indoso = QStringLiteral("AB;JK;");
        p.hourFrom = QStringLiteral("08:00");
        p.hourTo = QStringLiteral("16:00");
        p.hourStep = QStringLiteral("01:00");
        p.rowHeightMm = 5;
        p.numberTemplate = QStringLiteral("Numer/Rok[4]");
        p.startDuration = QStringLiteral("(brak)");
        return p;
    }
};

TEST_F(RegisterParamsTest, ChecksOfTheGridAndTheNumbering)
{
    // The text and field together pin down the refusal, since two rules point at the same field
    // HourTo: a missing end and an end not after the start.
    struct Case {
        const char *name;
        std::function<void(SchedulerRegisterParams &)> change;
        const char16_t *text;  // nullptr: passes
        RegisterField field;
    };
    // Start and end are treated differently when they are zero: an empty start counts as midnight
    // and passes, but an end of 00:00 counts as not entered.
    const Case cases[] = {
        {"monthly numbering without a month", [](auto &p) { p.numberMonthly = true; },
         u"Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w numerze dokumentu zawarty był "
         u"numer miesiąca. Zmień sposób numeracji i spróbuj ponownie.",
         RegisterField::NumS2},
        {"monthly numbering with a month",
         [](auto &p) { p.numberMonthly = true; p.numberTemplate = QStringLiteral("Numer/Miesiąc/Rok[4]"); }, nullptr,
         RegisterField::None},
        {"no end", [](auto &p) { p.hourTo = QStringLiteral("00:00"); }, u"Wprowadź godzinę końcową siatki.",
         RegisterField::HourTo},
        {"no step", [](auto &p) { p.hourStep.clear(); }, u"Wprowadź odstęp godzinowy siatki.", RegisterField::HourStep},
        {"end equal to the start", [](auto &p) { p.hourTo = p.hourFrom; },
         u"Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza od godziny początkowej.",
         RegisterField::HourTo},
        {"an empty start is 0:00", [](auto &p) { p.hourFrom.clear(); }, nullptr, RegisterField::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, because change edits the set in place.
        SchedulerRegisterParams p = params();
        c.change(p);
        const std::optional<RegisterRefusal> o = checkSchedulerRegister(p);
        // For a row that must pass, the loop moves on before the refusal is read, as there is
        // none.
        if (c.text == nullptr) {
            EXPECT_FALSE(o.has_value());
            continue;
        }
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->text, QString::fromUtf16(c.text));
        EXPECT_EQ(o->field, c.field);
    }

    // The warning goes by the stored numbers: 8 / 0.1 = 80 bands.
    SchedulerRegisterParams many = params();
    // The hourly grid has 8 bands and gives no warning. The ten-minute one is judged by 8 / 0.1 =
    // 80, not by the 48 steps that really fit in eight hours.
    EXPECT_FALSE(tooManyGridCells(many));
    many.hourStep = QStringLiteral("00:10");
    EXPECT_TRUE(tooManyGridCells(many));
    // Too many cells is only a warning, so the check must still let the set through.
    EXPECT_FALSE(checkSchedulerRegister(many).has_value());
}

TEST_F(RegisterParamsTest, TheRowIsWrittenAndReadBack)
{
    // Picks values whose stored form differs from the text typed: the minutes become decimals, so
    // 1:30 is expected as 1.3, not 1.5.
    SchedulerRegisterParams p = params();
    p.rodzaj = QStringLiteral("P");
    p.hourStep = QStringLiteral("00:10");
    p.hourTo = QStringLiteral("23:59");
    p.startDuration = QStringLiteral("1:30");
    p.startStatus = 2;
    // The later checks read this row, so the test stops here if saving fails.
    ASSERT_EQ(saveSchedulerRegister(database, rejestr, p).result, RegisterSave::Saved);

    db::Recordset rs = database.openRecordset(QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"), {rejestr});
    // With kind P the named users are dropped and the column holds "--;", although the parameters
    // still say AB;JK;.
    EXPECT_EQ(rs.field(QStringLiteral("Indoso")).toString(), u"--;");
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Startctn")).toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzodstep")).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzdo")).toDouble(), 23.59);
    // This setting was never filled in, and the column must then be NULL.
    EXPECT_TRUE(rs.isNull(QStringLiteral("Startrnt")));

    // Loading does not restore the typed text everywhere: the step returns as "0.1", but the
    // duration as "1:30".
    const std::optional<SchedulerRegisterParams> back = loadSchedulerRegister(database, rejestr);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->hourStep, u"0.1");  // the box normalises it to 00:10
    EXPECT_EQ(back->startDuration, u"1:30");
    EXPECT_EQ(back->startStatus, std::optional<qint32>(2));

    // Saving again over the same row must clear the duration: "(brak)" replaces 1.3 with 0.
    p.startDuration = QStringLiteral("(brak)");
    ASSERT_EQ(saveSchedulerRegister(database, rejestr, p).result, RegisterSave::Saved);
    EXPECT_DOUBLE_EQ(database.scalar(QStringLiteral("SELECT Startctn FROM swrte WHERE Indrte = ?"), {rejestr}).toDouble(), 0.0);

    // An unknown register number is reported through the result, NoRow or an empty optional, and
    // not by an exception.
    EXPECT_EQ(saveSchedulerRegister(database, 999, p).result, RegisterSave::NoRow);
    EXPECT_FALSE(loadSchedulerRegister(database, 999).has_value());
}

TEST_F(RegisterParamsTest, BackgroundRegistersAreOtherPublicOnesOrTheUsers)
{
    // Both registers are added with kind P, as addRegister does, and turned into kind U with named
    // users by the updates below.
    const qint32 own = addRegister(QStringLiteral("Moje"), QStringLiteral("Numer"), false);
    const qint32 others = addRegister(QStringLiteral("Cudze"), QStringLiteral("Numer"), false);
    // The entry XAB ends in AB, so a search for "AB;" alone would find it wrongly. The other list
    // has AB after JK, where it must be found.
    database.execute(QStringLiteral("UPDATE swrte SET rodzaj = 'U', Indoso = 'XAB;JK;' WHERE Indrte = ?"), {others});
    database.execute(QStringLiteral("UPDATE swrte SET rodzaj = 'U', Indoso = 'JK;AB;' WHERE Indrte = ?"), {own});

    QStringList names;
    for (const ListedRegister &r : backgroundRegisters(database, rejestr, QStringLiteral("AB")))
        names << r.nazwa;
    // Of the three registers, "Biuro" is left out as the one being shown and "Cudze" because its
    // users are XAB and JK.
    EXPECT_EQ(names, QStringList{QStringLiteral("Moje")});
    // Register number and user are both part of the key, so each user has a separate choice for
    // each register.
    EXPECT_EQ(backgroundRegisterKey(3, QStringLiteral("AD")), u"TerPodRejestr3AD");
    EXPECT_EQ(backgroundColourKey(3, QStringLiteral("AD")), u"TerPodKolor3AD");
}

// ---- the register wizard ----

TEST(RegisterWizardTest, HourChecksRefuseAGridFromMidnight)
{
    struct Case {
        const char *from, *to, *step;
        const char *text;
        RegisterField field;
    } cases[] = {
        {"0:00", "16:00", "1:00", "Wprowadź godzinę początkową siatki.", RegisterField::HourFrom},
        {"", "16:00", "1:00", "Wprowadź godzinę początkową siatki.", RegisterField::HourFrom},
        {"8:00", "16:00", "0:00", "Wprowadź odstęp godzinowy siatki.", RegisterField::HourStep},
        {"8:00", "8:00", "1:00",
         "Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza od godziny początkowej.",
         RegisterField::HourTo},
    };
    // In each row just one hour is at fault, so the refusal must name that rule and field. An
    // empty start gets the same answer as 0:00.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        const std::optional<RegisterRefusal> o = checkWizardHours(QString::fromUtf8(c.from), QString::fromUtf8(c.to),
                                                                       QString::fromUtf8(c.step));
        ASSERT_TRUE(o);
        EXPECT_EQ(o->text, QString::fromUtf8(c.text));
        EXPECT_EQ(o->field, c.field);
    }
    // Only the order of the hours and a nonzero step matter here: the 956 minutes from 08:03 to
    // 23:59 are not a whole number of quarters.
    EXPECT_FALSE(checkWizardHours(QStringLiteral("08:03"), QStringLiteral("23:59"), QStringLiteral("00:15")));
}

TEST(RegisterWizardTest, ExampleNumbersAndSummaries)
{
    // Chosen so that the following month is January of the next year. Without monthly numbering
    // the counter goes on from 2/26 to 3/27; with it, 2/12 is followed by 1/01.
    const QDate dzien(2026, 12, 13);
    EXPECT_EQ(exampleNumbers(QStringLiteral("Numer/Rok[2]"), false, dzien),
              QStringLiteral("Przykładowe numery:\r\n1/26; 2/26; 3/27; 4/27"));
    EXPECT_EQ(exampleNumbers(QStringLiteral("Numer/Miesiąc/KOR"), true, dzien),
              QStringLiteral("Przykładowe numery:\r\n1/12/KOR; 2/12/KOR; 1/01/KOR; 2/01/KOR"));

    // The summary combines the register's parameters with the texts shown for them. Where both are
    // given the readable text wins: "(wszyscy)" is printed instead of "--;", and "Rok [2]" instead
    // of the code "Rok[2]".
    WizardSummary p;
    p.params.nazwa = QStringLiteral("Osobisty");
    p.kindText = QStringLiteral("Publiczny");
    p.params.indoso = QStringLiteral("--;");
    p.usersText = QStringLiteral("(wszyscy)");
    p.params.hourFrom = QStringLiteral("8:00");
    p.params.hourTo = QStringLiteral("16:00");
    p.params.hourStep = QStringLiteral("1:00");
    p.part2Code = QStringLiteral("/Rok[2]");
    p.part2Text = QStringLiteral("Rok [2]");
    p.statusText = QStringLiteral("(brak)");
    EXPECT_EQ(creationSummary(p),
              QStringLiteral("Nazwa rejestru: Osobisty\r\nRodzaj rejestru: Publiczny\r\nUżytkownicy: (wszyscy)\r\n"
                             "Od godziny: 8:00 do godziny 16:00 co 1:00\r\nNumeruj automatycznie: Tak\r\n"
                             "Edycja numeru: Nie\r\nPostać numeru: Numer/Rok [2]\r\nStatus notatki: (brak)"));
    // The lines are joined by \r\n with none after the last, and the count is printed as passed
    // in.
    EXPECT_EQ(deletionSummary(QStringLiteral("Biuro"), 12),
              QStringLiteral("Rejestr: Biuro\r\nLiczba notatek: 12\r\nOperacja: Usunięcie rejestru."));
}

}  // namespace
