/*
 * Multiplies amounts in 128 bits, so that the product of two 64-bit values can't overflow before
 * the rounding division brings it back to scale.
 */
#include "platform/db/money.h"

#include <cmath>

namespace kv {

namespace {
__extension__ typedef __int128 Wide;

// Divides rounding half away from zero.
qint64 divRound(Wide num, Wide den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // The quotient is cut toward zero: -25 / 10 gives q -2 and r -5, and 2 * 5 >= 10 makes it -3.
    const Wide q = num / den;
    const Wide r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        return qint64(num < 0 ? q - 1 : q + 1);
    return qint64(q);
}
}  // namespace

Money Money::fromDouble(double value) { return Money(qint64(std::llround(value * double(kScale)))); }

Money Money::rounded(int decimals) const
{
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return Money(divRound(m_raw, step) * step);
}

Money Money::mulDiv(qint64 numerator, qint64 denominator) const
{
    return Money(divRound(Wide(m_raw) * numerator, denominator));
}

Money Money::times(Money factor) const { return Money(divRound(Wide(m_raw) * factor.m_raw, kScale)); }

// 23% of 10.50: 105000 * 230000 / 100000000 is 241.5, so 242 hundredths, raw 24200.
Money Money::vat(Money ratePercent) const
{
    // One rounding, straight to hundredths: net × rate ÷ 100 with both in ten-thousandths.
    const Wide hundredths = divRound(Wide(m_raw) * ratePercent.m_raw, Wide(kScale) * 100 * 100);
    return Money(qint64(hundredths) * (kScale / 100));
}

}  // namespace kv
