/*
 * Tests how a repeat code and a date range become the dates of a series, and which codes the user
 * can pick. One integer carries the kind of repeat: 1 to 31 is a day of the month, 101 and up a
 * weekday counted from Monday, and 1002 to 1012 a step of 2 to 12 months.
 */
#include "scheduler/notes/recurrence.h"

#include <gtest/gtest.h>

using namespace kv::scheduler;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

TEST(RecurrenceTest, DatesOfEachKindOfSeries)
{
    struct Case {
        const char *name;
        QDate note, start, end;
        int code;
        QList<QDate> dates;
    };
    // Daily series begin at the earlier of note and start, and the end date is included. The last
    // row shows that month steps count from the note's own day: 30 December gives 29 February,
    // then 30 April again, not 29 April.
    const Case cases[] = {
        {"daily", d(2024, 3, 4), d(2024, 3, 4), d(2024, 3, 7), kDaily,
         {d(2024, 3, 4), d(2024, 3, 5), d(2024, 3, 6), d(2024, 3, 7)}},
        {"daily begins at the note when the start is later", d(2024, 3, 23), d(2024, 3, 24), d(2024, 3, 25),
         kDaily, {d(2024, 3, 23), d(2024, 3, 24), d(2024, 3, 25)}},
        {"daily begins at an earlier start", d(2024, 3, 10), d(2024, 3, 1), d(2024, 3, 3), kDaily,
         {d(2024, 3, 1), d(2024, 3, 2), d(2024, 3, 3)}},
        {"Wednesdays", d(2024, 3, 4), d(2024, 3, 4), d(2024, 3, 31), 103,
         {d(2024, 3, 6), d(2024, 3, 13), d(2024, 3, 20), d(2024, 3, 27)}},
        {"Fridays that never come", d(2024, 3, 4), d(2024, 3, 4), d(2024, 3, 6), 105, {}},
        {"day 5 of the month", d(2024, 3, 15), d(2024, 3, 15), d(2024, 6, 30), 5,
         {d(2024, 4, 5), d(2024, 5, 5), d(2024, 6, 5)}},
        {"day 31 takes the last day of shorter months", d(2024, 1, 1), d(2024, 1, 1), d(2024, 4, 30), 31,
         {d(2024, 1, 31), d(2024, 2, 29), d(2024, 3, 31), d(2024, 4, 30)}},
        {"every 3 months", d(2024, 1, 15), d(2024, 1, 15), d(2024, 12, 31), 1003,
         {d(2024, 1, 15), d(2024, 4, 15), d(2024, 7, 15), d(2024, 10, 15)}},
        {"every 2 months keeps its day after a short month", d(2023, 12, 30), d(2023, 12, 30), d(2024, 5, 31), 1002,
         {d(2023, 12, 30), d(2024, 2, 29), d(2024, 4, 30)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seriesDates(c.note, c.start, c.end, c.code), c.dates);
    }
}

TEST(RecurrenceTest, RecurrenceListHoldsEveryCodeInOrder)
{
    const QList<RepeatCode> codes = repeatCodes();
    // One single entry, 7 weekdays, 31 month days and 11 month steps make 50. Weekdays thus sit at
    // 1 to 7, month days at 8 to 38 and steps from 39, so index 41 is every 4 months.
    ASSERT_EQ(codes.size(), 1 + 7 + 31 + 11);
    EXPECT_EQ(codes[0].code, -1);
    EXPECT_EQ(codes[3].text, QStringLiteral("Środa"));
    EXPECT_EQ(codes[3].code, 103);
    EXPECT_EQ(codes[8].text, QStringLiteral("1 dzień miesiąca"));
    EXPECT_EQ(codes[41].text, QStringLiteral("co 4 miesiące"));
    EXPECT_EQ(codes[42].text, QStringLiteral("co 5 miesięcy"));
    EXPECT_EQ(codes.last().code, 1012);
}

}  // namespace
