/*
 * Stores notes with add, builds a grid with KarRefreshCalendar and checks what the calendar would
 * show: the row labels, the row each note lands in, its text and its look. Row numbers follow from
 * how many notes share a band, so the set of notes added decides the numbers expected. Other tests
 * cover the helpers around the grid: the registers offered as columns, the holidays of a period,
 * the copied text and the overdue list. The last test ties the grid and that list to the commands,
 * by comparing the version in each key with the stored row.
 */
#include "scheduler/calendar/grid.h"
#include "scheduler/calendar/overdue.h"

#include "calendar_fixture.h"
#include "support/text.h"

using namespace kv;
using namespace kv::scheduler;

namespace {


// Row 0 holds the column headers and column 0 the hour labels, so the helpers count from row 1 and
// notes are looked for from column 1.
class CalendarGridTest : public test::CalendarFixture {
protected:
    QStringList labels(const CalendarGrid &s)
    {
        QStringList e;
        for (int r = 1; r < s.rows(); ++r)
            e << s.label(r);
        return e;
    }
    // The row of a note in a column; -1 when it shows nowhere.
    int row(const CalendarGrid &s, int column, const QString &numer)
    {
        for (int r = 1; r < s.rows(); ++r) {
            // Only the number is compared, not the register. Two registers may use the same
            // number, so the column passed in has to tell them apart.
            if (s.at(r, column).key.numer == numer)
                return r;
        }
        return -1;
    }
    // 3 March 2025 is a Monday, so in a week view starting here column 1 is Monday, column 2
    // Tuesday and so on.
    const QDate monday{2025, 3, 3};
};

TEST_F(CalendarGridTest, BandsRunFromTheStartToTheEndAndNotesFallIntoTheirGroups)
{
    // Two notes of one day in the same band need two rows, which is why 9:00 appears twice among
    // the labels below.
    add(QStringLiteral("1"), monday, QStringLiteral("09:00:00"), QStringLiteral("Pierwsza"));
    add(QStringLiteral("2"), monday, QStringLiteral("09:00:00"), QStringLiteral("Druga"));
    add(QStringLiteral("3"), monday.addDays(1), QStringLiteral("09:15:00"), QStringLiteral("Wtorek"));
    // 17:10 is past the 16:00 band but too early for the closing ">..." row, so this note gets no
    // row at all. The note of 17:30 below does reach that row.
    add(QStringLiteral("4"), monday, QStringLiteral("17:10:00"), QStringLiteral("Nigdzie"));
    add(QStringLiteral("5"), monday, QStringLiteral("17:30:00"), QStringLiteral("Wieczorem"));
    add(QStringLiteral("6"), monday, QVariant(), QStringLiteral("Bez godziny"));
    // This is also a Monday at 9:00. If the range of days were wrong, it would need a third 9:00
    // row and the labels would differ.
    add(QStringLiteral("7"), monday.addDays(7), QStringLiteral("09:00:00"), QStringLiteral("Inny tydzień"));

    const CalendarGrid s = KarRefreshCalendar(database, params(ViewKind::Week, monday));
    // One query serves all seven days; a query per day would give 7 here.
    EXPECT_EQ(s.noteQueries, 1);
    // One label column and seven days.
    EXPECT_EQ(s.columns, 8);
    EXPECT_EQ(labels(s), (QStringList{"...<", "8:00", "9:00", "9:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00",
                                        "16:00", ">..."}));
    // Row 0 is the header, 1 is "...<", 2 is 8:00, so the 9:00 band starts at row 3.
    EXPECT_EQ(row(s, 1, QStringLiteral("1")), 3);
    EXPECT_EQ(row(s, 2, QStringLiteral("3")), 3);  // Tuesday's note shares the band's first row
    EXPECT_EQ(row(s, 1, QStringLiteral("2")), 4);
    EXPECT_EQ(row(s, 1, QStringLiteral("4")), -1);
    EXPECT_EQ(row(s, 1, QStringLiteral("5")), s.rows() - 1);
    // A note without an hour goes into the opening "...<" row.
    EXPECT_EQ(row(s, 1, QStringLiteral("6")), 1);
    // The hour is left out when it equals the start of the band, as for 09:00 here, and written
    // when it differs, as for 09:15 in the next line.
    EXPECT_EQ(str(s.at(3, 1).text), "Pierwsza [Do zrobienia] ");
    EXPECT_EQ(str(s.at(3, 2).text), "09:15 Wtorek [Do zrobienia] ");
    EXPECT_EQ(str(s.at(0, 1).text), "Poniedziałek \r\n03.03.2025");
    EXPECT_EQ(s.at(0, 3).look, buttonLook());
}

TEST_F(CalendarGridTest, ALongNoteShadesTheFollowingRowsOfItsColumn)
{
    settings.RodzajWyglad = {{1, QStringLiteral("65280")}};
    // The last two arguments are the kind, whose colour is set above, and the duration in hours.
    // Two hours from 8:00 cover the 8:00 and 9:00 bands.
    add(QStringLiteral("1"), monday, QStringLiteral("08:00:00"), QStringLiteral("Dwie godziny"), 1, 2.0);
    add(QStringLiteral("2"), monday.addDays(1), QStringLiteral("08:00:00"), QStringLiteral("Bez rodzaju"), QVariant(), 2.0);
    CalendarGrid s = KarRefreshCalendar(database, params(ViewKind::Week, monday));
    EXPECT_EQ(s.at(2, 1).look.back, 65280);
    EXPECT_EQ(s.at(3, 1).look.back, 65280);   // 9:00
    EXPECT_FALSE(s.at(4, 1).look.back);       // 10:00: the two hours are over
    EXPECT_FALSE(s.at(3, 2).look.back);       // a note without a coloured kind spreads nothing

    // With two notes in the 8:00 band, the band's second row takes the colour, not 9:00.
    add(QStringLiteral("3"), monday, QStringLiteral("08:30:00"), QStringLiteral("Druga"));
    // The extra note gives 8:00 two rows, 2 and 3, and pushes 9:00 down to row 4. The shading
    // counts rows and not hours: two hours colour two rows, so it now ends inside the 8:00 band.
    s = KarRefreshCalendar(database, params(ViewKind::Week, monday));
    EXPECT_EQ(str(s.label(3)), "8:00");
    EXPECT_EQ(s.at(3, 1).look.back, 65280);
    EXPECT_FALSE(s.at(4, 1).look.back);
}

TEST_F(CalendarGridTest, TheDayEndsAtMidnightAndTheCurrentHourIsMarked)
{
    CalendarParams p = params(ViewKind::Day, QDate(2025, 3, 12));
    // The part after the point is minutes written as tens: 8.3 is 8:30 and 23.3 is 23:30. The
    // bands therefore start at 8:30, 9:30, 10:30 and so on, in rows 2, 3 and 4.
    p.hours = {8.3f, 23.3f, 1};
    add(QStringLiteral("1"), p.first, QStringLiteral("23:45:00"), QStringLiteral("Późno"));
    settings.AktualnaGodzina = QStringLiteral("1");
    // 10:50 lies between 10:30 and 11:30, so the label of row 4 is the one marked and row 3 keeps
    // the ordinary look.
    p.now = QDateTime(p.first, QTime(10, 50));
    const CalendarGrid s = KarRefreshCalendar(database, p);
    // The last row is ">...", so the last real band is the one before it.
    EXPECT_EQ(str(s.label(s.rows() - 2)), "23:30");
    EXPECT_EQ(row(s, 1, QStringLiteral("1")), s.rows() - 1);  // the last band is empty, the note is in ">..."
    EXPECT_EQ(str(s.label(4)), "10:30");
    EXPECT_EQ(s.at(4, 0).look, todayLook());
    EXPECT_EQ(s.at(3, 0).look, buttonLook());
    EXPECT_EQ(str(s.at(0, 1).text), " 12 marca 2025 - środa");
}

TEST_F(CalendarGridTest, WithoutAnActiveRegisterOnlyTheLabelsShow)
{
    add(QStringLiteral("1"), monday, QStringLiteral("09:00:00"), QStringLiteral("x"));
    CalendarParams p = params(ViewKind::Week, monday);
    // Register 0 means that none is active. The bands are still built, but no query for notes is
    // run.
    p.indrte = 0;
    const CalendarGrid s = KarRefreshCalendar(database, p);
    EXPECT_EQ(s.noteQueries, 0);
    // The header, "...<", nine bands from 8:00 to 16:00 and ">..." make 12. No band needs a second
    // row, as no note is placed.
    EXPECT_EQ(s.rows(), 12);
    for (int r = 1; r < s.rows(); ++r)
        for (int c = 1; c < s.columns; ++c)
            EXPECT_TRUE(s.at(r, c).key.isEmpty());
}

TEST_F(CalendarGridTest, RegistersViewFillsItsColumnsInAStaircase)
{
    const qint32 second = addRegister(QStringLiteral("Adwokat"), QStringLiteral("Numer"), false);
    // Its Indoso names JK, so asking for the registers of AB must leave it out.
    database.execute(QStringLiteral("INSERT INTO swrte (nazwa, rodzaj, Indoso, NumAuto, NumSzablon) VALUES ('Cudzy', 'U', 'JK;', -1, 'Numer')"));
    const QDate dzien(2025, 3, 5);
    add(QStringLiteral("1"), dzien, QStringLiteral("09:00:00"), QStringLiteral("a1"), {}, {}, second);
    add(QStringLiteral("2"), dzien, QStringLiteral("09:10:00"), QStringLiteral("a2"), {}, {}, second);
    // Numbers 1 and 2 are used again in the fixture's own register, so a note is told apart by
    // register and number together.
    add(QStringLiteral("1"), dzien, QStringLiteral("09:20:00"), QStringLiteral("b1"));
    add(QStringLiteral("2"), dzien, QStringLiteral("09:30:00"), QStringLiteral("b2"));
    CalendarParams p = params(ViewKind::Registers, dzien);
    p.registers = calendarRegisters(database, QStringLiteral("AB"));
    ASSERT_EQ(p.registers.size(), 2);  // "Cudzy" is neither public nor the user's
    EXPECT_EQ(str(p.registers.at(0).nazwa), "Adwokat");
    const CalendarGrid s = KarRefreshCalendar(database, p);
    EXPECT_EQ(s.noteQueries, 1);
    // Entry 0 belongs to the label column, so the list can be indexed directly by column number.
    EXPECT_EQ(s.columnRegisters, (QList<qint32>{0, second, rejestr}));
    // All four notes fall into the 9:00 band. Column 1 takes rows r and r + 1; column 2 starts on
    // the last row used by column 1 and takes r + 1 and r + 2. The band is three rows high, not
    // two or four.
    const int r = row(s, 1, QStringLiteral("1"));
    EXPECT_EQ(str(s.label(r)), "9:00");
    EXPECT_EQ(row(s, 1, QStringLiteral("2")), r + 1);
    EXPECT_EQ(row(s, 2, QStringLiteral("1")), r + 1);
    EXPECT_EQ(row(s, 2, QStringLiteral("2")), r + 2);
    EXPECT_EQ(str(s.at(0, 1).text), "Adwokat\r\n05.03.2025 - środa");
}

TEST_F(CalendarGridTest, HolidaysOfTheShownWeek)
{
    database.execute(QStringLiteral("INSERT INTO swdns (data, nazwa) VALUES ('2025-03-05', 'Święto'), ('2025-03-12', 'Inne')"));
    // Index 0 is the first day of the period, so 5 March, two days after Monday 3 March, sets
    // index 2. 12 March lies outside the period.
    const std::array<bool, 7> s = holidaysOfPeriod(database, monday, monday.addDays(6));
    EXPECT_EQ(s, (std::array<bool, 7>{false, false, true, false, false, false, false}));
}

TEST_F(CalendarGridTest, CopiedGridTextEndsEveryLineInTabCrLf)
{
    // A CR LF inside a cell leaves one space, which with the space already there makes two, while
    // a lone LF leaves nothing. This keeps a cell from splitting the copied line.
    EXPECT_EQ(str(gridText({{"", "Poniedziałek \r\n03.03.2025"}, {"8:00", "a\nb"}})),
              "\tPoniedziałek  03.03.2025\t\r\n8:00\tab\t\r\n");
}

TEST_F(CalendarGridTest, OverdueListTakesTheChosenStatusesAndKindsBeforeToday)
{
    const QDate today(2025, 3, 12);
    // The context holds the address of the settings, so the changes made to them further down
    // count without building it again.
    const LookContext k{&settings, 0, 1, QStringLiteral("AB")};
    add(QStringLiteral("1"), today.addDays(-1), QStringLiteral("10:00:00"), QStringLiteral("Wczoraj"));
    add(QStringLiteral("2"), today.addDays(-10), QStringLiteral("11:00:00"), QStringLiteral("Dawno"), 2);
    add(QStringLiteral("3"), today.addDays(-10), QStringLiteral("08:00:00"), QStringLiteral("Dawno rano"));
    add(QStringLiteral("4"), today, QStringLiteral("08:00:00"), QStringLiteral("Dziś"));
    // While no status has been chosen the list reports itself as disabled, which is not the same
    // as being empty.
    EXPECT_TRUE(KarRefreshZal(database, rejestr, k, today).disabled);

    // The chosen statuses are a text of numbers, each ended by a semicolon. The three earlier
    // notes match; the one dated today is not overdue yet.
    settings.ZalegleStatus = QStringLiteral("1;");
    OverdueList l = KarRefreshZal(database, rejestr, k, today);
    ASSERT_EQ(l.rows.size(), 3);
    EXPECT_EQ(str(l.rows.at(0).days), "1");
    EXPECT_EQ(str(l.rows.at(0).text), "11.03.2025 10:00 Wczoraj [Do zrobienia] ");
    // The newest day comes first, and within a day the earlier hour: note 1 of 11 March, then note
    // 3 at 08:00 and note 2 at 11:00, both of 2 March.
    EXPECT_EQ(str(l.rows.at(1).key.numer), "3");
    EXPECT_EQ(str(l.rows.at(2).days), "10");

    // Kinds narrow the choice further, and of the three notes only number 2 has kind 2.
    settings.ZalegleRodzaj = QStringLiteral("2;");
    l = KarRefreshZal(database, rejestr, k, today);
    ASSERT_EQ(l.rows.size(), 1);
    EXPECT_EQ(str(l.rows.at(0).key.numer), "2");
    settings.ZalegleStatus = QStringLiteral("2;");
    EXPECT_TRUE(KarRefreshZal(database, rejestr, k, today).rows.isEmpty());
}

// Each note the week view and the overdue list show carries the version of its stored row that a
// command's transaction reads again: byte for byte the same while nobody saved the note, so that
// the command acts without asking, and another once anybody did.
TEST_F(CalendarGridTest, ShownNotesCarryTheVersionACommandReadsOfThem)
{
    const qint32 second = addRegister(QStringLiteral("Tło"), QStringLiteral("Numer"), false);
    add(QStringLiteral("1"), monday, QStringLiteral("09:00:00"), QStringLiteral("Pierwsza"), 1, 1.5);
    // Friday 28 February, so this note shows in the week before monday and the loop below has to
    // visit both weeks.
    add(QStringLiteral("2"), monday.addDays(-3), QVariant(), QStringLiteral("Bez godziny"));
    add(QStringLiteral("3"), monday.addDays(1), QStringLiteral("17:30:00"), QStringLiteral("W tle"), {}, {}, second);
    database.execute(QStringLiteral("UPDATE kvter SET Datazap = '2025-03-01 08:15:00', wskzam = 1, Uwagi = 'pilne' WHERE Numer = '1'"));
    CalendarParams p = params(ViewKind::Week, monday.addDays(-7));
    // Note 3 is stored in this second register, so it comes into the grid and the list as a
    // background note.
    p.look.backgroundRegister = second;
    settings.ZalegleStatus = QStringLiteral("1;");

    const auto shownAsStored = [this](const NoteKey &k) {
        const lists::RowVersion stored = readNoteVersion(database, k.indrte, k.numer);
        // Checked first, because two empty versions would also pass the comparisons that follow.
        EXPECT_FALSE(k.version.isNull()) << str(k.numer);
        EXPECT_EQ(k.version.fingerprint, stored.fingerprint) << str(k.numer);
        EXPECT_EQ(k.version.identity, stored.identity) << str(k.numer);
        EXPECT_EQ(k.version.stamp, stored.stamp) << str(k.numer);
        EXPECT_EQ(k.version.ownSize, stored.ownSize) << str(k.numer);
        EXPECT_FALSE(lists::savedSince(k.version, stored)) << str(k.numer);
    };
    QList<NoteKey> shown;
    for (const QDate &first : {monday.addDays(-7), monday}) {
        p.first = first;
        const CalendarGrid s = KarRefreshCalendar(database, p);
        for (int r = 1; r < s.rows(); ++r)
            for (int c = 1; c < s.columns; ++c)
                if (!s.at(r, c).key.isEmpty())
                    shown << s.at(r, c).key;
    }
    // Taking Wednesday 5 March as today makes all three notes overdue, the background one
    // included.
    const OverdueList overdue = KarRefreshZal(database, rejestr, p.look, monday.addDays(2));
    ASSERT_EQ(overdue.rows.size(), 3);
    for (const OverdueRow &z : overdue.rows)
        shown << z.key;
    // Three keys from the two weeks and three from the overdue list, so each note is checked once
    // from either source.
    ASSERT_EQ(shown.size(), 6);
    for (const NoteKey &k : shown) {
        shownAsStored(k);
        if (k.numer == u"1") {
            EXPECT_EQ(str(k.version.stamp), "2025-03-01 08:15:00");
        }
    }

    // Only the text is written and Datazap is left alone, so the change has to be noticed without
    // a new stamp.
    database.execute(QStringLiteral("UPDATE kvter SET Tresc = 'Zmieniona' WHERE Numer = '1'"));
    for (const NoteKey &k : shown) {
        const lists::RowVersion stored = readNoteVersion(database, k.indrte, k.numer);
        EXPECT_EQ(lists::savedSince(k.version, stored), k.numer == u"1") << str(k.numer);
    }
}

}  // namespace
