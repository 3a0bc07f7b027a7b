/*
 * Checks how notes from the database become a calendar grid and an overdue list.
 * KarRefreshCalendar takes the parameters built by the fixture's parametry and returns a grid
 * whose row 0 holds headers and whose column 0 holds hour labels; a band gets extra rows when its
 * notes do not fit in one. The tests seed notes, adjust the shared ustawienia or the parameters,
 * refresh, and then compare labels, positions, texts and colours. Register lists, holidays and the
 * copied text of a grid are checked as well.
 */
#include "scheduler/calendar/siatka.h"
#include "scheduler/calendar/zalegle.h"

#include "kalendarzfixture.h"

using namespace kv;
using namespace kv::scheduler;

namespace {

std::string str(const QString &t) { return t.toStdString(); }

class SiatkaTest : public test::KalendarzFixture {
protected:
    // Collects the labels from row 1 on, because row 0 is the header.
    QStringList etykiety(const SiatkaKalendarza &s)
    {
        QStringList e;
        for (int r = 1; r < s.wierszy(); ++r)
            e << s.etykieta(r);
        return e;
    }
    // The row of a note in a column; -1 when it shows nowhere.
    int wiersz(const SiatkaKalendarza &s, int kolumna, const QString &numer)
    {
        // Compares the number alone, so where two registers use the same number the column tells
        // the notes apart. The first matching row is returned.
        for (int r = 1; r < s.wierszy(); ++r) {
            if (s.at(r, kolumna).klucz.numer == numer)
                return r;
        }
        return -1;
    }
    const QDate poniedzialek{2025, 3, 3};
};

TEST_F(SiatkaTest, BandsRunFromTheStartToTheEndAndNotesFallIntoTheirGroups)
{
    dodaj(QStringLiteral("1"), poniedzialek, QStringLiteral("09:00:00"), QStringLiteral("Pierwsza"));
    dodaj(QStringLiteral("2"), poniedzialek, QStringLiteral("09:00:00"), QStringLiteral("Druga"));
    dodaj(QStringLiteral("3"), poniedzialek.addDays(1), QStringLiteral("09:15:00"), QStringLiteral("Wtorek"));
    dodaj(QStringLiteral("4"), poniedzialek, QStringLiteral("17:10:00"), QStringLiteral("Nigdzie"));
    dodaj(QStringLiteral("5"), poniedzialek, QStringLiteral("17:30:00"), QStringLiteral("Wieczorem"));
    dodaj(QStringLiteral("6"), poniedzialek, QVariant(), QStringLiteral("Bez godziny"));
    dodaj(QStringLiteral("7"), poniedzialek.addDays(7), QStringLiteral("09:00:00"), QStringLiteral("Inny tydzień"));

    // The week needs one query and eight columns, the labels plus seven days. Monday has two notes
    // in the 9:00 band, so that label appears twice and the rows run 1 "...<", 2 8:00, 3 and 4
    // 9:00, 5 10:00, up to 12 ">...".
    const SiatkaKalendarza s = KarRefreshCalendar(baza, parametry(Widok::Tydzien, poniedzialek));
    EXPECT_EQ(s.zapytanNotatek, 1);
    EXPECT_EQ(s.kolumn, 8);
    EXPECT_EQ(etykiety(s), (QStringList{"...<", "8:00", "9:00", "9:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00",
                                        "16:00", ">..."}));
    EXPECT_EQ(wiersz(s, 1, QStringLiteral("1")), 3);
    EXPECT_EQ(wiersz(s, 2, QStringLiteral("3")), 3);  // Tuesday's note shares the band's first row
    EXPECT_EQ(wiersz(s, 1, QStringLiteral("2")), 4);
    // 17:10 lies past the 16:00 band but before the closing band begins, so the note has no row;
    // 17:30 does reach ">...". A note without a time goes to the opening band, row 1.
    EXPECT_EQ(wiersz(s, 1, QStringLiteral("4")), -1);
    EXPECT_EQ(wiersz(s, 1, QStringLiteral("5")), s.wierszy() - 1);
    EXPECT_EQ(wiersz(s, 1, QStringLiteral("6")), 1);
    EXPECT_EQ(str(s.at(3, 1).tekst), "Pierwsza [Do zrobienia] ");
    // The time is written out because 09:15 differs from the row's label 9:00; the 09:00 note
    // above omits it.
    EXPECT_EQ(str(s.at(3, 2).tekst), "09:15 Wtorek [Do zrobienia] ");
    EXPECT_EQ(str(s.at(0, 1).tekst), "Poniedziałek \r\n03.03.2025");
    EXPECT_EQ(s.at(0, 3).wyglad, wygladPrzycisku());
}

TEST_F(SiatkaTest, ALongNoteShadesTheFollowingRowsOfItsColumn)
{
    ustawienia.RodzajWyglad = {{1, QStringLiteral("65280")}};
    dodaj(QStringLiteral("1"), poniedzialek, QStringLiteral("08:00:00"), QStringLiteral("Dwie godziny"), 1, 2.0);
    dodaj(QStringLiteral("2"), poniedzialek.addDays(1), QStringLiteral("08:00:00"), QStringLiteral("Bez rodzaju"), QVariant(), 2.0);
    SiatkaKalendarza s = KarRefreshCalendar(baza, parametry(Widok::Tydzien, poniedzialek));
    // Row 2 is 8:00, so a duration of 2.0 with a step of 1 colours rows 2 and 3 and stops before
    // row 4.
    EXPECT_EQ(s.at(2, 1).wyglad.tlo, 65280);
    EXPECT_EQ(s.at(3, 1).wyglad.tlo, 65280);   // 9:00
    EXPECT_FALSE(s.at(4, 1).wyglad.tlo);       // 10:00: the two hours are over
    EXPECT_FALSE(s.at(3, 2).wyglad.tlo);       // a note without a coloured kind spreads nothing

    // With two notes in the 8:00 band, the band's second row takes the colour, not 9:00.
    dodaj(QStringLiteral("3"), poniedzialek, QStringLiteral("08:30:00"), QStringLiteral("Druga"));
    s = KarRefreshCalendar(baza, parametry(Widok::Tydzien, poniedzialek));
    EXPECT_EQ(str(s.etykieta(3)), "8:00");
    // The spread counts grid rows, not hours: the 8:00 band now owns rows 2 and 3, which use up
    // the two, and 9:00 in row 4 stays plain.
    EXPECT_EQ(s.at(3, 1).wyglad.tlo, 65280);
    EXPECT_FALSE(s.at(4, 1).wyglad.tlo);
}

TEST_F(SiatkaTest, TheDayEndsAtMidnightAndTheCurrentHourIsMarked)
{
    ParametryKalendarza p = parametry(Widok::Dzien, QDate(2025, 3, 12));
    // The fraction holds minutes, so 8.3 means 8:30 and 23.3 means 23:30. Bands start at half
    // past: row 2 is 8:30, row 3 is 9:30 and row 4 is 10:30, the one that contains 10:50.
    p.godziny = {8.3f, 23.3f, 1};
    dodaj(QStringLiteral("1"), p.pierwsza, QStringLiteral("23:45:00"), QStringLiteral("Późno"));
    // The setting changes after p was built, and the mark expected below relies on the refresh
    // seeing the new value.
    ustawienia.AktualnaGodzina = QStringLiteral("1");
    p.teraz = QDateTime(p.pierwsza, QTime(10, 50));
    const SiatkaKalendarza s = KarRefreshCalendar(baza, p);
    EXPECT_EQ(str(s.etykieta(s.wierszy() - 2)), "23:30");
    EXPECT_EQ(wiersz(s, 1, QStringLiteral("1")), s.wierszy() - 1);  // the last band is empty, the note is in ">..."
    EXPECT_EQ(str(s.etykieta(4)), "10:30");
    EXPECT_EQ(s.at(4, 0).wyglad, wygladDzisiaj());
    EXPECT_EQ(s.at(3, 0).wyglad, wygladPrzycisku());
    EXPECT_EQ(str(s.at(0, 1).tekst), " 12 marca 2025 - środa");
}

TEST_F(SiatkaTest, WithoutAnActiveRegisterOnlyTheLabelsShow)
{
    dodaj(QStringLiteral("1"), poniedzialek, QStringLiteral("09:00:00"), QStringLiteral("x"));
    ParametryKalendarza p = parametry(Widok::Tydzien, poniedzialek);
    p.indrte = 0;
    const SiatkaKalendarza s = KarRefreshCalendar(baza, p);
    EXPECT_EQ(s.zapytanNotatek, 0);
    // Header, "...<", nine bands from 8:00 to 16:00 and ">..." make 12 rows; the seeded note adds
    // none because no query is run.
    EXPECT_EQ(s.wierszy(), 12);
    for (int r = 1; r < s.wierszy(); ++r)
        for (int c = 1; c < s.kolumn; ++c)
            EXPECT_TRUE(s.at(r, c).klucz.pusty());
}

TEST_F(SiatkaTest, RegistersViewFillsItsColumnsInAStaircase)
{
    const qint32 drugi = addRegister(QStringLiteral("Adwokat"), QStringLiteral("Numer"), false);
    baza.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon) VALUES ('Cudzy', 'U', 'JK;', -1, 'Numer')"));
    const QDate dzien(2025, 3, 5);
    dodaj(QStringLiteral("1"), dzien, QStringLiteral("09:00:00"), QStringLiteral("a1"), {}, {}, drugi);
    dodaj(QStringLiteral("2"), dzien, QStringLiteral("09:10:00"), QStringLiteral("a2"), {}, {}, drugi);
    dodaj(QStringLiteral("1"), dzien, QStringLiteral("09:20:00"), QStringLiteral("b1"));
    dodaj(QStringLiteral("2"), dzien, QStringLiteral("09:30:00"), QStringLiteral("b2"));
    ParametryKalendarza p = parametry(Widok::Rejestry, dzien);
    p.rejestry = rejestryKalendarza(baza, QStringLiteral("AB"));
    ASSERT_EQ(p.rejestry.size(), 2);  // "Cudzy" is neither public nor the user's
    EXPECT_EQ(str(p.rejestry.at(0).nazwa), "Adwokat");
    const SiatkaKalendarza s = KarRefreshCalendar(baza, p);
    EXPECT_EQ(s.zapytanNotatek, 1);
    // Index 0 belongs to the label column and has no register, so list positions equal grid
    // columns.
    EXPECT_EQ(s.rejestryKolumn, (QList<qint32>{0, drugi, rejestr}));
    // All four notes fall into the 9:00 band. Column 1 uses rows r and r + 1; column 2 starts on r
    // + 1, the row of the last note to its left, and ends on r + 2. In the week view both columns
    // would start on the band's first row.
    const int r = wiersz(s, 1, QStringLiteral("1"));
    EXPECT_EQ(str(s.etykieta(r)), "9:00");
    EXPECT_EQ(wiersz(s, 1, QStringLiteral("2")), r + 1);
    EXPECT_EQ(wiersz(s, 2, QStringLiteral("1")), r + 1);
    EXPECT_EQ(wiersz(s, 2, QStringLiteral("2")), r + 2);
    EXPECT_EQ(str(s.at(0, 1).tekst), "Adwokat\r\n05.03.2025 - środa");
}

TEST_F(SiatkaTest, HolidaysOfTheShownWeek)
{
    baza.execute(QStringLiteral("INSERT INTO swdns (data, nazwa) VALUES ('2025-03-05', 'Święto'), ('2025-03-12', 'Inne')"));
    // Positions count from the first day of the range: 5 March is Monday plus two, index 2. 12
    // March lies outside and must not set a flag.
    const std::array<bool, 7> s = swietaOkresu(baza, poniedzialek, poniedzialek.addDays(6));
    EXPECT_EQ(s, (std::array<bool, 7>{false, false, true, false, false, false, false}));
}

TEST_F(SiatkaTest, CopiedGridTextEndsEveryLineInTabCrLf)
{
    // Inside a cell CR LF becomes one space, which joins the space already there, while a lone LF
    // disappears. The tab follows the last cell too.
    EXPECT_EQ(str(tekstSiatki({{"", "Poniedziałek \r\n03.03.2025"}, {"8:00", "a\nb"}})),
              "\tPoniedziałek  03.03.2025\t\r\n8:00\tab\t\r\n");
}

TEST_F(SiatkaTest, OverdueListTakesTheChosenStatusesAndKindsBeforeToday)
{
    const QDate dzis(2025, 3, 12);
    // The context keeps a pointer to ustawienia, so the filter changes made below reach the later
    // calls through the same k.
    const KontekstWygladu k{&ustawienia, 0, 1, QStringLiteral("AB")};
    dodaj(QStringLiteral("1"), dzis.addDays(-1), QStringLiteral("10:00:00"), QStringLiteral("Wczoraj"));
    dodaj(QStringLiteral("2"), dzis.addDays(-10), QStringLiteral("11:00:00"), QStringLiteral("Dawno"), 2);
    dodaj(QStringLiteral("3"), dzis.addDays(-10), QStringLiteral("08:00:00"), QStringLiteral("Dawno rano"));
    dodaj(QStringLiteral("4"), dzis, QStringLiteral("08:00:00"), QStringLiteral("Dziś"));
    EXPECT_TRUE(KarRefreshZal(baza, rejestr, k, dzis).wylaczona);

    ustawienia.ZalegleStatus = QStringLiteral("1;");
    ListaZaleglych l = KarRefreshZal(baza, rejestr, k, dzis);
    // Today's note is left out. Days run from the newest back, and times within a day run forward:
    // yesterday first, then note 3 at 08:00 before note 2 at 11:00, although note 2 was added
    // earlier.
    ASSERT_EQ(l.wiersze.size(), 3);
    EXPECT_EQ(str(l.wiersze.at(0).dni), "1");
    EXPECT_EQ(str(l.wiersze.at(0).tekst), "11.03.2025 10:00 Wczoraj [Do zrobienia] ");
    EXPECT_EQ(str(l.wiersze.at(1).klucz.numer), "3");
    EXPECT_EQ(str(l.wiersze.at(2).dni), "10");

    ustawienia.ZalegleRodzaj = QStringLiteral("2;");
    l = KarRefreshZal(baza, rejestr, k, dzis);
    ASSERT_EQ(l.wiersze.size(), 1);
    EXPECT_EQ(str(l.wiersze.at(0).klucz.numer), "2");
    // Both filters must match: note 2 has the chosen kind but not status 2, so nothing remains.
    ustawienia.ZalegleStatus = QStringLiteral("2;");
    EXPECT_TRUE(KarRefreshZal(baza, rejestr, k, dzis).wiersze.isEmpty());
}

}  // namespace
