#include "scheduler/notes/parametryrejestru.h"

#include "notesfixture.h"

using namespace kv;
using namespace kv::scheduler;

namespace {

class ParametryTest : public test::NotesFixture {
protected:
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
        std::function<void(ParametryRejestruTer &)> change;
        const char16_t *tekst;  // nullptr: passes
        PoleRejestru pole;
    };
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
        ParametryRejestruTer p = params();
        c.change(p);
        const std::optional<OdmowaRejestru> o = sprawdzRejestrTer(p);
        if (c.tekst == nullptr) {
            EXPECT_FALSE(o.has_value());
            continue;
        }
        ASSERT_TRUE(o.has_value());
        EXPECT_EQ(o->tekst, QString::fromUtf16(c.tekst));
        EXPECT_EQ(o->pole, c.pole);
    }

    // The warning goes by the stored numbers: 8 / 0.1 = 80 bands.
    ParametryRejestruTer many = params();
    EXPECT_FALSE(duzoOczekSiatki(many));
    many.godzKrok = QStringLiteral("00:10");
    EXPECT_TRUE(duzoOczekSiatki(many));
    EXPECT_FALSE(sprawdzRejestrTer(many).has_value());
}

TEST_F(ParametryTest, TheRowIsWrittenAndReadBack)
{
    ParametryRejestruTer p = params();
    p.rodzaj = QStringLiteral("P");
    p.godzKrok = QStringLiteral("00:10");
    p.godzDo = QStringLiteral("23:59");
    p.startCtn = QStringLiteral("1:30");
    p.startStt = 2;
    ASSERT_EQ(zapiszRejestrTer(baza, rejestr, p).wynik, ZapisRejestru::Zapisano);

    db::Recordset rs = baza.openRecordset(QStringLiteral("SELECT * FROM swrte WHERE Indrte = ?"), {rejestr});
    EXPECT_EQ(rs.field(QStringLiteral("Indoso")).toString(), u"--;");
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Startctn")).toDouble(), 1.3);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzodstep")).toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("Godzdo")).toDouble(), 23.59);
    EXPECT_TRUE(rs.isNull(QStringLiteral("Startrnt")));

    const std::optional<ParametryRejestruTer> back = wczytajRejestrTer(baza, rejestr);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->godzKrok, u"0.1");  // the box normalises it to 00:10
    EXPECT_EQ(back->startCtn, u"1:30");
    EXPECT_EQ(back->startStt, std::optional<qint32>(2));

    p.startCtn = QStringLiteral("(brak)");
    ASSERT_EQ(zapiszRejestrTer(baza, rejestr, p).wynik, ZapisRejestru::Zapisano);
    EXPECT_DOUBLE_EQ(baza.scalar(QStringLiteral("SELECT Startctn FROM swrte WHERE Indrte = ?"), {rejestr}).toDouble(), 0.0);

    EXPECT_EQ(zapiszRejestrTer(baza, 999, p).wynik, ZapisRejestru::BrakWiersza);
    EXPECT_FALSE(wczytajRejestrTer(baza, 999).has_value());
}

TEST_F(ParametryTest, BackgroundRegistersAreOtherPublicOnesOrTheUsers)
{
    const qint32 own = addRegister(QStringLiteral("Moje"), QStringLiteral("Numer"), false);
    const qint32 others = addRegister(QStringLiteral("Cudze"), QStringLiteral("Numer"), false);
    baza.execute(QStringLiteral("UPDATE swrte SET rodzaj = 'U', Indoso = 'XAB;JK;' WHERE Indrte = ?"), {others});
    baza.execute(QStringLiteral("UPDATE swrte SET rodzaj = 'U', Indoso = 'JK;AB;' WHERE Indrte = ?"), {own});

    QStringList names;
    for (const RejestrNaLiscie &r : rejestryPodkladowe(baza, rejestr, QStringLiteral("AB")))
        names << r.nazwa;
    EXPECT_EQ(names, QStringList{QStringLiteral("Moje")});
    EXPECT_EQ(kluczTerPodRejestr(3, QStringLiteral("AD")), u"TerPodRejestr3AD");
    EXPECT_EQ(kluczTerPodKolor(3, QStringLiteral("AD")), u"TerPodKolor3AD");
}

}  // namespace
