#pragma once

// The calendar's layout as rules: its three views, the dates they show, the band labels and the
// hours they stand for, the column headers and the default sizes of the grids. No widgets; "today"
// comes from the caller.

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace kv::scheduler {

enum class ViewKind { Day, Week, Registers };

// "dzien", "tydzien", "rejestry"; nothing for any other name.
std::optional<ViewKind> viewFromName(const QString &name);
QString viewName(ViewKind view);

// The hours of the active register: the day's start and end and the band step (hours.minutes).
struct CalendarHours {
    float from = 8;
    float to = 16;
    float step = 1;
};

// The labels of the first and the last group of rows.
inline constexpr const char16_t *kLabelBefore = u"...<";
inline constexpr const char16_t *kLabelAfter = u">...";

// The first and the last date a view shows for a date: the day itself, or its week from Monday.
struct ViewRange {
    QDate first;
    QDate last;
};
ViewRange viewRange(ViewKind view, const QDate &data);

// The day of a grid column (1 the first day column): in the week view the first date + column - 1,
// otherwise the first date whatever the column.
QDate columnDate(ViewKind view, const QDate &first, int column);

// The hour a row stands for: "...<" one step before the day's start, ">..." one step after its
// end, any other label itself ("8:00"; the header's empty label stays empty).
QString labelHour(const QString &label, const CalendarHours &hours);

// A time text kept within the day: "24:00" becomes "23:59", then any other "24:" becomes "23:".
QString clampTime(QString text);
// The minutes of an "h:mm" text after the clamp; nothing when it is no time.
std::optional<int> timeMinutes(const QString &text);
// The hours.minutes number a label is read back as: "12:30" gives 12.3, "...<" and ">..." 0.
float labelNumber(const QString &label);

// Column headers. Week: the weekday's name with a blank, CR LF and the date ("Poniedziałek \r\n
// 03.03.2025"); day: the long date, " - " and the weekday ("3 marca 2025 - poniedziałek");
// registers: the register's name, CR LF, the date, " - " and the weekday.
QString weekHeader(const QDate &data);
QString dayHeader(const QDate &data);
QString registerHeader(const QString &name, const QDate &data);
QString longDate(const QDate &data);
QString dayName(const QDate &data);

// Default sizes in twips, every size rounded to the nearest whole twip, halves to even.
// The widths of columns 1 to kolumn - 1 for the grid's width without column 0; -1 leaves a column
// as it is (the week's and registers' columns without `withWidths`).
QList<int> columnWidths(ViewKind view, int width, int columns, bool withWidths);
// The heights of rows 1 to wierszy - 1 for the grid's height without the header. `lowest` is
// the rows' minimum height (0 for none): a row never gets less.
QList<int> rowHeights(int height, int rows, int lowest = 0);

// The overdue list's rows: notes 630 twips high and the filler row stretched over what is left,
// or taken away when nothing is left.
inline constexpr int kOverdueRowHeight = 630;
struct OverdueLayout {
    QList<int> heights;   // rows 1 to the last that stays
    bool dropLast = false;
};
OverdueLayout overdueLayout(int height, int rows, bool lastEmpty);

// Twips of the grid's fixed parts.
inline constexpr int kHeaderHeight = 430;
inline constexpr int kLabelWidth = 500;
inline constexpr int kOverdueDayWidth = 315;

}  // namespace kv::scheduler
