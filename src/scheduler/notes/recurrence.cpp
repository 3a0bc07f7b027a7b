/*
 * Builds a recurring note's dates by stepping from one to the next. seriesDates picks the starting
 * day, places it so that the first NextOccurrence can land on it, and repeats the call until it
 * returns false. The number range of the code alone selects the kind of step.
 */
#include "scheduler/notes/recurrence.h"

#include <algorithm>

namespace kv::scheduler {

namespace {

// The date of day `day` in the month, or the month's last day when the month is shorter.
QDate dayOfMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

QDate dayOfMonth(const QDate &inMonth, int day)
{
    return dayOfMonth(inMonth.year(), inMonth.month(), day);
}

// Counts from the first of the month, so that addMonths does not shorten the day, then applies
// `day` anew: with day 31 and two-month steps, 31 December 2023 leads to 29 February, 30 April, 30
// June and 31 August.
QDate byMonths(const QDate &d, int months, int day)
{
    return dayOfMonth(QDate(d.year(), d.month(), 1).addMonths(months), day);
}

bool everyFewMonths(int code) { return code > 1000; }
bool weekday(int code) { return code > 100 && code < 1000; }

}  // namespace

QList<RepeatCode> repeatCodes()
{
    QList<RepeatCode> durations{{QStringLiteral("codziennie"), kDaily}};
    const char16_t *days[] = {u"Poniedziałek", u"Wtorek", u"Środa", u"Czwartek", u"Piątek", u"Sobota", u"Niedziela"};
    for (int i = 0; i < 7; ++i)
        durations.append({QString::fromUtf16(days[i]), 101 + i});
    for (int d = 1; d <= 31; ++d)
        durations.append({QString::number(d) + QStringLiteral(" dzień miesiąca"), d});
    for (int n = 2; n <= 12; ++n)
        durations.append({QStringLiteral("co %1 %2").arg(n).arg(n <= 4 ? u"miesiące" : u"miesięcy"), 1000 + n});
    return durations;
}

bool NextOccurrence(QDate &d, const QDate &base, const QDate &start, const QDate &end, int code, int day)
{
    if (!(base < end))
        return false;
    if (code == kDaily) {
        d = d.addDays(1);
    } else if (weekday(code)) {
        // 101 to 107 become 1 to 7, Qt's Monday to Sunday.
        const int w = code - 100;
        if (base.dayOfWeek() == w) {
            d = base.addDays(7);
        } else {
            d = base.addDays(1);
            while (d.dayOfWeek() != w)
                d = d.addDays(1);
        }
    } else if (everyFewMonths(code)) {
        d = byMonths(d, code - 1000, day);
    } else {
        // One date in every month: the day itself, or the month's last day.
        const QDate inThisMonth = dayOfMonth(base, code);
        if (inThisMonth == base) {
            d = byMonths(base, 1, code);
        } else {
            // Reached when `base` is off the series' day: day 5 with base 9 March gives 5 March,
            // already past, so 5 April. The loop of seriesDates passes one object as `d` and
            // `base`, but its `base` is on the day and takes the branch above.
            d = inThisMonth;
            if (d < start || d < base)
                d = byMonths(d, 1, code);
        }
    }
    return d <= end;
}

QList<QDate> seriesDates(const QDate &noteDate, const QDate &start, const QDate &end, int code)
{
    QList<QDate> dates;
    if (!noteDate.isValid() || !start.isValid() || !end.isValid())
        return dates;
    const int day = noteDate.day();
    QDate d = start < noteDate ? start : noteDate;
    // Steps back once so that the first call returns to the start: a daily series from 10 May is
    // set to 9 May. Weekday and monthly codes search from the day before instead.
    if (code == kDaily)
        d = d.addDays(-1);
    else if (everyFewMonths(code))
        d = byMonths(d, -(code - 1000), day);
    if (!NextOccurrence(d, d.addDays(-1), start, end, code, day))
        return dates;
    dates.append(d);
    QDate next = d;
    while (NextOccurrence(next, next, start, end, code, day))
        dates.append(next);
    return dates;
}

}  // namespace kv::scheduler
