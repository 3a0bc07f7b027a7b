/*
 * Checks the conversion of amounts, counts, dates and times to Polish text, and of typed amounts
 * back to numbers. An amount is an integer in ten-thousandths; its text shows two decimals, while
 * the parser keeps four. Formatting therefore loses precision, and the round-trip test sets the
 * limit of that loss.
 */
#include "platform/ui/formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <utility>

using namespace kv::ui;

namespace {

struct MoneyText {
    qint64 value;  // ten-thousandths
    const char *text;
};

class FormatMoneyTest : public ::testing::TestWithParam<MoneyText> {};

TEST_P(FormatMoneyTest, Formats)
{
    EXPECT_EQ(formatMoney(GetParam().value), QString::fromUtf8(GetParam().text));
}

// 9999950 is 999,9950, which rounds up to 1000,00 and so needs a group separator it did not have
// before. The smallest qint64 has no positive counterpart, so its digits cannot be had by simply
// negating the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatMoneyTest,
    ::testing::Values(MoneyText{0, "0,00"}, MoneyText{17345000, "1 734,50"},
                      MoneyText{-17345000, "-1 734,50"}, MoneyText{100, "0,01"},
                      MoneyText{-100, "-0,01"},
                      MoneyText{49, "0,00"},          // below half a grosz
                      MoneyText{50, "0,01"},          // half rounds away from zero
                      MoneyText{-50, "-0,01"},
                      MoneyText{-49, "0,00"},         // no "-0,00"
                      MoneyText{9999950, "1 000,00"},  // rounding carries into a new group
                      MoneyText{9990000, "999,00"}, MoneyText{1234567891200, "123 456 789,12"},
                      MoneyText{std::numeric_limits<qint64>::max(), "922 337 203 685 477,58"},
                      MoneyText{std::numeric_limits<qint64>::min(), "-922 337 203 685 477,58"}));

// An empty value means that the text must be refused, which is different from reading it as zero.
struct ParsedMoney {
    const char *text;
    std::optional<qint64> value;
};

class ParseMoneyTest : public ::testing::TestWithParam<ParsedMoney> {};

TEST_P(ParseMoneyTest, Parses)
{
    EXPECT_EQ(parseMoney(QString::fromUtf8(GetParam().text)), GetParam().value)
        << "text: \"" << GetParam().text << '"';
}

// Comma and point both serve as the decimal sign, but only one may appear. Spaces may part the
// whole digits only in proper groups of three, so "17 34" and "1734 567" are refused. "1,23456789"
// is 12345,6789 ten-thousandths and rounds to 12346. An amount past the qint64 range gives no
// value instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseMoneyTest,
    ::testing::Values(ParsedMoney{"1 734,50", 17345000}, ParsedMoney{"1734.5", 17345000},
                      ParsedMoney{"-0,01", -100}, ParsedMoney{"  12  ", 120000},
                      ParsedMoney{"+3", 30000}, ParsedMoney{",5", 5000}, ParsedMoney{"12,", 120000},
                      ParsedMoney{"1\u00a0234\u00a0567,8", 12345678000},
                      ParsedMoney{"0,00005", 1},    // fifth decimal rounds half away from zero
                      ParsedMoney{"-0,00005", -1}, ParsedMoney{"0,000049", 0},
                      ParsedMoney{"1,23456789", 12346}, ParsedMoney{"-0", 0},
                      ParsedMoney{"922337203685477,5807", std::numeric_limits<qint64>::max()},
                      ParsedMoney{"922337203685477,5808", std::nullopt},
                      ParsedMoney{"99999999999999999999", std::nullopt},
                      ParsedMoney{"", std::nullopt}, ParsedMoney{"   ", std::nullopt},
                      ParsedMoney{"-", std::nullopt}, ParsedMoney{",", std::nullopt},
                      ParsedMoney{"1,2,3", std::nullopt}, ParsedMoney{"1.234,5", std::nullopt},
                      ParsedMoney{"12a", std::nullopt}, ParsedMoney{"abc", std::nullopt},
                      ParsedMoney{"17 34", std::nullopt}, ParsedMoney{"1  734", std::nullopt},
                      ParsedMoney{"1734 567", std::nullopt}, ParsedMoney{"1 734 ,5", std::nullopt},
                      ParsedMoney{"--1", std::nullopt}, ParsedMoney{"1,5 zł", std::nullopt},
                      ParsedMoney{"١٢", std::nullopt}));  // digits of another script

TEST(MoneyRoundTripTest, TextReadsBackToTheRoundedAmount)
{
    for (const qint64 value : {qint64(0), qint64(17345000), qint64(-123456789), qint64(50),
                               qint64(999999999999)}) {
        const std::optional<qint64> back = parseMoney(formatMoney(value));
        ASSERT_TRUE(back) << value;
        EXPECT_EQ(formatMoney(*back), formatMoney(value));
        // Rounding to two decimals moves an amount by at most 50 units, hence the limit of 51. The
        // value 50 reaches it: it prints as "0,01" and reads back as 100. -123456789 comes back as
        // -123456800, a difference of 11.
        EXPECT_LT(std::abs(*back - value), 51) << value;
    }
}

TEST(FormatCountTest, GroupsThousandsAsAnAmountDoes)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1 000"}, {-1234567, "-1 234 567"},
        {std::numeric_limits<qint64>::min(), "-9 223 372 036 854 775 808"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(formatCount(count), QString::fromUtf8(text)) << count;
}

TEST(FormatDateTimeTest, FixedFormats)
{
    EXPECT_EQ(formatDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024"));
    EXPECT_EQ(formatDate(QDate()), QString());
    // The seconds are cut off, not rounded: 07:05:59 stays 07:05. An invalid date or time gives an
    // empty text.
    EXPECT_EQ(formatTime(QTime(7, 5, 59)), QStringLiteral("07:05"));
    EXPECT_EQ(formatTime(QTime(23, 0)), QStringLiteral("23:00"));
    EXPECT_EQ(formatTime(QTime()), QString());
}

}  // namespace
