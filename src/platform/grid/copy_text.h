#pragma once

// The clipboard texts of the list windows' copies.
//
// Rows: a line of the captions of every column (hidden ones too), then one line per row; every
// field is followed by a TAB, the last one too, and every line ends with CR LF. Within a value
// CR LF, LF CR, a full stop followed by CR and TAB each become one blank (in that order); a lone
// CR or LF stays. Null is an empty field.
//
// Addresses: one line per row, its fields separated by TAB and ended by CR LF (a copy of every
// row of a contractor or representative list ends its fields with one more TAB).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kv::grid {

// A value as a field of copied rows.
QString copyField(const QVariant &value);
// One line of copied rows: each field followed by a TAB, then CR LF.
QString copyLine(const QStringList &fields);
QString copyLine(const QVariantList &values);

// An amount held in ten-thousandths as a copied value: the amount with a decimal comma and no
// trailing zeros ("28", "28,5", "-0,0125").
QString plainAmount(qint64 tenThousandths);

// One line of copied addresses.
QString addressLine(const QStringList &fields, bool trailingTab = false);

// The address part of a correspondence entry's line (after its name): the contractor's street
// and number, a TAB, and its postal code and town. `adrkon` is the entry's address text:
// code and town, a no-break space, street and number when it was filled from a contractor;
// `contractorAddress` reads the current street and number and code and town of the entry's
// contractor (called only when the text has no no-break space and the entry names one; it gives
// nothing when the contractor no longer exists).
struct ContractorAddress {
    QString streetNumber;
    QString postCodeTown;
};
QString correspondenceAddressPart(const QString &adrkon, qint64 indkon,
                                  const std::function<std::optional<ContractorAddress>(qint64)> &contractorAddress);

}  // namespace kv::grid
