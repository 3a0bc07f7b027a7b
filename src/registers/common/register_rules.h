#pragma once

// What the register rules of every kind share: the example numbers a wizard shows for a number
// template, the summary before a register is deleted, the message of a register that holds
// documents of a closed month, and the write of a register row from its fields after the record
// check. No widgets here.

#include "lists/records.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kv::db {
class Database;
}
namespace kv::ui {
class DialogService;
}

namespace kv::registers {

// "Przykładowe numery:", CR LF and four numbers of the template on `today` and 28 days later:
// 1 and 2, then 1 and 2 again for monthly numbering or 3 and 4 for yearly numbering.
QString numberExamples(const QString &numberTemplate, bool monthly, const QDate &today);

// What a wizard's summary shows of the numbering.
struct NumberingSummary {
    bool monthly = false;
    bool autoNumbering = true;
    bool numbersEditable = false;
    QString part2Code, part2Text, part3Code, part3Text;
    QString text;
};
// "Tak" or "Nie".
QString yesNoText(bool b);
// The summary's lines of the numbering: the continuity, the automatic numbering, the editing of
// numbers and "Postać numeru: " with `first` and the parts there are.
QStringList numberingSummaryLines(const NumberingSummary &s, const QString &first);

// The summary of a wizard before it deletes a register.
QString BuildDeleteSummary(const QString &registerText, qint32 count);

// The message of a register that holds documents of a closed month.
QString closedMonthDeleteMessage();

// Inserts the row into the table `table` (one of the program's own names) as it stands; the new id.
qint32 insertRow(db::Database &database, const QString &table, const lists::FieldValues &fields);

// Inserts the row into the register table `table` (one of the program's own names) after the
// record check; nothing when the check refused a field (it told the user). The new id, or 0.
qint32 insertCheckedRow(db::Database &database, const QString &table, const lists::FieldValues &fields,
                        ui::DialogService &dialogs);

// Rewrites the fields of the row whose `keyColumn` is `id` after the record check; false when the
// check refused a field.
bool updateCheckedRow(db::Database &database, const QString &table, const QString &keyColumn, qint32 id,
                      const lists::FieldValues &fields, ui::DialogService &dialogs);

}  // namespace kv::registers
