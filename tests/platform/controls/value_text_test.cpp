/*
 * Pins down how typed or stored text becomes dates, fixed-point amounts and code/text entries, and
 * how amounts are written back through a mask. The date and number tests run tables of cases in a
 * loop, naming the failing input in the message. No state is shared, so the tests can run in any
 * order.
 */
#include "platform/controls/entries.h"
#include "platform/controls/value_text.h"

#include <gtest/gtest.h>

namespace kv::controls {
namespace {

TEST(ValueText, TypedDates)
{
    const struct {
        const char *text;
        QDate date;
    } cases[] = {
        {"14.12.2026", QDate(2026, 12, 14)},
        {"1.2.2024", QDate(2024, 2, 1)},
        {" 29.02.2024 ", QDate(2024, 2, 29)},
        {"01032025", QDate(2025, 3, 1)},
        {"29.02.2023", QDate()},  // no such day
        {"14.12.26", QDate()},    // the year has four digits
        {"", QDate()},
        {"14-12-2026", QDate()},
    };
    for (const auto &c : cases) {
        const std::optional<QDate> parsed = parseDate(QString::fromUtf8(c.text));
        // Folding an empty result into QDate() lets one column hold both outcomes: a row with
        // QDate() expects refusal.
        EXPECT_EQ(parsed.value_or(QDate()), c.date) << c.text;
    }
}

TEST(ValueText, NumbersThroughTheirMask)
{
    const struct {
        const char *mask;
        // Raw amounts count ten-thousandths: 17345000 is 1734.5, and -49 is -0.0049, which two
        // decimals round to zero.
        qint64 raw;
        const char *text;
    } cases[] = {
        {"#,##0.00", 17345000, "1 734,50"},
        {"#,##0.00", -100, "-0,01"},
        {"#,##0.00", -49, "0,00"},  // rounds to zero: no sign
        {"#,##0.000", 12345678, "1 234,568"},
        {"0", 12345678, "1235"},
        {"#,##0", 12345000000, "1 234 500"},
        {"0.00", 12345000000, "1234500,00"},
        {"", 5000, "0,50"},  // no mask: two decimals, grouped
    };
    for (const auto &c : cases) {
        const NumberMask mask = NumberMask::parse(QString::fromUtf8(c.mask));
        EXPECT_EQ(formatNumber(Money::fromRaw(c.raw), mask), QString::fromUtf8(c.text)) << c.mask << " " << c.raw;
    }
    const NumberMask money = NumberMask::parse(QStringLiteral("#,##0.00"));
    // Parsing rounds to the mask's decimals: 1734.505 would be raw 17345050, but two decimals make
    // it 1734.51, raw 17345100.
    EXPECT_EQ(parseNumber(QStringLiteral("1 734,505"), money), Money::fromRaw(17345100));
    // A point is taken as the decimal separator as well as a comma, but a second separator refuses
    // the whole text.
    EXPECT_EQ(parseNumber(QStringLiteral("12.5"), money), Money::fromRaw(125000));
    EXPECT_FALSE(parseNumber(QStringLiteral("12,5,1"), money));
}

TEST(ValueText, ValueListsAndCodes)
{
    // A trailing "|" adds no entry; a pair without ";" is its own code and text.
    for (const char *text : {"LIST O;Korespondencja otrzymana|W;Korespondencja wysłana",
                             "LIST O;Korespondencja otrzymana|W;Korespondencja wysłana|",
                             "LISTO;Korespondencja otrzymana|W;Korespondencja wysłana|"}) {
        const QList<Entry> entries = parseValueList(QString::fromUtf8(text));
        // Must stop the test on a wrong size, since at(1) below needs two entries.
        ASSERT_EQ(entries.size(), 2) << text;
        EXPECT_EQ(entries.at(1).code.toString(), QStringLiteral("W"));
        EXPECT_EQ(entries.at(1).text, QStringLiteral("Korespondencja wysłana"));
    }
    const QList<Entry> mixed = parseValueList(QStringLiteral("LIST ;puste|X"));
    ASSERT_EQ(mixed.size(), 2);
    EXPECT_TRUE(mixed.at(0).code.isValid());  // an empty code is not Null
    EXPECT_EQ(mixed.at(1).text, QStringLiteral("X"));

    // Codes match across types, a number or date against its text, while Null equals Null but not
    // empty text.
    EXPECT_TRUE(sameCode(3, QStringLiteral("3")));
    EXPECT_TRUE(sameCode(QDate(2024, 3, 1), QStringLiteral("2024-03-01")));
    EXPECT_FALSE(sameCode(QVariant(), QStringLiteral("")));
    EXPECT_TRUE(sameCode(QVariant(), QVariant()));
}

}  // namespace
}  // namespace kv::controls
