#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <optional>

namespace kv::ui {

// The program's fixed display formats; never taken from the system's locale.

// "dd.MM.yyyy"; an empty text for a null or invalid date.
QString formatDate(const QDate &date);
// "HH:mm"; an empty text for a null or invalid time.
QString formatTime(const QTime &time);

// An amount held in ten-thousandths (the scale of the program's money values) as "1 734,50":
// two decimals rounded half away from zero, thousands grouped with a blank (U+0020), a decimal
// comma and a leading "-" for a negative amount ("-0,01"; an amount that rounds to zero is "0,00").
QString formatMoney(qint64 tenThousandths);

// A whole number with its thousands grouped as in an amount: "1 000 000", "-4 500".
QString formatCount(qint64 count);

// An amount typed by a user or read from a text, in ten-thousandths: optional blanks around it,
// an optional sign, digits (the whole part either ungrouped or grouped by threes with single
// blanks, no-break spaces included), at most one decimal separator ("," or ".") and any number of
// decimals, rounded half away from zero to four places. "1 734,50", "1734.5", "-0,01", ",5" and
// "12," are amounts; an empty text, a sign alone, two separators, letters, a blank out of place
// ("17 34", "1  734") or an amount out of range give nothing.
std::optional<qint64> parseMoney(const QString &text);

}  // namespace kv::ui
