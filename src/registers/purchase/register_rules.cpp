/*
 * Pure functions over values already read: they keep no state, and an absent currency, payment,
 * due date or kind gets a defined answer. The overdue count rests on the remaining amount, so both
 * treat an empty payment alike.
 */
#include "registers/purchase/register_rules.h"

namespace kv::registers {

QList<ZakRegisterKind> zakRegisterKinds()
{
    return {
        {QStringLiteral("V"), QStringLiteral("Rejestr dokumentów VAT"), QStringLiteral("Dokument zakupu VAT [Nowy]")},
        {QStringLiteral("R"), QStringLiteral("Rejestr rachunków"), QStringLiteral("Rachunek [Nowy]")},
        {QStringLiteral("O"), QStringLiteral("Ogólny rejestr uproszczony"), QStringLiteral("Dokument zakupu [Nowy]")},
    };
}

std::optional<ZakRegisterKind> zakRegisterKind(const QString &kind)
{
    for (const ZakRegisterKind &k : zakRegisterKinds()) {
        if (k.rodzaj == kind)
            return k;
    }
    return std::nullopt;
}

bool zakKindAllowed(const QString &dokumenty, const QString &inddok)
{
    // The added ";" gives the first code the same two delimiters as the others: "FV;RK;" becomes
    // ";FV;RK;", where ";RK;" is found but ";K;" is not.
    return !inddok.isEmpty() && QString(u';' + dokumenty).contains(QString(u';' + inddok + u';'));
}

QString zakCurrency(const QVariant &indwal)
{
    const QString code = indwal.isNull() ? QString() : indwal.toString();
    return code.isEmpty() ? QStringLiteral("PLN") : code;
}

Money zakRemaining(Money gross, std::optional<Money> paid) { return gross - paid.value_or(Money()); }

std::optional<qint64> zakDaysOverdue(Money gross, std::optional<Money> paid, const QDate &dueDate, const QDate &today)
{
    // A gross of 100 with 120 paid leaves -20 and gives no count. Unpaid and due on the 10th, it
    // gives 5 on the 15th and -2 on the 8th.
    if (!dueDate.isValid() || zakRemaining(gross, paid) <= Money())
        return std::nullopt;
    return dueDate.daysTo(today);
}

}  // namespace kv::registers
