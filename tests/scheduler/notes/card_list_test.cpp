/*
 * Tests which notes the card list of a register shows and what may be done to them. The
 * fixture-based tests insert rows into kvter and then either run the list's own select and sum
 * queries with the filter's conditions added, or send the status and date commands and read the
 * row back. Date ranges, filter descriptions and delete refusals are plain function calls, so
 * those tests need no database and pass the current day or user in as an argument.
 */
#include "scheduler/notes/card_list.h"
#include "scheduler/notes/note.h"

#include "core/rights.h"

#include "notes_fixture.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/text.h"

using namespace kv;
using namespace kv::scheduler;

namespace {


// Notes of the fixture's register put in directly, and the card list's query over them.
class CardListTest : public test::NotesFixture {
protected:
    // Miesiac and Rok are derived from data, so a note can't disagree with its own month here;
    // hour and author are the same for all notes, and a test that needs other values updates the
    // row afterwards.
    void add(const QString &numer, const QDate &data, qint32 indstt, const QString &tresc = QStringLiteral("Spotkanie"),
               const QVariant &uwagi = {}, const QVariant &indrnt = {})
    {
        // The values follow the column list, not the parameter list: indrnt is bound before tresc
        // and uwagi, though it comes last in the signature.
        database.execute(QStringLiteral("INSERT INTO kvter (Indrte, Numer, Data, Godz, CzasTrw, Indstt, Indrnt, Tresc, Uwagi, Miesiac, Rok, "
                                    "Indoso) VALUES (?, ?, ?, '10:00:00', 1.3, ?, ?, ?, ?, ?, ?, 'AB')"),
                     {rejestr, numer, data, indstt, indrnt, tresc, uwagi, data.month(), data.year()});
    }

    // The numbers the list shows for the register and the filter, and the count row's figure.
    QStringList durations(qint32 indrte, const CardFilter &filter, const QDate &today, QString *counter = nullptr)
    {
        // The filter only adds conditions to the list's standing definition, so a note must
        // satisfy the definition and every filter part together. An empty filter leaves what the
        // definition alone selects.
        grid::ListQuery q = cardListDefinition(indrte);
        for (const FilterPart &c : filterParts(filter, today))
            q.conditions << c.condition;
        QStringList numbers;
        database.forEachRow(q.selectSql(), q.where().values, [&numbers](const QVariantList &row) {
            numbers << row.at(ColNumber).toString();
            return true;
        });
        // The sum query gets its own parameters through p. It is built in a separate statement
        // because C++ does not fix the order in which arguments of one call are evaluated, and p
        // must be ready when the query runs.
        db::Params p;
        const QString sum = q.sumSql(p);
        database.forEachRow(sum, p, [counter](const QVariantList &row) {
            if (counter)
                *counter = row.at(ColNumber).toString();
            return false;
        });
        // Sorting makes the result independent of the list's own order. It sorts as text, so
        // "10/24" would come before "2/24"; expected lists must be written that way.
        numbers.sort();
        return numbers;
    }
};

TEST_F(CardListTest, ListsTheActiveRegistersNotesWithAStatusAndCountsThem)
{
    add(QStringLiteral("1/24"), QDate(2024, 3, 5), 1);
    add(QStringLiteral("2/24"), QDate(2024, 3, 6), 2);
    add(QStringLiteral("3/24"), QDate(2024, 3, 7), 99);  // a status the dictionary lacks
    QString counter;
    // Of three notes two are listed, and the count row says 2 as well: the unknown status 99 drops
    // the note from both queries, not just from the rows.
    EXPECT_EQ(durations(rejestr, {}, QDate(2024, 3, 5), &counter), (QStringList{QStringLiteral("1/24"), QStringLiteral("2/24")}));
    EXPECT_EQ(str(counter), "2");
    EXPECT_TRUE(durations(0, {}, QDate(2024, 3, 5)).isEmpty());
}

TEST_F(CardListTest, RangeAndMonthApplyTogether)
{
    add(QStringLiteral("1/24"), QDate(2024, 3, 31), 1);
    add(QStringLiteral("2/24"), QDate(2024, 4, 1), 1);
    CardFilter f;
    f.range = QStringLiteral("jutro");
    f.month = 3;
    f.year = 2024;
    // Each note fails one condition: 1/24 of 31 March is in month 3 but is not tomorrow, 2/24 of 1
    // April is tomorrow but not in month 3. Joining the conditions with OR would list both.
    EXPECT_TRUE(durations(rejestr, f, QDate(2024, 3, 31)).isEmpty()) << "tomorrow lies in April";
    f.range = QStringLiteral("dzisiaj");
    EXPECT_EQ(durations(rejestr, f, QDate(2024, 3, 31)), QStringList{QStringLiteral("1/24")});
    f.range = QStringLiteral("tydzien");  // 25.03 to 31.03 in March only
    f.month = 4;
    // The year is still 2024 from above. Note 1/24 lies in the week but not in April, note 2/24 in
    // April but after the week's end.
    EXPECT_TRUE(durations(rejestr, f, QDate(2024, 3, 27)).isEmpty());
}

TEST_F(CardListTest, TextFiltersAreBoundAndMatchTheBeginning)
{
    add(QStringLiteral("1/24"), QDate(2024, 3, 5), 1, QStringLiteral("O'Brien dzwonił"));
    add(QStringLiteral("2/24"), QDate(2024, 3, 5), 1, QStringLiteral("50% zaliczki"));
    add(QStringLiteral("3/24"), QDate(2024, 3, 5), 1, QStringLiteral("500 zł"), QStringLiteral("pilne"));
    add(QStringLiteral("4/24"), QDate(2024, 3, 5), 1, QStringLiteral("Telefon: O'Brien"));
    // "50%" must not find "500 zł", so the percent sign counts as a plain character and not as an
    // SQL wildcard. A leading "*" lifts the tie to the beginning: "*Brien" finds both "O'Brien
    // dzwonił" and "Telefon: O'Brien". The quoted SQL matches nothing because it is compared as
    // text; spliced into the query it would list all notes.
    const struct {
        const char *tresc;
        const char *uwagi;
        QStringList numbers;
    } cases[] = {
        {"O'Brien", "", {QStringLiteral("1/24")}},
        {"50%", "", {QStringLiteral("2/24")}},
        {"x' OR 1=1 --", "", {}},
        {"*Brien", "", {QStringLiteral("1/24"), QStringLiteral("4/24")}},
        {"", "pil", {QStringLiteral("3/24")}},
        {"", "x' OR 1=1 --", {}},
    };
    for (const auto &c : cases) {
        CardFilter f;
        f.tresc = QString::fromUtf8(c.tresc);
        f.uwagi = QString::fromUtf8(c.uwagi);
        EXPECT_EQ(durations(rejestr, f, QDate(2024, 3, 5)), c.numbers) << c.tresc << c.uwagi;
    }
}

TEST(KartotekaFiltr, DescriptionOfRangeAndKind)
{
    CardFilter f;
    f.range = QStringLiteral("tydzien");
    f.kind = 3;
    f.kindText = QStringLiteral("Spotkanie");
    QString opis;
    // Parts come in a fixed order, range before kind, and unset fields add none. 17.12.2026 is a
    // Thursday, so its week runs from Monday 14.12 to Sunday 20.12. The kind is described by
    // kindText, not by its number 3.
    for (const FilterPart &c : filterParts(f, QDate(2026, 12, 17)))
        opis += c.label + QStringLiteral(" = ") + c.value + QStringLiteral("; ");
    EXPECT_EQ(str(opis), "Od dnia = 14.12.2026 do dnia 20.12.2026; Rodzaj notatki = Spotkanie; ");
}

TEST(KartotekaFiltr, DateRanges)
{
    // A Sunday is the telling case: it closes the week that began on Monday 7.12, so "tydzien+1"
    // starts the very next day. With weeks starting on Sunday these ranges would all shift.
    const QDate sunday(2026, 12, 13);
    const struct {
        const char *code;
        QDate from, to;
    } cases[] = {
        {"dzisiaj", sunday, sunday},
        {"przedwczoraj", QDate(2026, 12, 11), QDate(2026, 12, 11)},
        {"tydzien", QDate(2026, 12, 7), sunday},
        {"tydzien+1", QDate(2026, 12, 14), QDate(2026, 12, 20)},
        {"tydzien-1", QDate(2026, 11, 30), QDate(2026, 12, 6)},
    };
    for (const auto &c : cases) {
        const std::optional<DateRange> z = dateRange(QString::fromUtf8(c.code), sunday);
        // ASSERT rather than EXPECT, since the lines below dereference the optional, which must
        // not be done when it is empty.
        ASSERT_TRUE(z) << c.code;
        EXPECT_EQ(z->from, c.from) << c.code;
        EXPECT_EQ(z->to, c.to) << c.code;
    }
    EXPECT_FALSE(dateRange(QStringLiteral("miesiac"), sunday));
}

TEST(KartotekaUsun, Refusals)
{
    const QString other = QStringLiteral("Notatka została wpisana przez innego użytkownika. Możesz usunąć tylko własne notatki.");
    // A view-only user deletes nothing and is told why; a closed note is refused before its author
    // is looked at; the administrator is refused another user's note like anybody else.
    EXPECT_EQ(deleteRefusal(true, false, QStringLiteral("AB"), QStringLiteral("AB")), core::viewOnlyDeleteMessage());
    // The note is both closed and another user's, so the message shows which check comes first.
    EXPECT_TRUE(deleteRefusal(false, true, QStringLiteral("CD"), QStringLiteral("AB"))->startsWith(u"Dokument należy do zamkniętego"));
    EXPECT_EQ(deleteRefusal(false, false, QStringLiteral("CD"), QStringLiteral("AD")), other);
    // A note without an author counts as nobody else's and may be deleted by any user with the
    // right to.
    EXPECT_FALSE(deleteRefusal(false, false, QString(), QStringLiteral("AB")));
    EXPECT_FALSE(deleteRefusal(false, false, QStringLiteral("AB"), QStringLiteral("AB")));
}

TEST_F(CardListTest, StatusAndDateCommandsWriteTheirFieldsAlone)
{
    add(QStringLiteral("1/24"), QDate(2024, 3, 31), 1);
    // The old save stamp makes an unwanted rewrite of Datazap visible. With wskzam at -1 the test
    // also shows that this mark does not stop the status and date commands.
    database.execute(QStringLiteral("UPDATE kvter SET Datazap = '2024-03-01 08:00:00', wskzam = -1"));
    // The note as the list shows it: by its number and identity.
    const auto shown = [this](const QString &numer) {
        // The identity is read anew at each call, so the date command below works on the note as
        // the status command left it.
        return lists::shownInRegister(noteVersions(), lists::RowKind::Note, rejestr, numer,
                                      readNoteVersion(database, rejestr, numer).identity);
    };
    ui::ScriptedDialogs dialogs;
    const lists::ShownRowCommand command = noteCommand(database, dialogs, QStringLiteral("AB"), QStringLiteral("Nic nie zostało zmienione."));
    EXPECT_EQ(setShownNoteStatus(command, shown(QStringLiteral("1/24")), 2), NoteChange::Done);
    EXPECT_EQ(column(QStringLiteral("SELECT Indstt || ' ' || Data || ' ' || Datazap || ' ' || Indoso FROM kvter")),
              QStringList{QStringLiteral("2 2024-03-31 2024-03-01 08:00:00 AB")});
    EXPECT_EQ(setShownNoteDate(command, shown(QStringLiteral("1/24")), QDate(2024, 4, 2)), NoteChange::Done);
    // Moving the note from 31 March to 2 April must carry Miesiac from 3 to 4 along with Data,
    // because the month is stored separately; the status 2 set before stays.
    EXPECT_EQ(column(QStringLiteral("SELECT Data || ' ' || Miesiac || ' ' || Rok || ' ' || Indstt FROM kvter")),
              QStringList{QStringLiteral("2024-04-02 4 2024 2")});
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // No note has the number 7: both commands answer Changed instead of Done, and each shows one
    // message, hence the two dialogs counted below.
    EXPECT_EQ(setShownNoteStatus(command, shown(QStringLiteral("7")), 2), NoteChange::Changed);
    EXPECT_EQ(setShownNoteDate(command, shown(QStringLiteral("7")), QDate(2024, 4, 2)), NoteChange::Changed);
    EXPECT_EQ(dialogs.shown().size(), 2);
}

}  // namespace
