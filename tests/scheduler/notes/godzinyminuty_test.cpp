/*
 * Checks clock arithmetic and text forms for times kept in a float, where the whole part is hours
 * and the two decimals are minutes, so 8.30 is half past eight. Case tables drive the sum and the
 * normalising of typed hours, and single calls check the text form and the two duration lists. The
 * tests share no data, but one of them changes the process-wide default locale and puts it back at
 * its end.
 */
#include "scheduler/notes/godzinyminuty.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace kv::scheduler;

namespace {

std::string str(const QString &text) { return text.toStdString(); }

TEST(DodajCzasTest, AddsOnWholeMinutes)
{
    struct Case {
        float czas, trwanie, wynik;
    };
    // 8.30 + 1.45 is 510 + 105 = 615 minutes, so 10.15. Minutes of 60 or more carry, as 8.75 gives
    // 9.15. Half past midnight less an hour is hour -1 plus 30 minutes, written -0.70, and adding
    // 0.30 to that returns to 0.0.
    const Case cases[] = {
        {8.30f, 1.45f, 10.15f},  {8.00f, -0.15f, 7.45f}, {8.75f, 0.0f, 9.15f},  {0.30f, -1.00f, -0.70f},
        {23.30f, 1.00f, 24.30f}, {8.59f, 0.01f, 9.00f},  {0.0f, 0.60f, 1.00f},  {-0.70f, 0.30f, 0.0f},
        // no 16-bit limit on the hours
        {600.0f, 1.30f, 601.30f}, {0.0f, -600.0f, -600.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.czas << " + " << c.trwanie);
        EXPECT_FLOAT_EQ(DodajCzas(c.czas, c.trwanie), c.wynik);
    }
}

TEST(CzasNaTekstTest, ShowsHoursAndMinutesWhateverTheLocale)
{
    // Polish uses a decimal comma, so text made through the default locale would differ here.
    // EXPECT lets a failing test run on to the line that restores the C locale.
    QLocale::setDefault(QLocale(QLocale::Polish));
    EXPECT_EQ(str(CzasNaTekst(8.3f)), "8:30");
    EXPECT_EQ(str(CzasNaTekst(24.3f)), "24:30");
    EXPECT_EQ(str(CzasNaTekst(0.0f)), "0:00");
    EXPECT_EQ(str(CzasNaTekst(10.15f)), "10:15");
    EXPECT_EQ(str(CzasNaTekst(-0.7f)), "-0:70");
    EXPECT_FLOAT_EQ(tekstNaGodziny(QStringLiteral("01:30")), 1.3f);
    QLocale::setDefault(QLocale::c());
}

TEST(NormalizujGodzineTest, RegisterBoxesPadTheMinuteAndNoteHoursDoNot)
{
    const ZasadyGodziny start{.dopelnijMinute = true, .koniecDnia = false};
    const ZasadyGodziny koniec{.dopelnijMinute = true, .koniecDnia = true};
    const ZasadyGodziny notatka{};
    struct Case {
        const char *tekst;
        ZasadyGodziny zasady;
        const char *wynik;  // nullptr: refused
    };
    // With dopelnijMinute a lone minute digit means tens, so 123 is 12:30; without it the same
    // text is 12:03. An empty text is accepted as empty, which is not the same as refused.
    const Case cases[] = {
        {"8", start, "08:00"},      {"0830", start, "08:30"},    {"123", start, "12:30"},   {"8,3", start, "08:30"},
        {"8.3", start, "08:30"},    {"830", start, nullptr},     {"24", koniec, "23:59"},   {"24:00", koniec, "23:59"},
        {"2400", koniec, "23:59"},  {"24.00", koniec, "23:59"},  {"24:00", start, nullptr}, {"", start, ""},
        {"0.1", start, "00:10"},    {"0.15", start, "00:15"},    {"0830", notatka, "08:30"}, {"8", notatka, "08:00"},
        {"123", notatka, "12:03"},  {"8,30", notatka, "08:30"},  {"8.30", notatka, "08:30"}, {"2400", notatka, nullptr},
        {"8:75", notatka, nullptr}, {"ab", notatka, nullptr},    {"25:00", notatka, nullptr}, {"08:30:00", notatka, "08:30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tekst);
        const std::optional<QString> wynik = normalizujGodzine(QString::fromUtf8(c.tekst), c.zasady);
        if (c.wynik == nullptr)
            EXPECT_FALSE(wynik.has_value()) << str(wynik.value_or(QString()));
        else
            EXPECT_EQ(str(wynik.value_or(QStringLiteral("<refused>"))), c.wynik);
    }
}

TEST(CzasyTrwaniaTest, NoteDurationsRunToTheFirstStepAtOrPastTheEnd)
{
    const QList<CzasTrwania> co30 = czasyTrwaniaNotatki(16.0f, 0.30f);
    ASSERT_EQ(co30.size(), 32);
    EXPECT_EQ(str(co30.first().tekst), "0:30");
    EXPECT_EQ(str(co30.last().tekst), "16:00");
    EXPECT_FLOAT_EQ(co30.last().wartosc, 16.0f);

    // 21 steps of 45 minutes make 945, short of the 960 asked for, so the 22nd step at 990 minutes
    // closes the list.
    EXPECT_EQ(str(czasyTrwaniaNotatki(16.0f, 0.45f).last().tekst), "16:30");

    // A step of nothing stops at 200 entries and then offers the end itself.
    const QList<CzasTrwania> zero = czasyTrwaniaNotatki(16.0f, 0.0f);
    ASSERT_EQ(zero.size(), 201);
    EXPECT_EQ(str(zero.first().tekst), "0:00");
    EXPECT_FLOAT_EQ(zero.last().wartosc, 16.0f);
}

TEST(CzasyTrwaniaTest, RegisterStartDurationsAreTenSteps)
{
    const QList<CzasTrwania> co30 = czasyTrwaniaStartowe(0.30f);
    ASSERT_EQ(co30.size(), 10);
    // The list starts at one step, not at zero, so index i holds i + 1 steps and index 2 is 90
    // minutes.
    EXPECT_EQ(str(co30[0].tekst), "0:30");
    EXPECT_EQ(str(co30[2].tekst), "1:30");
    EXPECT_EQ(str(co30[9].tekst), "5:00");
    EXPECT_EQ(str(czasyTrwaniaStartowe(1.0f).last().tekst), "10:00");
}

}  // namespace
