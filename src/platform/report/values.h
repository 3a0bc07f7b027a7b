#pragma once

// Values of report fields: a record source's raw value checked against a declared type, the form
// a formula works with, and the text printed for a value.

#include "platform/report/definition.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::report {

// The value as the report keeps it: whole numbers as qint64, numbers as double, currency as
// kv::Money, yes/no as bool, date-times as QDateTime, texts as QString; Null stays Null.
// Nothing when the value does not suit the type.
std::optional<QVariant> normalizeValue(const QVariant &raw, FieldType type);

// Currency becomes a double of whole units; everything else passes.
QVariant formulaOperand(const QVariant &value);

// The text printed for a value: money "1 734,50", dates "dd.MM.yyyy" (with "HH:mm" when the
// value has a time; a time of day alone "HH:mm"), yes/no "Tak" / "Nie". A format ("0",
// "#,##0.00", "dd.MM.yyyy", "HH:mm", ...) overrides the type's own.
QString displayText(const QVariant &value, const QString &format = {});

// A date-time that stands for a time of day alone (its date is 30 December 1899).
bool isTimeOfDay(const QDateTime &value);

}  // namespace kv::report
