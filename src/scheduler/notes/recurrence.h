#pragma once

// The dates of a recurring note: every day, every week on one weekday, every month on one day,
// or every few months, between a start and an end date.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kv::scheduler {

// Recurrence codes: -1 every day; 101 to 107 every Monday to Sunday; 1 to 31 that day of every
// month (the month's last day in a shorter month); 1002 to 1012 every 2 to 12 months, on the day
// of the note's date (or the month's last day).
inline constexpr int kDaily = -1;

// The entries of the recurrence list in their order, with their codes.
struct RepeatCode {
    QString text;
    int code = 0;
};
QList<RepeatCode> repeatCodes();

// Moves `d` to the next date of the series after `base` and tells whether it still lies on or
// before `end`. Nothing moves when `base` is not before `end`. `day` is the day of the
// month the every-few-months codes keep (the note's day).
bool NextOccurrence(QDate &d, const QDate &base, const QDate &start, const QDate &end, int code, int day);

// Every date of a series for a note of `noteDate`: it begins at the note's date, or at the
// start date when that is earlier, and ends with the last date on or before the end date. Empty
// when the series has no date between its dates.
QList<QDate> seriesDates(const QDate &noteDate, const QDate &start, const QDate &end, int code);

}  // namespace kv::scheduler
