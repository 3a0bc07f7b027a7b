#include "scheduler/calendar/note_commands.h"

#include "calendar_fixture.h"
#include "support/text.h"

using namespace kv;
using namespace kv::scheduler;

namespace {


class NoteCommandsTest : public test::CalendarFixture {
protected:
    QString field(const QString &field, const QString &numer, qint32 indrte = 0)
    {
        return database.scalar(QStringLiteral("SELECT ") + field + QStringLiteral(" FROM kvter WHERE Indrte = ? AND Numer = ?"),
                           {indrte ? indrte : rejestr, numer})
            .toString();
    }
    const CalendarHours hours{8, 16, 1};
};

TEST_F(NoteCommandsTest, AMovedNoteTakesTheDayBandAndMonth)
{
    add(QStringLiteral("1/02/2025"), QDate(2025, 2, 24), QStringLiteral("08:20:00"), QStringLiteral("Spotkanie"));
    const NoteKey k{rejestr, QStringLiteral("1/02/2025")};
    MoveResult w = MoveNote(database, {k, QDate(2025, 3, 5), QStringLiteral("9:00"), 0}, hours);
    EXPECT_TRUE(w.moved);
    EXPECT_EQ(str(field("Data", k.numer)), "2025-03-05");
    EXPECT_EQ(str(field("Godz", k.numer)), "09:00:00");
    EXPECT_EQ(str(field("Miesiac", k.numer)), "3");
    EXPECT_EQ(str(field("Rok", k.numer)), "2025");

    struct Case {
        const char *label;
        const char *hour;
    } const cases[] = {{"...<", "07:00:00"}, {">...", "17:00:00"}, {"", "17:00:00"}};
    for (const Case &p : cases) {
        EXPECT_TRUE(MoveNote(database, {k, QDate(2025, 3, 6), QString::fromUtf8(p.label), 0}, hours).moved);
        EXPECT_EQ(str(field("Godz", k.numer)), p.hour) << p.label;
    }
    EXPECT_FALSE(MoveNote(database, {{rejestr, QStringLiteral("nie ma")}, QDate(2025, 3, 6), {}, 0}, hours).moved);
}

// The note moved is the same note: it keeps its identity, by which an editor holding it finds
// where it went.
TEST_F(NoteCommandsTest, AMoveIntoAnotherRegisterKeepsTheNumberUnlessItIsTaken)
{
    const qint32 second = addRegister(QStringLiteral("Drugi"), QStringLiteral("Numer"), false);
    add(QStringLiteral("7"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    add(QStringLiteral("8"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("b"));
    add(QStringLiteral("8"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zajęty"), {}, {}, second);
    const QString identity = field("Ident", QStringLiteral("7"));
    ASSERT_FALSE(identity.isEmpty());
    EXPECT_TRUE(MoveNote(database, {{rejestr, QStringLiteral("7")}, QDate(2025, 3, 3), QStringLiteral("11:00"), second}, hours).moved);
    EXPECT_EQ(str(field("Tresc", QStringLiteral("7"), second)), "a");
    EXPECT_EQ(field("Ident", QStringLiteral("7"), second), identity);
    EXPECT_FALSE(MoveNote(database, {{rejestr, QStringLiteral("8")}, QDate(2025, 3, 4), QStringLiteral("11:00"), second}, hours).moved);
    EXPECT_EQ(str(field("Data", QStringLiteral("8"))), "2025-03-03");
    EXPECT_EQ(str(field("Tresc", QStringLiteral("8"), second)), "zajęty");
}

TEST_F(NoteCommandsTest, MovesAreRefusedAsTheEditorRefusesSaves)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    add(QStringLiteral("2"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("otwarta"));
    add(QStringLiteral("3"), QDate(2025, 4, 1), QStringLiteral("10:00:00"), QStringLiteral("kwiecień zamknięty"));
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer IN ('1', '3')"));

    MoveResult w = MoveNote(database, {{rejestr, QStringLiteral("1")}, QDate(2025, 3, 4), {}, 0}, hours);
    EXPECT_FALSE(w.moved);
    ASSERT_TRUE(w.message);
    EXPECT_EQ(str(w.message->text), "Notatka nr 1 należy do zamkniętego dnia 03.03.2025. Zapis zabroniony.");

    w = MoveNote(database, {{rejestr, QStringLiteral("2")}, QDate(2025, 4, 2), {}, 0}, hours);
    EXPECT_FALSE(w.moved);
    ASSERT_TRUE(w.message);
    EXPECT_EQ(str(w.message->text), "Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");

    w = MoveNote(database, {{rejestr, QStringLiteral("2")}, QDate(2025, 9, 2), {}, 0}, hours);
    EXPECT_FALSE(w.moved);
    ASSERT_TRUE(w.message);
    EXPECT_TRUE(w.message->text.startsWith(u"Data dokumentu nie należy"));
    EXPECT_EQ(str(field("Data", QStringLiteral("2"))), "2025-03-03");
}

TEST_F(NoteCommandsTest, DeleteIsRefusedForAnotherUsersOrAClosedNote)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("cudza"), {}, {}, 0, QStringLiteral("JK"));
    add(QStringLiteral("2"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    add(QStringLiteral("3"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("bez właściciela"));
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer = '2'"));
    database.execute(QStringLiteral("UPDATE kvter SET Indoso = NULL WHERE Numer = '3'"));
    const QString foreign = QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    EXPECT_EQ(calendarDeleteRefusal(database, {rejestr, QStringLiteral("1")}, QStringLiteral("AB"))->text, foreign);
    EXPECT_EQ(calendarDeleteRefusal(database, {rejestr, QStringLiteral("nie ma")}, QStringLiteral("AB"))->text, foreign);
    const std::optional<UserMessage> closed = calendarDeleteRefusal(database, {rejestr, QStringLiteral("2")}, QStringLiteral("AB"));
    ASSERT_TRUE(closed);
    EXPECT_EQ(str(closed->text), "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                                     "miesiąca) i spróbuj ponownie.");
    EXPECT_EQ(str(closed->title), "Komunikat");
    EXPECT_FALSE(calendarDeleteRefusal(database, {rejestr, QStringLiteral("3")}, QStringLiteral("AB")));
}

TEST_F(NoteCommandsTest, PastingTwiceAddsTwoNotesWithConsecutiveNumbers)
{
    add(QStringLiteral("1/03/2025"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("Wzór"), 2, 1.3);
    TerSchowek clipboard;
    RTKopiuj(database, {}, clipboard);
    EXPECT_EQ(clipboard.Indrte, 0);
    RTKopiuj(database, {rejestr, QStringLiteral("1/03/2025")}, clipboard);
    ASSERT_EQ(clipboard.Indrte, rejestr);
    EXPECT_EQ(str(clipboard.Tresc), "Wzór");
    EXPECT_TRUE(clipboard.Uwagi.isEmpty());

    const Paste w{QDate(2025, 3, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("CD")};
    const PasteResult a = RTWklej(database, clipboard, w);
    const PasteResult b = RTWklej(database, clipboard, w);
    ASSERT_TRUE(a.pasted && b.pasted);
    EXPECT_EQ(str(a.numer), "2/03/2025");
    EXPECT_EQ(str(b.numer), "3/03/2025");
    EXPECT_EQ(str(field("Data", b.numer)), "2025-03-05");
    EXPECT_EQ(str(field("Godz", b.numer)), "10:00:00");
    EXPECT_EQ(str(field("Indoso", b.numer)), "CD");
    EXPECT_EQ(str(field("Indrnt", b.numer)), "2");

    // A note deleted meanwhile empties the clipboard.
    RTKopiuj(database, {rejestr, QStringLiteral("nie ma")}, clipboard);
    EXPECT_EQ(clipboard.Indrte, 0);
}

TEST_F(NoteCommandsTest, APasteWithoutANumberOrIntoAClosedMonthIsRefused)
{
    TerSchowek clipboard;
    clipboard.Indrte = rejestr;
    clipboard.Indstt = 1;
    clipboard.Tresc = QStringLiteral("x");
    const qint32 noNumbering = addRegister(QStringLiteral("Bez"), QString(), false);
    PasteResult w = RTWklej(database, clipboard, {QDate(2025, 3, 5), QStringLiteral("10:00"), noNumbering, QStringLiteral("AB")});
    EXPECT_FALSE(w.pasted);
    ASSERT_TRUE(w.message);
    EXPECT_EQ(str(w.message->text),
              "Brak definicji sposobu numeracji. Zdefiniuj sposób numeracji - menu Narzędzia polecenie Parametry rejestru.");

    add(QStringLiteral("1/03/2025"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    w = RTWklej(database, clipboard, {QDate(2025, 3, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("AB")});
    EXPECT_FALSE(w.pasted);
    EXPECT_EQ(count(), 1);
    w = RTWklej(database, clipboard, {QDate(2025, 9, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("AB")});
    EXPECT_FALSE(w.pasted);
    EXPECT_EQ(count(), 1);
}

TEST_F(NoteCommandsTest, StatusChangeStampsTheMoment)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    EXPECT_TRUE(setStatusFromCalendar(database, {rejestr, QStringLiteral("1")}, 2, QDateTime(QDate(2025, 3, 4), QTime(9, 5))));
    EXPECT_EQ(str(field("Indstt", QStringLiteral("1"))), "2");
    EXPECT_EQ(str(field("Datazap", QStringLiteral("1"))), "2025-03-04 09:05:00");
    EXPECT_FALSE(setStatusFromCalendar(database, {rejestr, QStringLiteral("2")}, 2, QDateTime::currentDateTime()));
}

}  // namespace
