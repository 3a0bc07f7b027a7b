#pragma once

// The calendar grid built from the database: row 0 the headers, then the first group "...<", one
// group of rows per band and the last group ">...", each group as many rows as its busiest column
// needs; every cell with its text, its look and the key of the note it shows. The window only
// paints what this gives.
//
// All shown days (and registers) come from one note query; each group then takes the notes that
// fall in its hours, so a note may stand in more than one group, or in none.

#include "scheduler/calendar/view_layout.h"
#include "scheduler/calendar/cell_look.h"

#include "lists/row_version.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The note a cell or a row shows: register id 0 or an empty number mean none. Its version is the
// stored row as the window read it, by which a command tells that the note it acts on is still the
// one shown, as shown.
struct NoteKey {
    qint32 indrte = 0;
    QString numer;
    lists::RowVersion version = {};
    bool isEmpty() const { return indrte == 0 || numer.isEmpty(); }
};

struct CalendarCell {
    QString text;
    CellLook look;
    NoteKey key;
    QString status;      // the note's status name
    float czasTrw = 0;   // the duration spread over the following bands
};

// A scheduler register as a column of the registers view.
struct ColumnRegister {
    qint32 indrte = 0;
    QString nazwa;
    QByteArray stored{};  // its row as read (shell::readRegisterVersion)
};

struct CalendarGrid {
    int columns = 0;
    QList<QList<CalendarCell>> cells;  // [row][column], row 0 the headers
    QList<qint32> columnRegisters;              // registers view: the register of each column (0 for column 0)
    int noteQueries = 0;                    // note queries the build ran

    int rows() const { return int(cells.size()); }
    const CalendarCell &at(int row, int column) const { return cells.at(row).at(column); }
    CalendarCell &at(int row, int column) { return cells[row][column]; }
    QString label(int row) const { return row >= 0 && row < rows() ? at(row, 0).text : QString(); }
};

// What the calendar shows and for whom.
struct CalendarParams {
    ViewKind view = ViewKind::Week;
    QDate first;                       // aktDatapocz
    QList<ColumnRegister> registers;       // the registers view's columns
    CalendarHours hours;
    qint32 indrte = 0;                    // the active register; 0 shows no notes
    LookContext look;               // the background register and the looks
    std::array<bool, 7> holidays{};         // holiday flags from the first date on
    QDateTime now;                      // for today's header and the current hour's mark
};

// The registers the user is offered, by name: the public ones and those that list the user.
QList<ColumnRegister> calendarRegisters(db::Database &database, const QString &user);
// The holiday flags of the days from `first` to `last` (at most seven).
std::array<bool, 7> holidaysOfPeriod(db::Database &database, const QDate &first, const QDate &last);

// Builds the grid. A failing query is thrown to the caller as db::Error.
CalendarGrid KarRefreshCalendar(db::Database &database, const CalendarParams &p);

// The grid's text as the clipboard takes it: every cell followed by TAB (CR turned into a blank,
// LF dropped), every row by CR LF.
QString gridText(const QList<QList<QString>> &cells);

}  // namespace kv::scheduler
