/*
 * Checks korDeleteEntry() on a small web of entries that answer each other: what it asks, what it
 * refuses and what it removes along with the entry. The remove() helper reads the entry's identity
 * afresh, calls the function with the rights set in the fixture and returns its outcome. Answers
 * are queued beforehand, and the tables are then compared with what should be left. The last test
 * adds a second database connection that changes data while a question is on the screen.
 */
#include "registers/correspondence/entry_delete.h"

#include "core/rights.h"

#include "entry_fixture.h"

namespace kv::registers::test {
namespace {

using ui::Button;

// Starts each test with six entries, three in each of the registers 1 and 2, and two attachment
// rows. Number 3 occurs in both registers, so a delete that ignored the register would show.
class EntryDeleteTest : public EntryFixture {
protected:
    EntryDeleteTest()
    {
        addEntry(1, QStringLiteral("1"));
        addEntry(1, QStringLiteral("2"), {{"OdpIndrko", 2}, {"OdpNumer", "7"}});
        // Entered by XY while the tests delete as AD, which the test of editing only one's own
        // entries needs.
        addEntry(1, QStringLiteral("3"), {{"WymIndrko", 2}, {"WymNumer", "7"}, {"Indoso", "XY"}});
        // 7 of register 2 answers 3 and is answered by 2; 8 of register 2 names 3 of register 2.
        addEntry(2, QStringLiteral("7"), {{"OdpIndrko", 1}, {"OdpNumer", "3"}, {"WymIndrko", 1}, {"WymNumer", "2"}});
        addEntry(2, QStringLiteral("8"), {{"OdpIndrko", 2}, {"OdpNumer", "3"}});
        addEntry(2, QStringLiteral("3"));
        d.execute(QStringLiteral("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, Pozycja, nazwa, plik) VALUES "
                                 "('R', 'KVKOR', 1, '3', 0, 'a', '/tmp/a'), ('R', 'KVKOR', 2, '3', 0, 'b', '/tmp/b')"));
    }

    // The entry of register 1 as a list read now shows it.
    KorDeleteOutcome remove(const QString &number, bool numbersEditable = false)
    {
        // Services are filled at each call, so a test can switch readOnly or editOwnOnly between
        // two deletes.
        KorDeleteServices s;
        s.database = &d;
        s.dialogs = &dialogs;
        s.numbersEditable = numbersEditable;
        s.userSymbol = QStringLiteral("AD");
        s.readOnly = readOnly;
        s.editOwnOnly = editOwnOnly;
        s.errorShow = [this] { ++errors; };
        return korDeleteEntry(s, shownRow(1, number));
    }
    // Gives the remaining entries as "register:number" in a fixed order, such as "1:2", so whole
    // lists can be compared.
    QStringList numbers() { return column(QStringLiteral("SELECT Indrko || ':' || Numer FROM kvkor ORDER BY Indrko, Numer")); }

    bool readOnly = false;
    bool editOwnOnly = false;
};

TEST_F(EntryDeleteTest, TheLastNumberAsksOnceAndTakesItsLinksAndAttachmentRowsAlong)
{
    dialogs.queue(Button::Yes);
    EXPECT_EQ(remove(QStringLiteral("3")), KorDeleteOutcome::Deleted);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().text, u"Dokument: 3 zostanie usunięty. Usunąć dokument?");
    EXPECT_EQ(dialogs.last().title, u"Komunikat");
    EXPECT_EQ(dialogs.last().defaultButton, Button::Yes);
    EXPECT_EQ(numbers(), (QStringList{"1:1", "1:2", "2:3", "2:7", "2:8"}));
    // Entry 7 answered the deleted 3, so that link is emptied; its other link, to entry 2, must
    // stay.
    EXPECT_TRUE(field(2, "7", "OdpIndrko").isNull());
    EXPECT_EQ(field(2, "7", "WymNumer").toString(), u"2");
    EXPECT_EQ(field(2, "8", "OdpNumer").toString(), u"3");  // another register's 3
    EXPECT_EQ(column(QStringLiteral("SELECT rejestr || ':' || Numer FROM dblnk")), QStringList{QStringLiteral("2:3")});

    // The entry 2 answered loses its link back.
    dialogs.queue(Button::Yes);
    // With 3 gone, 2 is the last number of register 1, so one question is enough again.
    EXPECT_EQ(remove(QStringLiteral("2")), KorDeleteOutcome::Deleted);
    EXPECT_TRUE(field(2, "7", "WymIndrko").isNull());
}

TEST_F(EntryDeleteTest, AnEarlierNumberOffersACorrectionOrWithEditableNumbersAsksTwice)
{
    dialogs.queue(Button::Yes);
    // Number 3 is the last one, so 1 is not deleted. Yes here means "correct it now", which the
    // caller learns from EditInstead.
    EXPECT_EQ(remove(QStringLiteral("1")), KorDeleteOutcome::EditInstead);
    EXPECT_EQ(dialogs.last().text, u"Usunięty może zostać tylko ostatni dokument (3). Możesz poprawić dokument z niezamkniętego "
                                   u"miesiąca. Chcesz poprawić dokument teraz?");
    EXPECT_EQ(dialogs.last().defaultButton, Button::No);
    dialogs.queue(Button::No);
    EXPECT_EQ(remove(QStringLiteral("1")), KorDeleteOutcome::Nothing);

    dialogs.clear();
    dialogs.queue(Button::Yes);
    dialogs.queue(Button::Yes);
    EXPECT_EQ(remove(QStringLiteral("1"), true), KorDeleteOutcome::Deleted);
    ASSERT_EQ(dialogs.shown().size(), 2);
    // The first question warns about a number that is not the last and defaults to No; the second
    // is the usual one and defaults to Yes.
    EXPECT_EQ(dialogs.shown().at(0).defaultButton, Button::No);
    EXPECT_EQ(dialogs.shown().at(0).icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.shown().at(1).defaultButton, Button::Yes);
    EXPECT_EQ(numbers().size(), 5);
}

TEST_F(EntryDeleteTest, RefusalsAndFailuresDeleteNothing)
{
    // A wskzam of -1 marks the entry as belonging to a closed month. No answer is queued, because
    // the refusal comes before any question.
    d.execute(QStringLiteral("UPDATE kvkor SET wskzam = -1 WHERE Indrko = 1 AND Numer = '3'"));
    EXPECT_EQ(remove(QStringLiteral("3")), KorDeleteOutcome::Nothing);
    EXPECT_EQ(dialogs.last().text, u"Dokument należy do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, polecenie Zamknięcie "
                                   u"miesiąca) i spróbuj ponownie.");
    d.execute(QStringLiteral("UPDATE kvkor SET wskzam = 0"));

    editOwnOnly = true;
    EXPECT_EQ(remove(QStringLiteral("3")), KorDeleteOutcome::Nothing);
    EXPECT_EQ(dialogs.last().text,
              u"Nie masz uprawnień do usuwania dokumentów wprowadzonych przez innych użytkowników. Usunięcie zabronione.");
    editOwnOnly = false;

    readOnly = true;
    // The count taken beforehand shows that the refusal is one message and no question follows it.
    const qsizetype shown = dialogs.shown().size();
    EXPECT_EQ(remove(QStringLiteral("3")), KorDeleteOutcome::Nothing);
    EXPECT_EQ(dialogs.shown().size(), shown + 1);
    EXPECT_EQ(dialogs.last().text, core::viewOnlyDeleteMessage());
    readOnly = false;

    // The attachment rows cannot go: the entry and the links stay too.
    d.execute(QStringLiteral("CREATE TEMP TRIGGER failing BEFORE DELETE ON dblnk BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    dialogs.queue(Button::Yes);
    EXPECT_EQ(remove(QStringLiteral("3")), KorDeleteOutcome::Nothing);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(numbers().size(), 6);
    EXPECT_EQ(field(2, "7", "OdpNumer").toString(), u"3");
    EXPECT_EQ(count("dblnk"), 2);
}

// The answers are checked again under the write lock, and what follows is said after it: a
// month closed or a later entry saved by another user meanwhile stops the delete; a lock held
// past the wait offers "Ponów".
TEST_F(EntryDeleteTest, ChangesOfOtherUsersMeanwhileAreCheckedUnderTheLock)
{
    // A second connection to the same file plays the other user.
    db::Database other;
    other.open(d.path());
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        // No transaction may be open while a dialog is shown; one holding the write lock would
        // also block the other connection's update below.
        EXPECT_EQ(d.transactionDepth(), 0) << str(shown.text);
        if (shown.text.startsWith(u"Dokument: 3 zostanie usunięty"))
            other.execute(QStringLiteral("UPDATE kvkor SET wskzam = -1 WHERE Indrko = 1 AND Numer = '3'"));
    });
    // Yes is given while the month is being closed, so the check made before the question no
    // longer holds and a second one must catch it.
    dialogs.queue(Button::Yes);
    EXPECT_EQ(remove(QStringLiteral("3")), KorDeleteOutcome::Nothing);
    EXPECT_EQ(dialogs.last().text, closedEntryDeleteMessage());
    other.execute(QStringLiteral("UPDATE kvkor SET wskzam = 0"));

    dialogs.clear();
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        EXPECT_EQ(d.transactionDepth(), 0) << str(shown.text);
        // Adds number 4 during the question, so 3 stops being the last number. The queued No then
        // answers the offer to correct it.
        if (shown.text.startsWith(u"Dokument: 3 zostanie usunięty"))
            other.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap) "
                                         "VALUES (1, '4', '2024-03-06', 2024, 3, 1, 'AD', '2024-03-06 10:00:00')"));
    });
    dialogs.queue(Button::Yes);
    dialogs.queue(Button::No);
    EXPECT_EQ(remove(QStringLiteral("3")), KorDeleteOutcome::Nothing);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Usunięty może zostać tylko ostatni dokument (4)."));
    // The six entries of the fixture and the other user's 4.
    EXPECT_EQ(numbers().size(), 7);

    dialogs.clear();
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        EXPECT_EQ(d.transactionDepth(), 0) << str(shown.text);
        // The other user lets go of the lock only when the retry question appears, so the first
        // attempt must fail and the second can succeed.
        if (shown.buttons == ui::Buttons::RetryCancel)
            other.execute(QStringLiteral("ROLLBACK"));
    });
    // A short wait keeps the test quick while the other connection holds the write lock.
    d.setBusyTimeout(50);
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    dialogs.queue(Button::Yes);
    dialogs.queue(Button::Retry);
    // Number 4 is now the last one, so only the lock stands in the way; seven entries become six.
    EXPECT_EQ(remove(QStringLiteral("4")), KorDeleteOutcome::Deleted);
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_EQ(numbers().size(), 6);
}

}  // namespace
}  // namespace kv::registers::test
