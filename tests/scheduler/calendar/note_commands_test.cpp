/*
 * Runs the calendar's commands for moving, deleting, changing the status, copying and pasting
 * against a test database, and checks both the result returned and the row left behind. A command
 * receives a NoteKey holding the version read when the note was shown, and compares it with the
 * stored row before it writes. A difference makes the result stale, with a message saying what
 * became of the note. Closed days and months, foreign owners and missing numbering are refused by
 * rule instead, and a refused command must leave the table as it was.
 */
#include "scheduler/calendar/note_commands.h"

#include "calendar_fixture.h"
#include "support/text.h"

using namespace kv;
using namespace kv::scheduler;

namespace {


class NoteCommandsTest : public test::CalendarFixture {
protected:
    // Reads one column of a note as text. A column name can't be bound as a parameter, so it is
    // joined into the SQL and has to be a plain column name. An indrte of 0 means the fixture's
    // register.
    QString field(const QString &field, const QString &numer, qint32 indrte = 0)
    {
        return database.scalar(QStringLiteral("SELECT ") + field + QStringLiteral(" FROM kvter WHERE Indrte = ? AND Numer = ?"),
                           {indrte ? indrte : rejestr, numer})
            .toString();
    }
    // The note as the calendar shows it: its key with the stored version.
    NoteKey shown(const QString &numer, qint32 indrte = 0)
    {
        // The version is read at the moment of the call. After a command has changed the note an
        // older key no longer matches, so call this again before the next command.
        const qint32 r = indrte ? indrte : rejestr;
        return {r, numer, readNoteVersion(database, r, numer)};
    }
    // Bands from 8:00 to 16:00, one hour each, so the hour before the first is 7:00 and the hour
    // after the last is 17:00.
    const CalendarHours hours{8, 16, 1};
};

TEST_F(NoteCommandsTest, AMovedNoteTakesTheDayBandAndMonth)
{
    add(QStringLiteral("1/02/2025"), QDate(2025, 2, 24), QStringLiteral("08:20:00"), QStringLiteral("Spotkanie"));
    const NoteKey k = shown(QStringLiteral("1/02/2025"));
    // The final 0 leaves the note in its register. The label "9:00" gives the new hour, and the
    // old 08:20 is dropped.
    MoveResult w = MoveNote(database, {k, QDate(2025, 3, 5), QStringLiteral("9:00"), 0}, hours);
    EXPECT_TRUE(w.moved);
    EXPECT_EQ(str(field("Data", k.numer)), "2025-03-05");
    EXPECT_EQ(str(field("Godz", k.numer)), "09:00:00");
    // Month and year are stored beside the date, so a move from 24 February to 5 March has to
    // change them as well.
    EXPECT_EQ(str(field("Miesiac", k.numer)), "3");
    EXPECT_EQ(str(field("Rok", k.numer)), "2025");

    // The rows outside the bands stand for an hour of their own: "...<" is one step before 8:00
    // and ">..." one step after 16:00. An empty label is treated like ">...".
    struct Case {
        const char *label;
        const char *hour;
    } const cases[] = {{"...<", "07:00:00"}, {">...", "17:00:00"}, {"", "17:00:00"}};
    for (const Case &p : cases) {
        // A fresh key for each round, because the move before it has changed the stored row.
        EXPECT_TRUE(MoveNote(database, {shown(k.numer), QDate(2025, 3, 6), QString::fromUtf8(p.label), 0}, hours).moved);
        EXPECT_EQ(str(field("Godz", k.numer)), p.hour) << p.label;
    }
    // A number that is not stored makes the move fail through its result.
    EXPECT_FALSE(MoveNote(database, {{rejestr, QStringLiteral("nie ma")}, QDate(2025, 3, 6), {}, 0}, hours).moved);
}

// The note moved is the same note: it keeps its identity, by which an editor holding it finds
// where it went.
TEST_F(NoteCommandsTest, AMoveIntoAnotherRegisterKeepsTheNumberUnlessItIsTaken)
{
    const qint32 second = addRegister(QStringLiteral("Drugi"), QStringLiteral("Numer"), false);
    add(QStringLiteral("7"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    add(QStringLiteral("8"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("b"));
    // Number 8 is now taken in the target register, while 7 is free there.
    add(QStringLiteral("8"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zajęty"), {}, {}, second);
    const QString identity = field("Ident", QStringLiteral("7"));
    // Without this, two empty identities would pass as equal further down.
    ASSERT_FALSE(identity.isEmpty());
    EXPECT_TRUE(MoveNote(database, {shown(QStringLiteral("7")), QDate(2025, 3, 3), QStringLiteral("11:00"), second}, hours).moved);
    EXPECT_EQ(str(field("Tresc", QStringLiteral("7"), second)), "a");
    EXPECT_EQ(field("Ident", QStringLiteral("7"), second), identity);
    // The move is refused as a whole: neither the register nor the day changes, and the note
    // already holding the number keeps its text.
    EXPECT_FALSE(MoveNote(database, {shown(QStringLiteral("8")), QDate(2025, 3, 4), QStringLiteral("11:00"), second}, hours).moved);
    EXPECT_EQ(str(field("Data", QStringLiteral("8"))), "2025-03-03");
    EXPECT_EQ(str(field("Tresc", QStringLiteral("8"), second)), "zajęty");
}

TEST_F(NoteCommandsTest, MovesAreRefusedAsTheEditorRefusesSaves)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    add(QStringLiteral("2"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("otwarta"));
    add(QStringLiteral("3"), QDate(2025, 4, 1), QStringLiteral("10:00:00"), QStringLiteral("kwiecień zamknięty"));
    // The value -1 closes a note. Note 1 closes its own day, 3 March; note 3 is there to make
    // April a closed month.
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer IN ('1', '3')"));

    // Here the note being moved is the closed one, so the place it is moved to does not matter.
    MoveResult w = MoveNote(database, {shown(QStringLiteral("1")), QDate(2025, 3, 4), {}, 0}, hours);
    EXPECT_FALSE(w.moved);
    ASSERT_TRUE(w.message);
    EXPECT_EQ(str(w.message->text), "Notatka nr 1 należy do zamkniętego dnia 03.03.2025. Zapis zabroniony.");

    // Note 2 itself is open, so this refusal comes from the target: 2 April lies in the month
    // closed through note 3.
    w = MoveNote(database, {shown(QStringLiteral("2")), QDate(2025, 4, 2), {}, 0}, hours);
    EXPECT_FALSE(w.moved);
    ASSERT_TRUE(w.message);
    EXPECT_EQ(str(w.message->text), "Dokument należy do zamkniętego miesiąca. Zapis zabroniony.");

    // September has no period at all, which gives a message different from that of a closed month.
    w = MoveNote(database, {shown(QStringLiteral("2")), QDate(2025, 9, 2), {}, 0}, hours);
    EXPECT_FALSE(w.moved);
    ASSERT_TRUE(w.message);
    EXPECT_TRUE(w.message->text.startsWith(u"Data dokumentu nie należy"));
    // After two refused moves the note still has its first date.
    EXPECT_EQ(str(field("Data", QStringLiteral("2"))), "2025-03-03");
}

TEST_F(NoteCommandsTest, DeleteIsRefusedForAnotherUsersOrAClosedNote)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("cudza"), {}, {}, 0, QStringLiteral("JK"));
    add(QStringLiteral("2"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    add(QStringLiteral("3"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("bez właściciela"));
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1 WHERE Numer = '2'"));
    // The note is stored with an owner, so the owner has to be removed afterwards.
    database.execute(QStringLiteral("UPDATE kvter SET Indoso = NULL WHERE Numer = '3'"));
    const QString foreign = QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    const CommandResult other = calendarDeleteRefusal(database, shown(QStringLiteral("1")), QStringLiteral("AB"));
    EXPECT_FALSE(other.done);
    ASSERT_TRUE(other.message);
    EXPECT_EQ(other.message->text, foreign);
    const CommandResult closed = calendarDeleteRefusal(database, shown(QStringLiteral("2")), QStringLiteral("AB"));
    ASSERT_TRUE(closed.message);
    EXPECT_EQ(str(closed.message->text), "Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie "
                                         "Zamknięcie miesiąca) i spróbuj ponownie.");
    EXPECT_EQ(str(closed.message->title), "Komunikat");
    // Refused by rule, not because the note changed since it was shown; stale is kept for the
    // second case.
    EXPECT_FALSE(closed.stale);
    // From this function done means that nothing stands in the way. The note is still stored, and
    // a note without an owner may be deleted by anybody.
    EXPECT_TRUE(calendarDeleteRefusal(database, shown(QStringLiteral("3")), QStringLiteral("AB")).done);
    // The delete itself checks the same, as the note is stored when it deletes.
    EXPECT_FALSE(deleteFromCalendar(database, shown(QStringLiteral("1")), QStringLiteral("AB")).done);
    EXPECT_FALSE(deleteFromCalendar(database, shown(QStringLiteral("2")), QStringLiteral("AB")).done);
    EXPECT_TRUE(deleteFromCalendar(database, shown(QStringLiteral("3")), QStringLiteral("AB")).done);
    // Only note 3 is gone; the two refused deletes removed nothing.
    EXPECT_EQ(count(), 2);
}

// Another desk deletes the note shown and stores a new one under its number, saves it, or moves it
// into another register: no command of the calendar writes over what that desk wrote, and each
// says what became of the note.
TEST_F(NoteCommandsTest, ACommandActsOnlyOnTheNoteShown)
{
    const qint32 second = addRegister(QStringLiteral("Drugi"), QStringLiteral("Numer"), false);
    // A second connection to the same database file plays the other desk, so its writes reach the
    // commands only through what is stored.
    db::Database deskA;
    deskA.open(path);
    const QString replaced = QStringLiteral("Notatka nr 1 została usunięta (przez innego użytkownika lub w innym oknie) po "
                                            "odczytaniu kalendarza, a pod jej numerem zapisano inną notatkę. ");
    const QString saved = QStringLiteral("Notatka nr 1 została zapisana przez innego użytkownika dnia 04.03.2025 o godz. 09:05, "
                                         "po odczytaniu kalendarza. ");
    const QString moved = QStringLiteral("Notatka nr 1 została przeniesiona (przez innego użytkownika lub w innym oknie) po "
                                         "odczytaniu kalendarza i jest teraz notatką nr 1 w rejestrze „Drugi”. ");
    // What the other desk does to the note, and the beginning of the message the user must then
    // read.
    const struct Fate {
        const char *name;
        QString sql;
        QString told;
    } fates[] = {
        {"replaced",
         QStringLiteral("DELETE FROM kvter; INSERT INTO kvter (Indrte, Numer, Data, Godz, Indstt, Tresc, Miesiac, Rok, Indoso) "
                        "VALUES (%1, '1', '2025-03-03', '10:00:00', 1, 'nowa', 3, 2025, 'AB')")
             .arg(rejestr),
         replaced},
        {"saved", QStringLiteral("UPDATE kvter SET Tresc = 'zmieniona', Datazap = '2025-03-04 09:05:00'"), saved},
        {"moved", QStringLiteral("UPDATE kvter SET Indrte = %1").arg(second), moved},
    };
    const QString nothingSaved = QStringLiteral("Nic nie zostało zapisane.");
    const QString nothingDeleted = QStringLiteral("Nic nie zostało usunięte.");
    // Each command is wrapped to take a key and return a CommandResult, so one loop can run them
    // all. The tail says that nothing was deleted or that nothing was saved, depending on the
    // command.
    const struct Command {
        const char *name;
        std::function<CommandResult(const NoteKey &)> run;
        QString tail;
    } commands[] = {
        {"delete asked", [&](const NoteKey &k) { return calendarDeleteRefusal(database, k, QStringLiteral("AB")); }, nothingDeleted},
        {"delete", [&](const NoteKey &k) { return deleteFromCalendar(database, k, QStringLiteral("AB")); }, nothingDeleted},
        {"status", [&](const NoteKey &k) { return setStatusFromCalendar(database, k, 2, QDateTime::currentDateTime(), QStringLiteral("AB")); },
         nothingSaved},
        {"move",
         [&](const NoteKey &k) {
             // A move returns its own result type, whose three fields are carried over.
             const MoveResult w = MoveNote(database, {k, QDate(2025, 3, 5), QStringLiteral("12:00"), 0}, hours, QStringLiteral("AB"));
             return CommandResult{w.moved, w.message, w.stale};
         },
         nothingSaved},
    };
    // Three fates and four commands make twelve rounds, each starting from a table with one note.
    // The updates in the fates need no condition for that reason.
    for (const Fate &f : fates) {
        for (const Command &c : commands) {
            SCOPED_TRACE(std::string(f.name) + " / " + c.name);
            database.execute(QStringLiteral("DELETE FROM kvter"));
            add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("pokazana"));
            // The key has to be read before the other desk writes, otherwise it would match the
            // new row and the command would go through.
            const NoteKey k = shown(QStringLiteral("1"));
            deskA.executeScript(f.sql);
            // Takes the rows of every register, so a note that was moved elsewhere is still part
            // of the comparison.
            const auto stored = [&] {
                QStringList rows;
                database.forEachRow(QStringLiteral("SELECT Indrte, Numer, Data, Godz, Indstt, Tresc FROM kvter"), {},
                                    [&rows](const QList<QVariant> &w) {
                                        QStringList values;
                                        for (const QVariant &v : w)
                                            values << v.toString();
                                        rows << values.join(u'|');
                                        return true;
                                    });
                return rows;
            };
            // Taken after the other desk's write, so the comparison at the end shows what the
            // command itself did.
            const QStringList before = stored();
            const CommandResult r = c.run(k);
            EXPECT_FALSE(r.done);
            EXPECT_TRUE(r.stale);
            // Ends the test here when there is no message, as the next check reads through it.
            ASSERT_TRUE(r.message);
            // The whole message has three parts: what became of the note, what the command left
            // undone, and that the calendar now shows the stored notes.
            EXPECT_EQ(str(r.message->text), str(f.told + c.tail + u" Kalendarz pokazuje teraz notatki takie, jakie są zapisane."));
            EXPECT_EQ(stored(), before);
        }
    }
    // The copy takes the note shown alone: another one under its number is not it.
    database.execute(QStringLiteral("DELETE FROM kvter"));
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("pokazana"));
    const NoteKey k = shown(QStringLiteral("1"));
    deskA.executeScript(fates[0].sql);
    TerSchowek clipboard;
    // Set beforehand, so that the 0 expected below proves that the copy emptied the clipboard.
    clipboard.Indrte = rejestr;
    RTKopiuj(database, k, clipboard);
    EXPECT_EQ(clipboard.Indrte, 0);
}

TEST_F(NoteCommandsTest, PastingTwiceAddsTwoNotesWithConsecutiveNumbers)
{
    add(QStringLiteral("1/03/2025"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("Wzór"), 2, 1.3);
    TerSchowek clipboard;
    // An empty key copies nothing. Indrte at 0 is the mark of an empty clipboard.
    RTKopiuj(database, {}, clipboard);
    EXPECT_EQ(clipboard.Indrte, 0);
    // A key without a version is copied as it stands; only a version that differs from the stored
    // row prevents the copy.
    RTKopiuj(database, {rejestr, QStringLiteral("1/03/2025")}, clipboard);
    ASSERT_EQ(clipboard.Indrte, rejestr);
    EXPECT_EQ(str(clipboard.Tresc), "Wzór");
    EXPECT_TRUE(clipboard.Uwagi.isEmpty());

    // The day, the band, the target register, the user pasting and the moment of saving.
    const Paste w{QDate(2025, 3, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("CD"), QDateTime(QDate(2025, 3, 4), QTime(9, 5))};
    // Pasting does not use up the clipboard, so the same content goes in twice. With 1/03/2025
    // stored, the new numbers are 2/03/2025 and then 3/03/2025.
    const PasteResult a = RTWklej(database, clipboard, w);
    const PasteResult b = RTWklej(database, clipboard, w);
    ASSERT_TRUE(a.pasted && b.pasted);
    EXPECT_EQ(str(a.numer), "2/03/2025");
    EXPECT_EQ(str(b.numer), "3/03/2025");
    EXPECT_EQ(str(field("Data", b.numer)), "2025-03-05");
    EXPECT_EQ(str(field("Godz", b.numer)), "10:00:00");
    // The new note belongs to the user who pasted it, not to the owner of the one copied, while
    // the kind is taken over.
    EXPECT_EQ(str(field("Indoso", b.numer)), "CD");
    EXPECT_EQ(str(field("Indrnt", b.numer)), "2");
    EXPECT_EQ(str(field("Datazap", b.numer)), "2025-03-04 09:05:00");

    // A note deleted meanwhile empties the clipboard.
    RTKopiuj(database, {rejestr, QStringLiteral("nie ma")}, clipboard);
    EXPECT_EQ(clipboard.Indrte, 0);
}

TEST_F(NoteCommandsTest, APasteWithoutANumberOrIntoAClosedMonthIsRefused)
{
    TerSchowek clipboard;
    // Filled by hand, as a paste needs only the contents of the clipboard and not the note they
    // came from.
    clipboard.Indrte = rejestr;
    clipboard.Indstt = 1;
    clipboard.Tresc = QStringLiteral("x");
    // The empty text is the numbering pattern, so no number can be made for a note in this
    // register.
    const qint32 noNumbering = addRegister(QStringLiteral("Bez"), QString(), false);
    PasteResult w = RTWklej(database, clipboard, {QDate(2025, 3, 5), QStringLiteral("10:00"), noNumbering, QStringLiteral("AB"), {}});
    EXPECT_FALSE(w.pasted);
    ASSERT_TRUE(w.message);
    EXPECT_EQ(str(w.message->text),
              "Brak definicji sposobu numeracji. Zdefiniuj sposób numeracji - menu Narzędzia polecenie Parametry rejestru.");

    add(QStringLiteral("1/03/2025"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("zamknięta"));
    // Closes the only note there is, and with it March 2025, the month of the next paste.
    database.execute(QStringLiteral("UPDATE kvter SET wskzam = -1"));
    w = RTWklej(database, clipboard, {QDate(2025, 3, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("AB"), {}});
    EXPECT_FALSE(w.pasted);
    EXPECT_EQ(count(), 1);
    // September has no period, so this paste fails as well; the count stays at the one note added
    // above.
    w = RTWklej(database, clipboard, {QDate(2025, 9, 5), QStringLiteral("10:00"), rejestr, QStringLiteral("AB"), {}});
    EXPECT_FALSE(w.pasted);
    EXPECT_EQ(count(), 1);
}

TEST_F(NoteCommandsTest, StatusChangeStampsTheMoment)
{
    add(QStringLiteral("1"), QDate(2025, 3, 3), QStringLiteral("10:00:00"), QStringLiteral("a"));
    // The moment passed in, not the clock, ends up in Datazap, so the stamp can be checked
    // exactly.
    EXPECT_TRUE(setStatusFromCalendar(database, shown(QStringLiteral("1")), 2, QDateTime(QDate(2025, 3, 4), QTime(9, 5)),
                                      QStringLiteral("AB")).done);
    EXPECT_EQ(str(field("Indstt", QStringLiteral("1"))), "2");
    EXPECT_EQ(str(field("Datazap", QStringLiteral("1"))), "2025-03-04 09:05:00");
    // Note 2 was never added: its key finds no row and the command reports that it did nothing.
    EXPECT_FALSE(setStatusFromCalendar(database, shown(QStringLiteral("2")), 2, QDateTime::currentDateTime(), QStringLiteral("AB")).done);
}

}  // namespace
