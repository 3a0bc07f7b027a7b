#pragma once

// The overdue list beside the calendar: the notes of the active register (and of its background
// register) dated before today whose status and kind the settings "Zalegle - status" and
// "Zalegle - rodzaj" name; latest date first, by hour within a date. With both settings empty the
// list stays empty.

#include "scheduler/calendar/grid.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

struct OverdueRow {
    QString days;      // days overdue
    QString text;    // the date, a blank and the note's cell text
    CellLook look;
    NoteKey key;
    QString status;
    QDate data;
};

struct OverdueList {
    bool disabled = false;          // both settings empty: nothing was asked
    QList<OverdueRow> rows;  // one per note; the window adds the filler row
};

// The ids of a setting's list ("3;7;"), read as integers; other pieces are passed over.
QList<qint32> settingIds(const QString &durations);

OverdueList KarRefreshZal(db::Database &database, qint32 indrte, const LookContext &k, const QDate &today);

}  // namespace kv::scheduler
