#include "platform/db/money.h"

#include <gtest/gtest.h>

using kv::Money;

TEST(MoneyTest, ArithmeticIsExactAndRoundsHalfAwayFromZero)
{
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromRaw(1000);  // 0,10
    EXPECT_EQ(sum, Money::fromUnits(1));

    EXPECT_EQ(Money::fromCents(10050).vat(Money::fromUnits(23)), Money::fromCents(2312));
    EXPECT_EQ(Money::fromCents(-10050).vat(Money::fromUnits(23)), Money::fromCents(-2312));
    EXPECT_EQ(Money::fromCents(10050) + Money::fromCents(10050).vat(Money::fromUnits(23)), Money::fromCents(12362));
    EXPECT_EQ(Money::fromRaw(12345).rounded(2), Money::fromRaw(12300));
    EXPECT_EQ(Money::fromRaw(12350).rounded(2), Money::fromRaw(12400));
    EXPECT_EQ(Money::fromRaw(-12350).rounded(2), Money::fromRaw(-12400));
    EXPECT_EQ(Money::fromCents(333).times(Money::fromUnits(3)), Money::fromCents(999));
    EXPECT_EQ(Money::fromUnits(10).mulDiv(1, 3), Money::fromRaw(33333));
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2), Money::fromRaw(3000));
}
