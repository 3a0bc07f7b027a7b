#pragma once

// Hours and durations of the scheduler as numbers of the form hours.minutes (8.30 is 8:30, 1.45
// a duration of an hour and 45 minutes), and the hour boxes that edit them as "hh:mm".
//
// A negative value has its whole part rounded down and non-negative minutes: -0.70 is 30 minutes
// before 0:00. Minutes above 59 are taken as they come (8.75 is 8 hours and 75 minutes).

#include <QList>
#include <QString>

#include <optional>

namespace kv::scheduler {

// The sum of a time and a duration (which may be negative), computed on whole minutes; no wrap
// at midnight (23.30 + 1.00 gives 24.30).
float DodajCzas(float time, float duration);

// "h:mm" with "." never taken from the locale: 8.3 gives "8:30", -0.7 gives "-0:70".
QString CzasNaTekst(float value);

// The number a box's "hh:mm" text stands for: ":" read as the decimal point ("08:30" gives
// 8.3); an empty or unreadable text gives 0.
float textToHours(const QString &text);
// The text an hour box shows for a stored number before it is normalised ("8.3", "16").
QString hoursToText(float value);

// How an hour box reads what was typed.
struct HourRules {
    bool padMinute = false;  // "8:3" means 8:30 (register hours), not 8:03 (a note's hour)
    bool dayEnd = false;      // "24:00" means 23:59 (the end of the calendar day)
};

// Normalises an hour box's text when the focus leaves it: an empty text stays empty; "." and ","
// become ":"; a text without ":" is split after its second character ("0830" gives "08:30",
// "8" gives "8:"); a trailing ":" gets "00". The result is the time of day as "hh:mm"; nothing
// when the text is no time of day (hours 0 to 23, minutes 0 to 59): the box then refuses.
std::optional<QString> normalizeHour(const QString &text, const HourRules &rules);

// One entry of a duration list: its text and its value.
struct Duration {
    QString text;
    float value = 0;
};

// The durations a note may take in a register: the multiples of the register's band step up to
// the first that reaches or passes the day's end; at most 200 of them, and then the end itself
// when the steps fell short of it.
QList<Duration> noteDurations(float dayEnd, float step);

// The durations a register offers to new notes: ten multiples of the band step.
QList<Duration> startDurations(float step);

}  // namespace kv::scheduler
