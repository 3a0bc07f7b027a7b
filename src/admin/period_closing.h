#pragma once
// Closing and reopening the days and months of a register group. Closing a period marks every
// document of that period in every register of the group (wskzam = -1); the saves and deletes of
// the registers refuse to touch a marked document or to add one to its month. Periods close
// oldest first and reopen newest first: the lists here are in that order and the dialogs act on
// their first rows only. No widgets here.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::admin {

// What a period is: one date of the documents, or one month of an accounting period (a month
// of the documents that has its row in dboko).
enum class PeriodUnit { Day, Month };

// The value list of the group chooser: code;text entries.
QString periodGroupList();

// The document table of a group code (K kvkor, Z zadok, U kvupo, T kvter); nothing for any
// other code.
std::optional<QString> periodGroupTable(const QVariant &group);

// One row of a period list: its code (a day's date, or "m.yyyy" for a month) and its text
// ("14.03.2024  [3]", "3.2024 - Marzec 2024 [3]").
struct PeriodRow {
    QVariant code;
    QString text;
};

// The periods of the group that hold open documents, oldest first (closed == false), or closed
// documents, newest first (closed == true), each with the number of those documents over every
// register of the group. A period holding both kinds is in both lists. An unknown group gives
// no rows. Raises db::Error.
QList<PeriodRow> periodRows(db::Database &db, PeriodUnit unit, const QVariant &group, bool closed);

// A period as the dialogs hold it: a day, or a month and year; empty (0) when there is none.
struct Period {
    QDate day;
    quint8 month = 0;
    qint16 year = 0;
    bool isEmpty(PeriodUnit unit) const { return unit == PeriodUnit::Day ? !day.isValid() : month == 0 || year == 0; }
};

// The shown code of a period: the day as "dd.MM.yyyy", the month as "m.yyyy".
QString periodCode(PeriodUnit unit, const Period &period);

// The captions of the two buttons for the period to close and the one to reopen; an empty
// period gives the bare caption.
QString closeCaption(PeriodUnit unit, const Period &period);
QString reopenCaption(PeriodUnit unit, const Period &period);

// Marks (closed) or clears the flag of every document of the period in the group's table, in
// one transaction that takes the write lock first. An unknown group or an empty period changes
// nothing and gives 0; otherwise the number of rows updated. Raises db::Error, the transaction
// rolled back.
int setPeriodClosed(db::Database &db, PeriodUnit unit, const QVariant &group, const Period &period, bool closed);

}  // namespace kv::admin
