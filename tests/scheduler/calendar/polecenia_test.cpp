/*
 * Checks the calendar's write commands against a database: moving, deleting, copying, pasting and
 * changing the status of notes kept as rows of kvter. Each test seeds rows with dodaj, sometimes
 * alters them with raw SQL, calls a command and compares its result; stored columns are read back
 * through pole. Refusals are checked by flag or message, and in several tests by data that must
 * stay as it was. Steps inside a test depend on their order, since later calls work on rows left
 * by earlier ones.
 */
#include "scheduler/calendar/polecenia.h"

#include "kalendarzfixture.h"

using namespace kv;
using namespace kv::scheduler;

namespace {

std::string str(const QString &t) { return t.toStdString(); }

class PoleceniaTest : public test::KalendarzFixture {
protected:
    // Reads one column of a note as text. The column name is joined into the SQL because a
    // placeholder can bind only values; register and number are bound. An indrte of 0 selects the
    // fixture's own register.
    QString pole(const QString &pole, const QString &numer, qint32 indrte = 0)
    {
        return baza.scalar(QStringLiteral("SELECT ") + pole + QStringLiteral(" FROM kvter WHERE Indrte = ? AND Numer = ?"),
                           {indrte ? indrte : rejestr, numer})
            .toString();
    }
    // Start, end and step: hourly bands from 8:00 to 16:00. The times expected for the edge labels
    // follow from these numbers.
    const GodzinyKalendarza godziny{8, 16, 1};
};

TEST_F(PoleceniaTest, AMovedNoteTakesTheDayBandAndMonth)
{
    dodaj(QStringLiteral("1/02/2025"), QDate(2025, 2, 24), QStringLiteral("08:20:00"), QStringLiteral("Spotkanie"));
    const KluczNotatki k{rejestr, QStringLiteral("1/02/2025")};
    // The final 0 names no target register, so the note stays in rejestr, where pole looks for it.
    // Miesiac and Rok are columns of their own and must agree with the new date.
    WynikPrzeniesienia w = MoveNote(baza, {k, QDate(2025, 3, 5), QStringLiteral("9:00"), 0}, godziny);
    EXPECT_TRUE(w.przeniesiono);
    EXPECT_EQ(str(pole("Data", k.numer)), "2025-03-05");
    EXPECT_EQ(str(pole("Godz", k.numer)), "09:00:00");
    EXPECT_EQ(str(pole("Miesiac", k.numer)), "3");
    EXPECT_EQ(str(pole("Rok", k.numer)), "2025");

    // Edge labels stand one step outside the hours: 8 - 1 gives 07:00:00 and 16 + 1 gives
    // 17:00:00. An empty label is stored like the closing one.
    struct Przypadek {
        const char *etykieta;
        const char *godzina;
    } const przypadki[] = {{"...<", "07:00:00"}, {">...", "17:00:00"}, {"", "17:00:00"}};
    for (const Przypadek &p : przypadki) {
        EXPECT_TRUE(MoveNote(baza, {k, QDate(2025, 3, 6), QString::fromUtf8(p.etykieta), 0}, godziny).przeniesiono);
        EXPECT_EQ(str(pole("Godz", k.numer)), p.godzina) << p.etykieta;
    }
    EXPECT_FALSE(MoveNote(baza, {{rejestr, QStringLiteral("nie ma")}, QDate(2025, 3, 6), {}, 0}, godziny).przeniesiono);
}

TEST_F(PoleceniaTest, AMoveIntoAnotherRegisterKeepsTheNumberUnlessItIsTaken)
{
    const qint32 drugi = addRegister(QStringLiteral("Drugi"), QStringLiteral("Numer"), false);
    dodaj(QStringLiteral("7"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    dodaj(QStringLiteral("8"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("b"));
    // Number 8 now exists in both registers while 7 is free in the second, so one move can keep
    // its number and the other collides.
    dodaj(QStringLiteral("8"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zajęty"), {}, {}, drugi);
    EXPECT_TRUE(MoveNote(baza, {{rejestr, QStringLiteral("7")}, QDate(2025, 3, 3), QStringLiteral("11:00"), drugi}, godziny).przeniesiono);
    EXPECT_EQ(str(pole("Tresc", QStringLiteral("7"), drugi)), "a");
    // A collision refuses the whole move: the source note keeps 3 March although 4 March was asked
    // for, and the text in the target register survives.
    EXPECT_FALSE(MoveNote(baza, {{rejestr, QStringLiteral("8")}, QDate(2025, 3, 4), QStringLiteral("11:00"), drugi}, godziny).przeniesiono);
    EXPECT_EQ(str(pole("Data", QStringLiteral("8"))), "2025-03-03");
    EXPECT_EQ(str(pole("Tresc", QStringLiteral("8"), drugi)), "zajęty");
}

TEST_F(PoleceniaTest, MovesAreRefusedAsTheEditorRefusesSaves)
{
    dodaj(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    dodaj(QStringLiteral("2"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("otwarta"));
    dodaj(QStringLiteral("3"), QDate(2025, 4, 1), QStringLiteral("10:00:00"), QStringLiteral("kwiecień zamknięty"));
    // A wskzam of -1 marks a note as closed. Note 1 is closed itself, note 3 closes April for
    // others, and note 2 stays open.
    baza.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer IN ('1', '3')"));

    WynikPrzeniesienia w = MoveNote(baza, {{rejestr, QStringLiteral("1")}, QDate(2025, 3, 4), {}, 0}, godziny);
    EXPECT_FALSE(w.przeniesiono);
    ASSERT_TRUE(w.komunikat);
    EXPECT_EQ(str(w.komunikat->tekst), "Notatka nr 1 należy do zamkniętego miesiąca. Zapis zabroniony.");

    // Note 2 is open, so this refusal comes from the target month, where the closed note 3 lies.
    w = MoveNote(baza, {{rejestr, QStringLiteral("2")}, QDate(2025, 4, 2), {}, 0}, godziny);
    EXPECT_FALSE(w.przeniesiono);
    ASSERT_TRUE(w.komunikat);
    EXPECT_EQ(str(w.komunikat->tekst), "Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");

    // September holds no closed note, so a separate rule on the date refuses it. The last check
    // covers both refused moves of note 2.
    w = MoveNote(baza, {{rejestr, QStringLiteral("2")}, QDate(2025, 9, 2), {}, 0}, godziny);
    EXPECT_FALSE(w.przeniesiono);
    ASSERT_TRUE(w.komunikat);
    EXPECT_TRUE(w.komunikat->tekst.startsWith(u"Data dokumentu nie należy"));
    EXPECT_EQ(str(pole("Data", QStringLiteral("2"))), "2025-03-03");
}

TEST_F(PoleceniaTest, DeleteIsRefusedForAnotherUsersOrAClosedNote)
{
    dodaj(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("cudza"), {}, {}, 0, QStringLiteral("JK"));
    dodaj(QStringLiteral("2"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    dodaj(QStringLiteral("3"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("bez właściciela"));
    baza.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer = '2'"));
    // A NULL owner does not count as another user: note 3 ends with an empty result, which means
    // no refusal.
    baza.execute(QStringLiteral("UPDATE kvter SET Indoso = NULL WHERE Numer = '3'"));
    const QString obcy = QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    EXPECT_EQ(odmowaUsunieciaZKalendarza(baza, {rejestr, QStringLiteral("1")}, QStringLiteral("AB"))->tekst, obcy);
    // A missing note gets the same answer as one entered by somebody else.
    EXPECT_EQ(odmowaUsunieciaZKalendarza(baza, {rejestr, QStringLiteral("nie ma")}, QStringLiteral("AB"))->tekst, obcy);
    const std::optional<Komunikat> zamknieta = odmowaUsunieciaZKalendarza(baza, {rejestr, QStringLiteral("2")}, QStringLiteral("AB"));
    ASSERT_TRUE(zamknieta);
    EXPECT_EQ(str(zamknieta->tekst), "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                                     "miesiąca) i spróbuj ponownie.");
    EXPECT_EQ(str(zamknieta->tytul), "Komunikat");
    EXPECT_FALSE(odmowaUsunieciaZKalendarza(baza, {rejestr, QStringLiteral("3")}, QStringLiteral("AB")));
}

TEST_F(PoleceniaTest, PastingTwiceAddsTwoNotesWithConsecutiveNumbers)
{
    dodaj(QStringLiteral("1/03/2025"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("Wzór"), 2, 1.3);
    TerSchowek schowek;
    // An empty key leaves the clipboard empty, which is recognised by Indrte being 0.
    RTKopiuj(baza, {}, schowek);
    EXPECT_EQ(schowek.Indrte, 0);
    RTKopiuj(baza, {rejestr, QStringLiteral("1/03/2025")}, schowek);
    ASSERT_EQ(schowek.Indrte, rejestr);
    EXPECT_EQ(str(schowek.Tresc), "Wzór");
    EXPECT_TRUE(schowek.Uwagi.isEmpty());

    // Both pastes use one request. With 1/03/2025 taken, the first gets 2/03/2025 and the second,
    // coming after that row, 3/03/2025. Date, time and owner come from the request, kind 2 from
    // the copied note.
    const Wklejenie w{QDate(2025, 3, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("CD")};
    const WynikWklejenia a = RTWklej(baza, schowek, w);
    const WynikWklejenia b = RTWklej(baza, schowek, w);
    ASSERT_TRUE(a.wklejono && b.wklejono);
    EXPECT_EQ(str(a.numer), "2/03/2025");
    EXPECT_EQ(str(b.numer), "3/03/2025");
    EXPECT_EQ(str(pole("Data", b.numer)), "2025-03-05");
    EXPECT_EQ(str(pole("Godz", b.numer)), "10:00:00");
    EXPECT_EQ(str(pole("Indoso", b.numer)), "CD");
    EXPECT_EQ(str(pole("Indrnt", b.numer)), "2");

    // A note deleted meanwhile empties the clipboard.
    RTKopiuj(baza, {rejestr, QStringLiteral("nie ma")}, schowek);
    EXPECT_EQ(schowek.Indrte, 0);
}

TEST_F(PoleceniaTest, APasteWithoutANumberOrIntoAClosedMonthIsRefused)
{
    TerSchowek schowek;
    schowek.Indrte = rejestr;
    schowek.Indstt = 1;
    schowek.Tresc = QStringLiteral("x");
    // A null numbering template leaves the register with no way to form a number, so the paste
    // must fail with a message.
    const qint32 bezNumeracji = addRegister(QStringLiteral("Bez"), QString(), false);
    WynikWklejenia w = RTWklej(baza, schowek, {QDate(2025, 3, 5), QStringLiteral("10:00"), bezNumeracji, QStringLiteral("AB")});
    EXPECT_FALSE(w.wklejono);
    ASSERT_TRUE(w.komunikat);
    EXPECT_EQ(str(w.komunikat->tekst),
              "Brak definicji sposobu numeracji. Zdefiniuj sposób numeracji - menu Narzędzia polecenie Parametry rejestru.");

    dodaj(QStringLiteral("1/03/2025"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    // There is no WHERE, so the only note is closed and March with it. A count that stays at 1
    // proves that neither refused paste left a row.
    baza.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    w = RTWklej(baza, schowek, {QDate(2025, 3, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("AB")});
    EXPECT_FALSE(w.wklejono);
    EXPECT_EQ(count(), 1);
    w = RTWklej(baza, schowek, {QDate(2025, 9, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("AB")});
    EXPECT_FALSE(w.wklejono);
    EXPECT_EQ(count(), 1);
}

TEST_F(PoleceniaTest, StatusChangeStampsTheMoment)
{
    dodaj(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    // The caller supplies the moment, so the stored text can be compared exactly: 9:05 becomes
    // 09:05:00.
    EXPECT_TRUE(zmienStatusZKalendarza(baza, {rejestr, QStringLiteral("1")}, 2, QDateTime(QDate(2025, 3, 4), QTime(9, 5))));
    EXPECT_EQ(str(pole("Indstt", QStringLiteral("1"))), "2");
    EXPECT_EQ(str(pole("Datazap", QStringLiteral("1"))), "2025-03-04 09:05:00");
    EXPECT_FALSE(zmienStatusZKalendarza(baza, {rejestr, QStringLiteral("2")}, 2, QDateTime::currentDateTime()));
}

}  // namespace
