#pragma once

// Moving values between records and windows: periods and paths split, fields shown and written
// back, a record checked against its table before it is written, the neighbour of a row. No
// widgets here.

#include "platform/db/recordset.h"
#include "platform/db/table_def.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace kv::ui {
class DialogService;
}

namespace kv::lists {

// A record as a window hands it over: field names and values in field order; an invalid QVariant
// is Null.
using FieldValues = QList<std::pair<QString, QVariant>>;

// A period text "m.yyyy" (the codes of the main window's month chooser) into month and year. Null
// gives 0 and 0. A text without a point, or with the point first, leaves both as they were; a part
// that is no number or does not fit its target (a month above 255) leaves that target alone.
void OkresSplit(const QVariant &period, quint8 &month, qint16 &year);

// A path into its folder (without the closing separator) and file name, split at the last "\" or
// "/"; without a separator the folder is empty and the file is the whole path.
void PathSplit(const QString &path, QString &folder, QString &file);

// The field's value in the neighbouring row: the next row's, or the previous one's when the
// current row is the last; nothing when the record set has no other row. The current row stays
// current, except that a record set of one row ends before its first row.
std::optional<QVariant> RstNextValue(db::Recordset &rs, const QString &field);

// Checks a record before it is written to the table, field by field in the record's order,
// against the table's definition in the catalogue: a required field must not be Null (a counter,
// which the database fills, excepted); an empty text is refused where the field allows none. The
// first failing field is told in an information box and the result is false:
//   "Wymagane jest wprowadzenie danych do pola [NAME]. Wprowadź dane i spróbuj ponownie."
//   "Pole [NAME] nie może być puste. Wprowadź dane i spróbuj ponownie."
// where NAME is the field's validation text, or else its name, in upper case. An unknown table or
// a field the table lacks is reported under "RstCheck" and gives false.
bool RstCheck(const db::Catalog &catalog, const QString &table, const FieldValues &record,
              ui::DialogService &dialogs);
// The first field of the record that fails those checks, without telling anybody; nothing when
// every field passes. An unknown table or field raises core::RuntimeError.
struct FieldProblem {
    enum class Kind { Required, Empty };
    QString field;  // the validation text, or else the name, in upper case
    Kind kind = Kind::Required;
    // The text RstCheck shows for it.
    QString message() const;
};
std::optional<FieldProblem> RstCheckField(const db::Catalog &catalog, const QString &table, const FieldValues &record);
// The same for the row being added or edited in a record set.
bool RstCheck(const db::Catalog &catalog, const QString &table, const db::Recordset &rs,
              ui::DialogService &dialogs);

// A field's value as a window shows it: Null gives an invalid QVariant (shown as ""); texts stay
// as they are; a Yes/No gives 1 or 0 (a check box's value); dates "dd.MM.yyyy", date-times
// "dd.MM.yyyy HH:mm:ss", times "HH:mm:ss"; numbers and amounts as text with a decimal comma.
QVariant RstToText(const db::Field &field);

// A value as it is written: an empty text becomes Null, anything else stays as it is.
QVariant TextToRst(const QVariant &value);

}  // namespace kv::lists
