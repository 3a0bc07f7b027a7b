/*
 * Pins down how times packed into a float as hours.minutes are added, shown as text, normalised
 * from typed text and offered as lists of durations. The sum and the normalising run over case
 * tables with a trace naming the failing case; the rest are single calls. Each test stands alone,
 * provided the one that switches the default locale reaches its last line.
 */
#include "scheduler/notes/hours_minutes.h"
#include "support/text.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace kv::scheduler;

namespace {


TEST(DodajCzasTest, AddsOnWholeMinutes)
{
    struct Case {
        float time, duration, result;
    };
    // The sum works on whole minutes: 8.59 + 0.01 is 539 + 1 = 540, so 9.00 and not 8.60. The case
    // of 600 hours comes to 36090 minutes, more than a signed 16-bit number holds.
    const Case cases[] = {
        {8.30f, 1.45f, 10.15f},  {8.00f, -0.15f, 7.45f}, {8.75f, 0.0f, 9.15f},  {0.30f, -1.00f, -0.70f},
        {23.30f, 1.00f, 24.30f}, {8.59f, 0.01f, 9.00f},  {0.0f, 0.60f, 1.00f},  {-0.70f, 0.30f, 0.0f},
        // no 16-bit limit on the hours
        {600.0f, 1.30f, 601.30f}, {0.0f, -600.0f, -600.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " + " << c.duration);
        EXPECT_FLOAT_EQ(DodajCzas(c.time, c.duration), c.result);
    }
}

TEST(CzasNaTekstTest, ShowsHoursAndMinutesWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::Polish));
    EXPECT_EQ(str(CzasNaTekst(8.3f)), "8:30");
    EXPECT_EQ(str(CzasNaTekst(24.3f)), "24:30");
    EXPECT_EQ(str(CzasNaTekst(0.0f)), "0:00");
    EXPECT_EQ(str(CzasNaTekst(10.15f)), "10:15");
    // The text shows the digits of the float as they stand, so the minutes of a negative time are
    // not worked out again.
    EXPECT_EQ(str(CzasNaTekst(-0.7f)), "-0:70");
    EXPECT_FLOAT_EQ(textToHours(QStringLiteral("01:30")), 1.3f);
    QLocale::setDefault(QLocale::c());
}

TEST(NormalizeHourTest, RegisterBoxesPadTheMinuteAndNoteHoursDoNot)
{
    const HourRules start{.padMinute = true, .dayEnd = false};
    const HourRules end{.padMinute = true, .dayEnd = true};
    const HourRules note{};
    struct Case {
        const char *text;
        HourRules rules;
        const char *result;  // nullptr: refused
    };
    // 24:00 becomes 23:59 under dayEnd and is refused without it. Minutes past 59 are refused
    // here, although the sum above carries them, and seconds are dropped.
    const Case cases[] = {
        {"8", start, "08:00"},      {"0830", start, "08:30"},    {"123", start, "12:30"},   {"8,3", start, "08:30"},
        {"8.3", start, "08:30"},    {"830", start, nullptr},     {"24", end, "23:59"},   {"24:00", end, "23:59"},
        {"2400", end, "23:59"},  {"24.00", end, "23:59"},  {"24:00", start, nullptr}, {"", start, ""},
        {"0.1", start, "00:10"},    {"0.15", start, "00:15"},    {"0830", note, "08:30"}, {"8", note, "08:00"},
        {"123", note, "12:03"},  {"8,30", note, "08:30"},  {"8.30", note, "08:30"}, {"2400", note, nullptr},
        {"8:75", note, nullptr}, {"ab", note, nullptr},    {"25:00", note, nullptr}, {"08:30:00", note, "08:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // An accepted empty text is a value that holds an empty string, so the optional has to be
        // tested before its text.
        const std::optional<QString> result = normalizeHour(QString::fromUtf8(c.text), c.rules);
        if (c.result == nullptr)
            EXPECT_FALSE(result.has_value()) << str(result.value_or(QString()));
        else
            EXPECT_EQ(str(result.value_or(QStringLiteral("<refused>"))), c.result);
    }
}

TEST(DurationsTest, NoteDurationsRunToTheFirstStepAtOrPastTheEnd)
{
    const QList<Duration> every30 = noteDurations(16.0f, 0.30f);
    // 960 minutes in steps of 30 make 32 entries. The size is asserted first because first() and
    // last() need a list that is not empty.
    ASSERT_EQ(every30.size(), 32);
    EXPECT_EQ(str(every30.first().text), "0:30");
    EXPECT_EQ(str(every30.last().text), "16:00");
    EXPECT_FLOAT_EQ(every30.last().value, 16.0f);

    EXPECT_EQ(str(noteDurations(16.0f, 0.45f).last().text), "16:30");

    // A step of nothing stops at 200 entries and then offers the end itself.
    const QList<Duration> zero = noteDurations(16.0f, 0.0f);
    ASSERT_EQ(zero.size(), 201);
    EXPECT_EQ(str(zero.first().text), "0:00");
    EXPECT_FLOAT_EQ(zero.last().value, 16.0f);
}

TEST(DurationsTest, RegisterStartDurationsAreTenSteps)
{
    const QList<Duration> every30 = startDurations(0.30f);
    // Ten steps whatever their length: 10 x 30 minutes end at 5:00, and 10 x 60 at 10:00.
    ASSERT_EQ(every30.size(), 10);
    EXPECT_EQ(str(every30[0].text), "0:30");
    EXPECT_EQ(str(every30[2].text), "1:30");
    EXPECT_EQ(str(every30[9].text), "5:00");
    EXPECT_EQ(str(startDurations(1.0f).last().text), "10:00");
}

}  // namespace
