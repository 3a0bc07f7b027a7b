#pragma once

// The purchase register and its documents as every window of the register sees them: the three
// register kinds with their captions, the document kinds a register allows, the currency of a
// document, what is left to pay and the days past the due date. No widgets here.

#include "platform/db/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::registers {

// One kind of purchase register: its letter, its name in the kind lists and the caption of a new
// document in the editor.
struct ZakRegisterKind {
    QString rodzaj;
    QString nazwa;
    QString newCaption;
};

// "V" VAT documents, "R" bills, "O" the general simplified register, in this order.
QList<ZakRegisterKind> zakRegisterKinds();
// The kind of that letter; nothing for any other letter.
std::optional<ZakRegisterKind> zakRegisterKind(const QString &kind);

// Whether the register's kind list ("FV;RK;", each code followed by ";") allows the kind as a
// whole entry. An empty list allows nothing.
bool zakKindAllowed(const QString &dokumenty, const QString &inddok);

// A document's currency: Null or empty in an older row stands for "PLN".
QString zakCurrency(const QVariant &indwal);

// What is left to pay: gross less paid, an empty paid amount counting as nothing paid.
Money zakRemaining(Money gross, std::optional<Money> paid);

// Whole days from the due date to `today` (negative before it) while something is left to pay;
// nothing without a due date or when nothing is left.
std::optional<qint64> zakDaysOverdue(Money gross, std::optional<Money> paid, const QDate &dueDate, const QDate &today);

}  // namespace kv::registers
