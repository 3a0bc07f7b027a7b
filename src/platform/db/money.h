#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <compare>

namespace kv {

// An amount of money as a whole number of ten-thousandths (four decimal places), as the
// database stores it. Arithmetic is exact; rounding is half away from zero.
class Money {
public:
    static constexpr qint64 kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromUnits(qint64 units) { return Money(units * kScale); }
    // Whole units and hundredths: fromCents(10050) is 100,50.
    static constexpr Money fromCents(qint64 cents) { return Money(cents * (kScale / 100)); }
    // The nearest amount of four decimals to a floating value (half away from zero).
    static Money fromDouble(double value);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(kScale); }

    // Rounded to the given number of decimals (0 to 4), half away from zero.
    Money rounded(int decimals = 2) const;
    // value × numerator ÷ denominator, rounded to four decimals.
    Money mulDiv(qint64 numerator, qint64 denominator) const;
    // The product of two amounts (an amount by a rate or a quantity), rounded to four decimals.
    Money times(Money factor) const;
    // The VAT of a net amount at a rate in per cent, rounded to two decimals.
    Money vat(Money ratePercent) const;

    constexpr Money operator+(Money o) const { return Money(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return Money(m_raw - o.m_raw); }
    constexpr Money operator-() const { return Money(-m_raw); }
    constexpr Money operator*(qint64 n) const { return Money(m_raw * n); }
    Money &operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money &operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 raw) : m_raw(raw) {}
    qint64 m_raw = 0;
};

}  // namespace kv

Q_DECLARE_METATYPE(kv::Money)
