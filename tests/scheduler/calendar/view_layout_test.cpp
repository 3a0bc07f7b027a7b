/*
 * Checks the pure calculations behind the calendar view, without a database. The layout tests turn
 * dates, labels and available space into ranges, hours, widths and heights; the look tests feed
 * notes made by note through NoteCellText and FormatNoteCell, and day columns through
 * ColourDayColumns. Expected values are exact, so a change in rounding, in the order of colour
 * rules or in a separator shows up here.
 */
#include "scheduler/calendar/view_layout.h"
#include "scheduler/calendar/cell_look.h"
#include "scheduler/notes/scheduler_settings.h"
#include "support/text.h"

#include <gtest/gtest.h>

using namespace kv::scheduler;

namespace {


TEST(CalendarLayout, WeekStartsOnMondayAndColumnsAreItsDays)
{
    // The week is found from a Sunday, its last day: 9 March goes back to Monday the 3rd. The day
    // view keeps the date it was given.
    const ViewRange z = viewRange(ViewKind::Week, QDate(2025, 3, 9));
    EXPECT_EQ(z.first, QDate(2025, 3, 3));
    EXPECT_EQ(z.last, QDate(2025, 3, 9));
    EXPECT_EQ(viewRange(ViewKind::Week, QDate(2025, 3, 3)).first, QDate(2025, 3, 3));
    EXPECT_EQ(viewRange(ViewKind::Day, QDate(2025, 3, 9)).first, QDate(2025, 3, 9));
    EXPECT_EQ(columnDate(ViewKind::Week, QDate(2025, 3, 3), 3), QDate(2025, 3, 5));
    // Registers share a single day, so the column number must not shift the date as it does in the
    // week view.
    EXPECT_EQ(columnDate(ViewKind::Registers, QDate(2025, 3, 3), 3), QDate(2025, 3, 3));
    EXPECT_EQ(str(weekHeader(QDate(2025, 3, 3))), "Poniedziałek \r\n03.03.2025");
    EXPECT_EQ(str(dayHeader(QDate(2025, 3, 5))), "5 marca 2025 - środa");
}

TEST(CalendarLayout, LabelsStandForTheirHours)
{
    // The digits after the point are minutes: with start 8 and step 0.3, "...<" means 8:00 - 0:30
    // = 7:30. Edge labels lie one step beyond the hours, and ordinary labels are returned as they
    // are.
    struct Case {
        const char *label;
        CalendarHours hours;
        const char *hour;
    } const cases[] = {
        {"10:00", {8, 16, 1}, "10:00"},
        {"...<", {8, 16, 0.3f}, "7:30"},
        {">...", {8, 16.3f, 0.3f}, "17:00"},
        {"...<", {8, 16, 1}, "7:00"},
        {">...", {8, 16, 1}, "17:00"},
        {"", {8, 16, 1}, ""},
    };
    for (const Case &p : cases)
        EXPECT_EQ(str(labelHour(QString::fromUtf8(p.label), p.hours)), p.hour) << p.label;
    EXPECT_EQ(str(clampTime(QStringLiteral("24:00"))), "23:59");
    EXPECT_EQ(str(clampTime(QStringLiteral("24:30"))), "23:30");
    // The clamp applies before the conversion, so the result is 1410 minutes and stays within one
    // day.
    EXPECT_EQ(timeMinutes(QStringLiteral("24:30")), 23 * 60 + 30);
    EXPECT_FLOAT_EQ(labelNumber(QStringLiteral("12:30")), 12.3f);
    // An edge label has no number of its own and counts as 0.
    EXPECT_FLOAT_EQ(labelNumber(QStringLiteral("...<")), 0.0f);
}

TEST(CalendarLayout, DefaultSizesShareTheGrid)
{
    EXPECT_EQ(columnWidths(ViewKind::Week, 6500, 8, true), (QList<int>{928, 928, 928, 928, 928, 928, 902}));
    // With the flag off, each of the seven day columns is -1 instead of a computed width. The day
    // view's single column is still computed, 6500 - 15 = 6485.
    EXPECT_EQ(columnWidths(ViewKind::Week, 6500, 8, false), QList<int>(7, -1));
    EXPECT_EQ(columnWidths(ViewKind::Registers, 6500, 4, true), (QList<int>{2162, 2162, 2162}));
    EXPECT_EQ(columnWidths(ViewKind::Day, 6500, 2, false), QList<int>{6485});
    EXPECT_EQ(rowHeights(3000, 5), (QList<int>{748, 748, 748, 741}));
    EXPECT_EQ(rowHeights(3000, 2), QList<int>{3000});
    // A minimum row height wins over the share.
    EXPECT_EQ(rowHeights(1000, 5, 400), (QList<int>{400, 400, 400, 400}));
}

TEST(CalendarLayout, OverdueRowsFillTheListOrLoseTheFiller)
{
    // The row count includes the header. The two remaining rows of 630 exceed 1200 together, so
    // here the last one is not cut to fit.
    OverdueLayout u = overdueLayout(1200, 4, true);
    EXPECT_TRUE(u.dropLast);
    EXPECT_EQ(u.heights, (QList<int>{630, 630}));
    u = overdueLayout(1200, 3, false);
    EXPECT_FALSE(u.dropLast);
    EXPECT_EQ(u.heights, (QList<int>{630, 555}));
    EXPECT_EQ(overdueLayout(1200, 2, true).heights, QList<int>{1200});
}

// Supplies a complete note with owner AB and status 1. A null godz stands for a note without a
// time, which differs from an empty text.
CalendarNote note(const char *godz, const char *tresc, QVariant uwagi = {}, QVariant status = QStringLiteral("Pilne"))
{
    CalendarNote n;
    n.indrte = 1;
    n.numer = QStringLiteral("1");
    n.godz = godz ? QVariant(QString::fromUtf8(godz)) : QVariant();
    n.tresc = QString::fromUtf8(tresc);
    n.uwagi = uwagi;
    n.statusName = status;
    n.indstt = 1;
    n.indoso = QStringLiteral("AB");
    return n;
}

TEST(CalendarLook, CellTextShowsTheTimeUnlessTheLabelSaysIt)
{
    TerminarzUstawienia u;
    u.ZawszeGodzina = QStringLiteral("0");
    EXPECT_EQ(str(NoteCellText(note("08:00:00", "Zebranie"), QStringLiteral("8:00"), u)), "Zebranie [Pilne] ");
    // The remark follows the text after a dash, and the status comes last in brackets with a
    // trailing space.
    EXPECT_EQ(str(NoteCellText(note("08:15:00", "Zebranie", QStringLiteral("sala")), QStringLiteral("8:00"), u)),
              "08:15 Zebranie - sala [Pilne] ");
    EXPECT_EQ(str(NoteCellText(note("12:30:00", "A", {}, {}), QStringLiteral("12:30"), u)), "A");
    EXPECT_EQ(str(NoteCellText(note(nullptr, "Bez godziny"), QStringLiteral("...<"), u)), "Bez godziny [Pilne] ");
    u.ZawszeGodzina = QStringLiteral("1");
    EXPECT_EQ(str(NoteCellText(note("08:00:00", "Zebranie"), QStringLiteral("8:00"), u)), "08:00 Zebranie [Pilne] ");
    // Even when the time is always shown, a note without one gets no prefix.
    EXPECT_EQ(str(NoteCellText(note(nullptr, "Bez godziny"), QStringLiteral("8:00"), u)), "Bez godziny [Pilne] ");
}

TEST(CalendarLook, StatusKindRegisterAndOwnerColourTheCell)
{
    TerminarzUstawienia u;
    u.KolorObcy = QStringLiteral("1");
    u.StatusWyglad = {{1, QStringLiteral("255BI")}, {2, QStringLiteral("0U")}};
    u.RodzajWyglad = {{3, QStringLiteral("65280")}};
    // Arguments in order: settings, background register, its colour, current user. Since u is
    // passed by address, edits to it between calls change the outcome.
    LookContext k{&u, 9, 16711680, QStringLiteral("AB")};

    CalendarNote n = note("08:00:00", "x");
    n.indrnt = 3;
    n.czasTrw = 2.0;
    CellLook w;
    // The returned number is how far the colour should spread down the column. It is the note's
    // duration of 2.0 here and 0 in the last case, where no kind colour applies.
    EXPECT_FLOAT_EQ(FormatNoteCell(w, n, k), 2.0f);  // the kind coloured it: its duration spreads
    EXPECT_EQ(w.text, 255);
    EXPECT_TRUE(w.bold && w.italic && !w.underline && !w.strikeOut);
    EXPECT_EQ(w.back, 65280);

    n.indrte = 9;  // the background register's colour wins over the kind's
    w = {};
    FormatNoteCell(w, n, k);
    EXPECT_EQ(w.back, 16711680);

    // The note is still in register 9 and of kind 3, so all three colour rules compete and the
    // owner's must come out on top.
    n.indoso = QStringLiteral("JK");  // another user's colour wins over both, when above 1
    u.KolorObcy = QStringLiteral("12345");
    w = {};
    FormatNoteCell(w, n, k);
    EXPECT_EQ(w.back, 12345);
    u.KolorObcy = QStringLiteral("-2147483624");
    w = {};
    FormatNoteCell(w, n, k);
    EXPECT_EQ(w.back, 16711680);

    // A fresh note drops the register, owner and kind set above, which leaves only status 2 to
    // shape the look.
    n = note("08:00:00", "x");
    n.indstt = 2;
    n.indrnt = 77;  // a kind without a look (or beyond the table): no colour, nothing spread
    w = {};
    EXPECT_FLOAT_EQ(FormatNoteCell(w, n, k), 0.0f);
    EXPECT_FALSE(w.text.has_value());
    EXPECT_TRUE(w.underline);
    EXPECT_FALSE(w.back.has_value());
}

TEST(CalendarLook, WeekendAndHolidayColoursInTheWeekViewOnly)
{
    TerminarzUstawienia u;
    u.KolorSobota = QStringLiteral("111");
    u.KolorNiedziela = QStringLiteral("-5");
    std::array<bool, 7> holidays{};
    // Counted from Monday, index 2 is Wednesday. A holiday uses the Sunday setting, so one value
    // drives both days[2] and days[6].
    holidays[2] = true;
    QList<CellLook> days(7);
    ColourDayColumns(days, ViewKind::Week, u, holidays);
    EXPECT_EQ(days[5].back, 111);
    EXPECT_EQ(days[6].back, -5);
    EXPECT_EQ(days[2].back, -5);
    EXPECT_FALSE(days[0].back.has_value());
    EXPECT_TRUE(days[0].alignLeft);
    // The day view has one column and takes no day colour, although the same settings and holidays
    // are passed.
    QList<CellLook> dzien(1);
    ColourDayColumns(dzien, ViewKind::Day, u, holidays);
    EXPECT_FALSE(dzien[0].back.has_value());
    u.KolorNiedziela = QStringLiteral("0");
    // A new list is needed, since the old cells still carry their colours and would hide that "0"
    // sets none.
    days = QList<CellLook>(7);
    ColourDayColumns(days, ViewKind::Week, u, holidays);
    EXPECT_FALSE(days[2].back.has_value());
}

}  // namespace
