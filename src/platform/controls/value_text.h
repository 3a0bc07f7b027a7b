#pragma once

// The texts of the date and number controls: the fixed formats "dd.MM.yyyy" and a number mask
// such as "#,##0.00". No widgets here.

#include "platform/db/money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv::controls {

// A typed date: "d.M.yyyy" (one or two digits for day and month, four for the year) or eight
// digits "ddMMyyyy". Blanks around it are ignored. Nothing for anything else or a day that does
// not exist ("31.02.2024").
std::optional<QDate> parseDate(const QString &text);

// A number mask: "0" and "#" are digits, "," before the point groups thousands, the digits
// after "." are the decimals shown (at most four). "#,##0.00" shows 1734.5 as "1 734,50";
// "0" shows whole numbers without grouping. "General Number" shows the number as it is: no
// grouping, the decimals it has (up to four) and no trailing zeros ("23", "5,5").
struct NumberMask {
    int decimals = 2;
    bool grouped = true;
    bool general = false;

    static NumberMask parse(const QString &mask);
};

// The amount as the mask shows it: rounded half away from zero to the mask's decimals, thousands
// grouped with a blank, a decimal comma, a leading "-" when negative and not zero when shown.
QString formatNumber(Money value, const NumberMask &mask);
// A typed number (grouped or not, "," or "." as the decimal separator, see ui::parseMoney),
// rounded to the mask's decimals; nothing for a text that is no number.
std::optional<Money> parseNumber(const QString &text, const NumberMask &mask);

}  // namespace kv::controls
