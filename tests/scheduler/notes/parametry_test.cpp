/*
 * Tests the rules for a scheduler register's settings and the texts of the wizard that creates and
 * deletes registers. The fixture tests start from one valid set of parameters, change a little of
 * it, and pass it to the check or write it to the swrte table and read it back. They need the
 * fixture's database, whose register "Biuro" is the row being edited. The wizard tests work on
 * plain strings and dates, so they use no fixture.
 */
#include "scheduler/notes/kreatorrejestru.h"
#include "scheduler/notes/parametryrejestru.h"

#include "notesfixture.h"

using namespace kv;
using namespace kv::scheduler;

namespace {

class ParametryTest : public test::NotesFixture {
protected:
    // A set that passes the check as it stands, so a refusal in a test comes from what that test
    // changed. The kind is U with two named users, the grid runs 08:00 to 16:00 by the hour, and
    // the template has a year but no month.
    ParametryRejestruTer params()
    {
        ParametryRejestruTer p;
        p.nazwa = QStringLiteral("Biuro");
        p.rodzaj = QStringLiteral("U");
        p.indoso = QStringLiteral("AB;JK;");
        p.godzOd = QStringLiteral("08:00");
        p.godzDo = QStringLiteral("16:00");
        p.godzKrok = QStringLiteral("01:00");
        p.wysWiersza = 5;
        p.numSzablon = QStringLiteral("Numer/Rok[4]");
        p.startCtn = QStringLiteral("(brak)");
        return p;
    }
};

TEST_F(ParametryTest, ChecksOfTheGridAndTheNumbering)
{
    struct Case {
        const char *name;
        // The lambdas take auto &, and this signature fixes their argument to
        // ParametryRejestruTer.
        std::function<void(ParametryRejestruTer &)> change;
        const char16_t *tekst;  // nullptr: passes
        PoleRejestru pole;
    };
    // Each row breaks or bends one rule. An end of 00:00 also lies before the 08:00 start, yet the
    // text expected is the one for a missing end, so that check has to come before the comparison
    // of the two hours.
    const Case cases[] = {
        {"monthly numbering without a month", [](auto &p) { p.numMiesieczna = true; },
         u"Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w numerze dokumentu zawarty był "
         u"numer miesiąca. Zmień sposób numeracji i spróbuj ponownie.",
         PoleRejestru::NumS2},
        {"monthly numbering with a month",
         [](auto &p) { p.numMiesieczna = true; p.numSzablon = QStringLiteral("Numer/Miesiąc/Rok[4]"); }, nullptr,
         PoleRejestru::Brak},
        {"no end", [](auto &p) { p.godzDo = QStringLiteral("00:00"); }, u"Wprowadź godzinę końcową siatki.",
         PoleRejestru::GodzDo},
        {"no step", [](auto &p) { p.godzKrok.clear(); }, u"Wprowadź odstęp godzinowy siatki.", PoleRejestru::GodzKrok},
        {"end equal to the start", [](auto &p) { p.godzDo = p.godzOd; },
         u"Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza od godziny początkowej.",
         PoleRejestru::GodzDo},
        {"an empty start is 0:00", [](auto &p) { p.godzOd.clear(); }, nullptr, PoleRejestru::Brak},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set for each row keeps one row's change from reaching the next.
        ParametryRejestruTer p = params();
        c.change(p);
        const std::optional<OdmowaRejestru> o = sprawdzRejestrTer(p);
        // A row without a text must pass, and its pole is then not compared.
        if (c.tekst == nullptr) {
            EXPECT_FALSE(o.has_value());
            continue;
        }
        // Ends the test here, since reading the text of an empty optional is undefined.
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->tekst, QString::fromUtf16(c.tekst));
        EXPECT_EQ(o->pole, c.pole);
    }

    // The warning goes by the stored numbers: 8 / 0.1 = 80 bands.
    ParametryRejestruTer many = params();
    // 08:00 to 16:00 by 01:00 gives 8 bands, which raises no warning. With 00:10 the step counts
    // as 0.1, hence 80 bands, though the clock would give only 48.
    EXPECT_FALSE(duzoOczekSiatki(many));
    many.godzKrok = QStringLiteral("00:10");
    EXPECT_TRUE(duzoOczekSiatki(many));
    // The warning is separate from the check: the same dense grid is still accepted.
    EXPECT_FALSE(sprawdzRejestrTer(many).has_value());
}

TEST_F(ParametryTest, TheRowIsWrittenAndReadBack)
{
    // Hours are stored as numbers with the minutes in the two decimals: 1:30 becomes 1.3, 00:10
    // becomes 0.1 and 23:59 becomes 23.59.
    ParametryRejestruTer p = params();
    p.rodzaj = QStringLiteral("P");
    p.godzKrok = QStringLiteral("00:10");
    p.godzDo = QStringLiteral("23:59");
    p.startCtn = QStringLiteral("1:30");
    p.startStt = 2;
    ASSERT_EQ(zapiszRejestrTer(baza, rejestr, p).wynik, ZapisRejestru::Zapisano);

    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"), {rejestr});
    // The kind is now P, so the users AB and JK still present in the parameters are replaced by
    // "--;" on saving.
    EXPECT_EQ(rs.field(QStringLiteral("Indoso")).toString(), u"--;");
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Startctn")).toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzodstep")).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzdo")).toDouble(), 23.59);
    // No value was given for this column's setting, and it is stored as NULL rather than 0.
    EXPECT_TRUE(rs.isNull(QStringLiteral("Startrnt")));

    const std::optional<ParametryRejestruTer> back = wczytajRejestrTer(baza, rejestr);
    ASSERT_TRUE(back.has_value());
    // The step comes back as the text of the stored number, while the duration below comes back in
    // hours and minutes.
    EXPECT_EQ(back->godzKrok, u"0.1");  // the box normalises it to 00:10
    EXPECT_EQ(back->startCtn, u"1:30");
    EXPECT_EQ(back->startStt, std::optional<qint32>(2));

    // The text "(brak)" stands for no duration and is stored as 0, overwriting the 1.3 saved
    // before.
    p.startCtn = QStringLiteral("(brak)");
    ASSERT_EQ(zapiszRejestrTer(baza, rejestr, p).wynik, ZapisRejestru::Zapisano);
    EXPECT_DOUBLE_EQ(baza.scalar(QStringLiteral("SELECT Startctn FROM swrte WHERE Indrte = ?"), {rejestr}).toDouble(), 0.0);

    // For an Indrte that has no row, saving reports BrakWiersza and reading gives an empty
    // optional.
    EXPECT_EQ(zapiszRejestrTer(baza, 999, p).wynik, ZapisRejestru::BrakWiersza);
    EXPECT_FALSE(wczytajRejestrTer(baza, 999).has_value());
}

TEST_F(ParametryTest, BackgroundRegistersAreOtherPublicOnesOrTheUsers)
{
    const qint32 own = addRegister(QStringLiteral("Moje"), QStringLiteral("Numer"), false);
    const qint32 others = addRegister(QStringLiteral("Cudze"), QStringLiteral("Numer"), false);
    // XAB contains the letters AB, so this register would slip into the list if users were matched
    // by substring instead of by whole entry. In the next row AB stands second, so the position
    // must not matter.
    baza.execute(QStringLiteral("UPDATE swrte SET rodzaj = 'U', Indoso = 'XAB;JK;' WHERE Indrte = ?"), {others});
    baza.execute(QStringLiteral("UPDATE swrte SET rodzaj = 'U', Indoso = 'JK;AB;' WHERE Indrte = ?"), {own});

    QStringList names;
    for (const RejestrNaLiscie &r : rejestryPodkladowe(baza, rejestr, QStringLiteral("AB")))
        names << r.nazwa;
    // "Biuro" is missing because it is the register asked about, and "Cudze" because AB is not
    // among its users.
    EXPECT_EQ(names, QStringList{QStringLiteral("Moje")});
    // The setting key is a fixed prefix, the register number and the user, joined without
    // separators.
    EXPECT_EQ(kluczTerPodRejestr(3, QStringLiteral("AD")), u"TerPodRejestr3AD");
    EXPECT_EQ(kluczTerPodKolor(3, QStringLiteral("AD")), u"TerPodKolor3AD");
}

// ---- the register wizard ----

TEST(KreatorRejestruTest, HourChecksRefuseAGridFromMidnight)
{
    struct Case {
        // The underscore is needed because do is a keyword.
        const char *od, *do_, *krok;
        const char *tekst;
        PoleRejestru pole;
    } cases[] = {
        {"0:00", "16:00", "1:00", "Wprowadź godzinę początkową siatki.", PoleRejestru::GodzOd},
        {"", "16:00", "1:00", "Wprowadź godzinę początkową siatki.", PoleRejestru::GodzOd},
        {"8:00", "16:00", "0:00", "Wprowadź odstęp godzinowy siatki.", PoleRejestru::GodzKrok},
        {"8:00", "8:00", "1:00",
         "Błędna godzina początkowa lub końcowa. Godzina końcowa mysi być wieksza od godziny początkowej.",
         PoleRejestru::GodzDo},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.od);
        const std::optional<OdmowaRejestru> o = sprawdzGodzinyKreatora(QString::fromUtf8(c.od), QString::fromUtf8(c.do_),
                                                                       QString::fromUtf8(c.krok));
        ASSERT_TRUE(o);
        EXPECT_EQ(o->tekst, QString::fromUtf8(c.tekst));
        EXPECT_EQ(o->pole, c.pole);
    }
    // The grid need not divide evenly: 08:03 to 23:59 is 956 minutes, which is not a multiple of
    // 15, and it still passes.
    EXPECT_FALSE(sprawdzGodzinyKreatora(QStringLiteral("08:03"), QStringLiteral("23:59"), QStringLiteral("00:15")));
}

TEST(KreatorRejestruTest, ExampleNumbersAndSummaries)
{
    // A December date makes the examples cross into the next year. Yearly numbering here runs on,
    // 2/26 then 3/27, while monthly numbering starts again at 1 in January.
    const QDate dzien(2026, 12, 13);
    EXPECT_EQ(przykladoweNumery(QStringLiteral("Numer/Rok[2]"), false, dzien),
              QStringLiteral("Przykładowe numery:\r\n1/26; 2/26; 3/27; 4/27"));
    EXPECT_EQ(przykladoweNumery(QStringLiteral("Numer/Miesiąc/KOR"), true, dzien),
              QStringLiteral("Przykładowe numery:\r\n1/12/KOR; 2/12/KOR; 1/01/KOR; 2/01/KOR"));

    // Automatic numbering and number editing are left at their defaults, which the summary prints
    // as Tak and Nie. The number's form shows the readable "Rok [2]", not the code "Rok[2]", and
    // the users appear as the raw "--;".
    PodsumowanieKreatora p;
    p.nazwa = QStringLiteral("Osobisty");
    p.rodzajTekst = QStringLiteral("Publiczny");
    p.indoso = QStringLiteral("--;");
    p.godzOd = QStringLiteral("8:00");
    p.godzDo = QStringLiteral("16:00");
    p.godzKrok = QStringLiteral("1:00");
    p.czesc2Kod = QStringLiteral("/Rok[2]");
    p.czesc2Tekst = QStringLiteral("Rok [2]");
    p.statusTekst = QStringLiteral("(brak)");
    EXPECT_EQ(podsumowanieTworzenia(p),
              QStringLiteral("Nazwa rejestru: Osobisty\r\nRodzaj rejestru: Publiczny\r\nUżytkownicy: --;\r\n"
                             "Od godziny: 8:00 do godziny 16:00 co 1:00\r\nNumeruj automatycznie: Tak\r\n"
                             "Edycja numeru: Nie\r\nPostać numeru: Numer/Rok [2]\r\nStatus notatki: (brak)"));
    EXPECT_EQ(podsumowanieUsuwania(QStringLiteral("Biuro"), 12),
              QStringLiteral("Rejestr: Biuro\r\nLiczba notatek: 12\r\nOperacja: Usunięcie rejestru."));
}

}  // namespace
