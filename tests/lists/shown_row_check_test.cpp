#include "lists/shown_row_check.h"

#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/structure.h"

#include "support/test_dirs.h"
#include "support/text.h"

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

// Notes of the scheduler, as a list and the calendar show them, and what another desk does to
// them meanwhile.
class ShownRowCheckTest : public ::testing::Test {
protected:
    ShownRowCheckTest()
    {
        schema::createDatabase(dir.file(QStringLiteral("firma.kvb")));
        db.open(dir.file(QStringLiteral("firma.kvb")));
        desk.open(dir.file(QStringLiteral("firma.kvb")));
        db.execute(QStringLiteral("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Do zrobienia')"));
        db.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Biuro', 'P', '--;'), "
                                  "(2, 'Zarząd', 'P', '--;')"));
        notes.table = QStringLiteral("kvter");
        notes.key = {QStringLiteral("Indrte"), QStringLiteral("Numer")};
        notes.savedAt = QStringLiteral("Datazap");
        notes.leftOut = {QStringLiteral("wskzam")};
        notes.registers = QStringLiteral("swrte");
        add(db, QStringLiteral("Spotkanie"));
        command.database = &db;
        command.dialogs = &dialogs;
        command.title = QStringLiteral("Komunikat");
        command.notDone = QStringLiteral("Nic nie zostało zmienione.");
        command.read = {QStringLiteral("Tresc")};
    }
    static void add(db::Database &on, const QString &tresc)
    {
        on.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Tresc, Miesiac, Rok) "
                                  "VALUES (1, '5', '2024-03-05', 1, ?, 3, 2024)"),
                   {tresc});
    }
    // The note as a list's page reads it: identity and version in the page's statement.
    ShownRow listed()
    {
        const QString expression = shownVersionExpression(notes, QStringLiteral("kvter"));
        ShownRow shown;
        db.forEachRow(QStringLiteral("SELECT Ident, ") + expression + QStringLiteral(" FROM kvter WHERE Indrte = 1 AND Numer = '5'"),
                      {}, [&](const QVariantList &row) {
                          shown = shownInRegister(notes, RowKind::Note, 1, QStringLiteral("5"), row.at(0).toLongLong(), row.at(1),
                                                  expression);
                          return false;
                      });
        return shown;
    }
    QString tresc() { return db.scalar(QStringLiteral("SELECT group_concat(Tresc, '|') FROM kvter")).toString(); }

    test::TempDir dir;
    db::Database db;
    db::Database desk;
    VersionedTable notes;
    ui::ScriptedDialogs dialogs;
    ShownRowCommand command;
};

// Every fate against a write shown by a list's page version, by the calendar's whole version and
// opened in whatever version: what the write does and what is told, in one set of words.
TEST_F(ShownRowCheckTest, AWriteActsOnlyOnTheRowShownAndTellsWhatBecameOfIt)
{
    const QString tail = QStringLiteral(" Nic nie zostało zmienione. Lista pokazuje teraz notatki takie, jakie są zapisane.");
    const QString since = QStringLiteral(" (przez innego użytkownika lub w innym oknie) po odczytaniu listy");
    const struct {
        const char *name;
        QString sql;  // what the other desk does after the list read the note
        QString told;  // empty: written
        bool opened;  // an opener goes on
    } cases[] = {
        {"as shown", QString(), QString(), true},
        {"closed meanwhile (no part of its version)", QStringLiteral("UPDATE kvter SET wskzam = -1"), QString(), true},
        {"saved", QStringLiteral("UPDATE kvter SET Uwagi = 'x'"),
         QStringLiteral("Notatka nr 5 została zapisana przez innego użytkownika (lub w innym oknie) po odczytaniu listy.") + tail,
         true},
        {"saved as the editor saves it: deleted and stored again with its identity",
         QStringLiteral("CREATE TEMP TABLE n AS SELECT * FROM kvter; DELETE FROM kvter; "
                        "INSERT INTO kvter (Indrte, Numer, Data, Indstt, Tresc, Uwagi, Miesiac, Rok, Ident) "
                        "SELECT Indrte, Numer, Data, Indstt, Tresc, 'x', Miesiac, Rok, Ident FROM n; DROP TABLE n"),
         QStringLiteral("Notatka nr 5 została zapisana przez innego użytkownika (lub w innym oknie) po odczytaniu listy.") + tail,
         true},
        {"deleted", QStringLiteral("DELETE FROM kvter"), QStringLiteral("Notatka nr 5 została usunięta") + since + u'.' + tail, false},
        {"replaced", QStringLiteral("DELETE FROM kvter; INSERT INTO kvter (Indrte, Numer, Data, Indstt, Tresc, Miesiac, Rok) "
                                    "VALUES (1, '5', '2024-03-05', 1, 'Spotkanie', 3, 2024)"),
         QStringLiteral("Notatka nr 5 została usunięta") + since + QStringLiteral(", a pod jej numerem zapisano inną notatkę.") + tail,
         false},
        {"moved", QStringLiteral("UPDATE kvter SET Indrte = 2, Numer = '8'"),
         QStringLiteral("Notatka nr 5 została przeniesiona") + since + QStringLiteral(" i jest teraz notatką nr 8 w rejestrze „Zarząd”.")
             + tail,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.executeScript(QStringLiteral("DELETE FROM kvter"));
        add(db, QStringLiteral("Spotkanie"));
        const ShownRow shown = listed();
        if (!c.sql.isEmpty())
            desk.executeScript(c.sql);
        const QString before = tresc();
        dialogs.clear();
        const ShownRowWrite written = writeShownRow(command, shown, [this](const StoredRow &stored) {
            EXPECT_EQ(stored.values.value(0).toString(), QStringLiteral("Spotkanie"));
            db.execute(QStringLiteral("UPDATE kvter SET Tresc = 'Zmieniona' WHERE Indrte = 1 AND Numer = '5'"));
            return true;
        });
        EXPECT_EQ(written, c.told.isEmpty() ? ShownRowWrite::Written : ShownRowWrite::Changed);
        EXPECT_EQ(tresc(), c.told.isEmpty() ? QStringLiteral("Zmieniona") : before);
        EXPECT_EQ(str(dialogs.messages().join(u'\n')), str(c.told));

        // An opener: the row shown in whatever version it is stored now.
        ShownRowCommand opener = command;
        opener.anyVersion = true;
        ShownRow again = shown;
        dialogs.clear();
        EXPECT_EQ(checkShownRow(opener, again).has_value(), c.opened);
        EXPECT_EQ(dialogs.messages().isEmpty(), c.opened);
    }
}

// The calendar keeps a note's whole version: a save since is told with who saved it and when,
// in the calendar's words; a row read by the command when it starts keeps that version for its
// write, so a save between the question and the write writes nothing.
TEST_F(ShownRowCheckTest, AWholeVersionIsKeptFromTheFirstReadToTheWrite)
{
    ShownRow shown = shownInRegister(notes, RowKind::Note, 1, QStringLiteral("5"));
    shown.seen = readRowVersion(db, notes, {1, QStringLiteral("5")});
    shown.identity = shown.seen.identity;
    desk.execute(QStringLiteral("UPDATE kvter SET Tresc = 'Inna', Datazap = '2024-03-06 09:05:00'"));
    ShownRowCommand calendar = command;
    calendar.seenIn = SeenIn::Calendar;
    EXPECT_FALSE(checkShownRow(calendar, shown));
    EXPECT_EQ(str(dialogs.last().text), "Notatka nr 5 została zapisana przez innego użytkownika dnia 06.03.2024 o godz. 09:05, po "
                                        "odczytaniu kalendarza. Nic nie zostało zmienione. Kalendarz pokazuje teraz notatki "
                                        "takie, jakie są zapisane.");

    // Read when the command starts, then saved while its question waits.
    ShownRow started = shownInRegister(notes, RowKind::Note, 1, QStringLiteral("5"), shown.identity);
    const std::optional<StoredRow> asked = checkShownRow(command, started);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->values.value(0).toString(), QStringLiteral("Inna"));
    EXPECT_EQ(started.seen.fingerprint, asked->version.fingerprint);
    desk.execute(QStringLiteral("UPDATE kvter SET Uwagi = 'w trakcie'"));
    EXPECT_EQ(writeShownRow(command, started, [](const StoredRow &) { return true; }), ShownRowWrite::Changed);
}

// Another desk's write lock offers "Ponów": "Anuluj" writes nothing, and a retry once the lock is
// given back writes once; a rule that refuses writes nothing and tells nothing.
TEST_F(ShownRowCheckTest, AWriteUnderAnotherDesksLockOffersRetry)
{
    const ShownRow shown = listed();
    db.setBusyTimeout(50);
    int writes = 0;
    const auto write = [&](const StoredRow &) {
        ++writes;
        return true;
    };
    desk.execute(QStringLiteral("BEGIN IMMEDIATE"));
    dialogs.queue(ui::Button::Cancel);
    EXPECT_EQ(writeShownRow(command, shown, write), ShownRowWrite::GaveUp);
    EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    dialogs.onShown([this](const ui::ScriptedDialogs::Shown &) { desk.execute(QStringLiteral("ROLLBACK")); });
    dialogs.queue(ui::Button::Retry);
    EXPECT_EQ(writeShownRow(command, shown, write), ShownRowWrite::Written);
    EXPECT_EQ(writes, 1);
    dialogs.onShown({});
    dialogs.clear();
    EXPECT_EQ(writeShownRow(command, shown, [](const StoredRow &) { return false; }), ShownRowWrite::Refused);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(db.transactionDepth(), 0);
}

}  // namespace
}  // namespace kv::lists
