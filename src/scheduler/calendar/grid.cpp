/*
 * Turns a period, a set of registers and the notes from the database into a grid of cells for the
 * calendar. KarRefreshCalendar runs one note query, sorts the notes into columns and has
 * GridBuilder append rows: the header, the notes before the working hours, one group for each time
 * step, and the notes after them. Shading comes last, because a long note colours cells in rows of
 * later groups. Times are floats written as hours.minutes, so 8.30 is half past eight, and they
 * are turned into minutes before being compared. Separate functions load the registers a user may
 * see and the holidays, and turn cells into tab-separated text.
 */
#include "scheduler/calendar/grid.h"

#include "platform/db/database.h"
#include "scheduler/notes/hours_minutes.h"
#include "scheduler/notes/note.h"
#include "scheduler/notes/scheduler_settings.h"
#include "shell/stored_register.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>

namespace kv::scheduler {

namespace {

// Converts hours.minutes to minutes: 8.30 gives 8 * 60 + 30 = 510. Rounding is needed because a
// float 8.20 is stored slightly below that value, and cutting off the fraction would give 19
// minutes.
int hourMinutes(float value)
{
    const double v = value;
    const double hours = std::floor(v);
    return int(hours) * 60 + int(std::lround((v - hours) * 100.0));
}

// The minutes of a time text after the clamp; a text that is no time (a negative hour) counts as
// before the day.
int limit(float time)
{
    // As a lower group's limit, -1 matches no timed note, and 24 * 60 lies past the last second of
    // the day (86399 < 86400).
    return timeMinutes(CzasNaTekst(time)).value_or(time < 0 ? -1 : 24 * 60);
}

// Compares whole entries between semicolons, ignoring case and outer spaces: "AB; cd" contains
// "CD", while "JAN" does not contain "AN". An empty symbol is never listed.
bool listedSymbol(const QString &durations, const QString &symbol)
{
    const QString sought = symbol.trimmed();
    if (sought.isEmpty())
        return false;
    for (const QString &s : durations.split(u';', Qt::SkipEmptyParts)) {
        if (s.trimmed().compare(sought, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One group of rows: its label and which notes it takes (a note's seconds, none without a time).
struct BandGroup {
    QString label;
    std::function<bool(std::optional<int>)> takes;
    // Says which row of the group gets the highlighted label when the current time falls into it.
    enum class Marker { None, LastRow, FirstRow } marker = Marker::None;
};

// Appends rows to a grid it does not own; the parameters and the grid must outlive it. Call
// headers first, as it makes row 0, then group from top to bottom, and shade at the end.
class GridBuilder {
public:
    GridBuilder(const CalendarParams &p, CalendarGrid &s) : m_p(p), m_s(s) {}

    void headers(const QDate &today);
    void group(const BandGroup &g, const QList<QList<CalendarNote>> &columns);
    void shade();

private:
    int addRow(const QString &label);
    void place(int row, int column, const CalendarNote &n, const QString &label);

    const CalendarParams &m_p;
    CalendarGrid &m_s;
};

void GridBuilder::headers(const QDate &today)
{
    QList<CalendarCell> row(m_s.columns);
    const bool mark = m_p.look.settings && m_p.look.settings->AktualnyDzien == u"1";
    for (int c = 1; c < m_s.columns; ++c) {
        const QDate dzien = columnDate(m_p.view, m_p.first, c);
        CalendarCell &k = row[c];
        k.look = mark && dzien == today ? todayLook() : buttonLook();
        switch (m_p.view) {
        case ViewKind::Day:
            k.text = u' ' + dayHeader(dzien);
            break;
        case ViewKind::Week:
            k.text = weekHeader(dzien);
            break;
        case ViewKind::Registers:
            // Column 0 holds the row labels, so column c shows register c - 1.
            k.text = registerHeader(m_p.registers.at(c - 1).nazwa, dzien);
            break;
        }
    }
    row[0].look = buttonLook();
    m_s.cells.append(row);
}

// Appends an empty row and returns its index. ColourDayColumns works on a list without the label
// column, hence the shift by one when the looks are copied back.
int GridBuilder::addRow(const QString &label)
{
    QList<CalendarCell> row(m_s.columns);
    row[0].text = label;
    row[0].look = buttonLook();
    QList<CellLook> days;
    for (int c = 1; c < m_s.columns; ++c)
        days.append(CellLook{kWindowTextColour, std::nullopt});
    if (m_p.look.settings)
        ColourDayColumns(days, m_p.view, *m_p.look.settings, m_p.holidays);
    for (int c = 1; c < m_s.columns; ++c)
        row[c].look = days.at(c - 1);
    m_s.cells.append(row);
    return m_s.rows() - 1;
}

void GridBuilder::place(int row, int column, const CalendarNote &n, const QString &label)
{
    CalendarCell &k = m_s.at(row, column);
    if (m_p.look.settings)
        k.text = NoteCellText(n, label, *m_p.look.settings);
    k.key = {n.indrte, n.numer, n.version};
    k.status = n.statusName.toString();
    // Sets the cell's look and returns the note's duration, which shade later reads from the cell.
    k.czasTrw = FormatNoteCell(k.look, n, m_p.look);
}

// Adds at least one row, so an hour without notes still appears in the grid. The group being
// filled must be the last one in the grid, because further rows are appended at its end.
void GridBuilder::group(const BandGroup &g, const QList<QList<CalendarNote>> &columns)
{
    const int first = addRow(g.label);
    if (m_p.view == ViewKind::Registers) {
        // The columns fill in a staircase: each starts in the row the previous one ended in.
        int row = first;
        // The row is not reset between columns. With two notes in each of two registers, the first
        // column fills rows r and r+1 and the second fills r+1 and r+2. A register without a
        // matching note leaves the row where it is.
        for (int c = 1; c < columns.size(); ++c) {
            bool firstNote = true;
            for (const CalendarNote &n : columns.at(c)) {
                if (!g.takes(n.seconds()))
                    continue;
                if (!firstNote)
                    row = addRow(g.label);
                firstNote = false;
                place(row, c, n, g.label);
            }
        }
    } else {
        for (int c = 1; c < columns.size(); ++c) {
            int row = first;
            for (const CalendarNote &n : columns.at(c)) {
                if (!g.takes(n.seconds()))
                    continue;
                // Here every column starts at the group's first row, and a row is added just when
                // a column runs deeper than those before it. Columns with 1 and 3 notes give a
                // group of three rows.
                if (row >= m_s.rows())
                    addRow(g.label);
                place(row++, c, n, g.label);
            }
        }
    }
    if (g.marker == BandGroup::Marker::FirstRow)
        m_s.at(first, 0).look = todayLook();
    else if (g.marker == BandGroup::Marker::LastRow)
        m_s.at(m_s.rows() - 1, 0).look = todayLook();
}

// Extends a note's background down its column for as long as the note lasts, moving one row per
// step. A note in the 8.00 row lasting 1.30 with a step of 0.30 ends at 9.30, so the next two rows
// (8.30 and 9.00) are coloured.
void GridBuilder::shade()
{
    const float step = m_p.hours.step;
    const int last = m_s.rows() - 1;
    const TerminarzUstawienia *u = m_p.look.settings;
    const std::optional<ColourCode> saturday = u ? settingColour(u->KolorSobota) : std::nullopt;
    const std::optional<ColourCode> sunday = u ? settingColour(u->KolorNiedziela) : std::nullopt;
    for (int r = 1; r <= last; ++r) {
        for (int c = 1; c < m_s.columns; ++c) {
            const float time = m_s.at(r, c).czasTrw;
            // Cells without a duration have nothing to extend. With a step of 0 the time below
            // would not advance and the colour would run down to the last row.
            if (!(time > 0) || !(step > 0))
                continue;
            float s = labelNumber(m_s.label(r));
            if (!(s > 0))
                continue;
            const int end = hourMinutes(DodajCzas(s, time));
            const std::optional<ColourCode> colour = m_s.at(r, c).look.back;
            int current = r;
            for (;;) {
                s = DodajCzas(s, step);
                if (!(hourMinutes(s) < end) || current == last)
                    break;
                CellLook &w = m_s.at(++current, c).look;
                // Fills empty backgrounds and replaces the weekend column colours in columns 6 and
                // 7, but leaves the colour of another note in place.
                if (!w.back || (c == 6 && w.back == saturday) || (c == 7 && w.back == sunday))
                    w.back = colour;
            }
        }
    }
}

// Packs the ids into one JSON array such as [3,7], so the query needs a single bound parameter
// however many registers there are.
QString idsJson(const QList<ColumnRegister> &registers)
{
    QJsonArray a;
    for (const ColumnRegister &r : registers)
        a.append(r.indrte);
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

QList<ColumnRegister> calendarRegisters(db::Database &database, const QString &user)
{
    QList<ColumnRegister> registers;
    // Each with its whole row, as a write into it compares it.
    database.forEachRow(QStringLiteral("SELECT Indrte, Nazwa, Rodzaj, Indoso, r.* FROM swrte r ORDER BY Nazwa"), {},
                    [&](const QList<QVariant> &w) {
                        const bool isPublic = w.value(2).toString().trimmed().compare(u"P", Qt::CaseInsensitive) == 0;
                        // A register is taken if it is public or if the user is listed in its
                        // fourth column. The first four values are the named columns, so mid(4) is
                        // the full row from r.*.
                        if (isPublic || listedSymbol(w.value(3).toString(), user))
                            registers.append({w.value(0).toInt(), w.value(1).toString(), shell::registerVersionOf(w.mid(4))});
                        return true;
                    });
    return registers;
}

std::array<bool, 7> holidaysOfPeriod(db::Database &database, const QDate &first, const QDate &last)
{
    std::array<bool, 7> holidays{};
    database.forEachRow(QStringLiteral("SELECT Data FROM swdns WHERE Data >= ? AND Data <= ?"), {first, last},
                    [&](const QList<QVariant> &w) {
                        // Keeps the date part of a stored value and turns it into an offset from
                        // the first day: with a period starting 29 April, 1 May sets index 2. The
                        // range test protects the seven-element array if the period is longer than
                        // a week.
                        const qint64 k = first.daysTo(QDate::fromString(w.value(0).toString().left(10), Qt::ISODate));
                        if (k >= 0 && k < 7)
                            holidays[size_t(k)] = true;
                        return true;
                    });
    return holidays;
}

CalendarGrid KarRefreshCalendar(db::Database &database, const CalendarParams &p)
{
    CalendarGrid s;
    const QDate last = p.view == ViewKind::Week ? p.first.addDays(6) : p.first;
    // One label column plus one day, seven days or one column for each register.
    s.columns = p.view == ViewKind::Day ? 2 : p.view == ViewKind::Week ? 8 : 1 + int(p.registers.size());
    s.columnRegisters.append(0);
    for (const ColumnRegister &r : p.registers)
        s.columnRegisters.append(p.view == ViewKind::Registers ? r.indrte : 0);
    // The loop above added an entry for each register passed in; outside the register view the
    // list is cut or padded with 0 to match the columns.
    if (p.view != ViewKind::Registers)
        s.columnRegisters.resize(s.columns, 0);

    GridBuilder b(p, s);
    const QDate today = p.now.date();
    b.headers(today);

    // The notes of every shown column, each column in the order of time and number.
    QList<QList<CalendarNote>> columns(s.columns);
    // With no register chosen the query is skipped, but the header and the hour groups are still
    // built.
    if (p.indrte >= 1 && !(p.view == ViewKind::Registers && p.registers.isEmpty())) {
        QString condition;
        db::Params values{p.first, last};
        if (p.view == ViewKind::Registers) {
            condition = QStringLiteral("kvter.Indrte IN (SELECT value FROM json_each(?))");
            values << idsJson(p.registers);
        } else if (p.look.backgroundRegister < 1) {
            condition = QStringLiteral("kvter.Indrte = ?");
            values << p.indrte;
        } else {
            condition = QStringLiteral("(kvter.Indrte = ? OR kvter.Indrte = ?)");
            values << p.indrte << p.look.backgroundRegister;
        }
        const QString where = QStringLiteral("kvter.Data >= ? AND kvter.Data <= ? AND ") + condition;
        // group places notes in the order they arrive, so this ordering decides their order down
        // the rows.
        const QString sql = noteQuery() + QStringLiteral("WHERE ") + where + QStringLiteral(" ORDER BY kvter.Data, kvter.Godz, val(kvter.Numer)");
        ++s.noteQueries;
        forEachCalendarNote(database, sql, values, [&](CalendarNote &&n) {
            int c = 1;
            if (p.view == ViewKind::Week)
                c = int(p.first.daysTo(n.data)) + 1;
            else if (p.view == ViewKind::Registers)
                c = int(s.columnRegisters.indexOf(n.indrte));
            if (c >= 1 && c < s.columns)
                columns[c].append(std::move(n));
        });
    }

    const CalendarHours &g = p.hours;
    // The current hour is marked only if today lies within the period shown.
    const bool markHour = p.look.settings && p.look.settings->AktualnaGodzina == u"1" && today >= p.first &&
                              today <= last;
    const int now = p.now.time().msecsSinceStartOfDay() / 1000;
    auto before = [now](int minutes) { return now < minutes * 60; };

    const int start = limit(g.from);
    // Notes without a time belong here, together with those earlier than the first hour. The label
    // mark goes to the last row, the one next to the hours.
    BandGroup first{QString::fromUtf16(kLabelBefore), [start](std::optional<int> secs) { return !secs || *secs < start * 60; }};
    if (markHour && g.from > 0 && before(start))
        first.marker = BandGroup::Marker::LastRow;
    b.group(first, columns);

    const int dayEnd = hourMinutes(g.to);
    // The closing hour gets a group too: from 8.00 to 16.00 with a step of 1.00 there are nine.
    // The step test prevents an endless loop, and the 23:59 bound ends the groups at the end of
    // the day.
    for (float t = g.from; g.step > 0 && hourMinutes(t) <= dayEnd && hourMinutes(t) < 23 * 60 + 59; t = DodajCzas(t, g.step)) {
        const int from = limit(t);
        const int to = limit(DodajCzas(t, g.step));
        // The upper bound is excluded, so with hourly steps a note at 9:00 falls into the 9.00
        // group and not also into the 8.00 one.
        BandGroup band{CzasNaTekst(t), [from, to](std::optional<int> secs) { return secs && *secs >= from * 60 && *secs < to * 60; }};
        if (markHour && t > 0 && !before(from) && before(to))
            band.marker = BandGroup::Marker::FirstRow;
        b.group(band, columns);
    }

    // Starts one step after the closing hour, since that hour has its own group: closing at 16.00
    // with a step of 1.00 puts notes from 17:00 on here.
    const int after = limit(DodajCzas(g.to, g.step));
    BandGroup lastGroup{QString::fromUtf16(kLabelAfter), [after](std::optional<int> secs) { return secs && *secs >= after * 60; }};
    if (markHour && g.to > 0 && !before(after))
        lastGroup.marker = BandGroup::Marker::FirstRow;
    b.group(lastGroup, columns);

    b.shade();
    return s;
}

QString gridText(const QList<QList<QString>> &cells)
{
    QString text;
    for (const QList<QString> &row : cells) {
        // Works on a copy of each cell. A line break inside a cell would start a new row in the
        // output, so "a\r\nb" becomes "a b".
        for (QString k : row) {
            k.replace(u'\r', u' ');
            k.remove(u'\n');
            text += k + u'\t';
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace kv::scheduler
