/*
 * Writes dates, times, amounts and counts in fixed formats and reads typed amounts back. Amounts
 * stay integers throughout, so no binary fraction can shift a rounding. Both number writers take
 * the magnitude first and add the sign themselves, sharing appendGrouped for the digits.
 * parseMoney goes through the text once, from sign to whole part to decimals, and gives nothing as
 * soon as a rule is broken.
 */
#include "platform/ui/formats.h"

#include <limits>

namespace kv::ui {

namespace {

bool isGroupBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The digits with a blank before each group of three from the right.
void appendGrouped(QString &text, const QString &digits)
{
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // "1734" has three digits left at index 1, so the blank goes there: "1 734". The test for
        // i > 0 keeps "734" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += QLatin1Char(' ');
        text += digits[i];
    }
}

// The magnitude in unsigned arithmetic, so that the most negative value has one too.
quint64 magnitudeOf(qint64 value)
{
    return value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
}

}  // namespace

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString formatTime(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

QString formatMoney(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    const quint64 magnitude = magnitudeOf(tenThousandths);
    // Rounding the magnitude makes halves go away from zero for both signs: -50 becomes 1 cent and
    // shows as "-0,01".
    const quint64 cents = magnitude / 100 + (magnitude % 100 >= 50 ? 1 : 0);

    const QString whole = QString::number(cents / 100);
    QString text;
    text.reserve(whole.size() + whole.size() / 3 + 5);
    // -49 rounds to 0 cents and must not show as "-0,00".
    if (negative && cents != 0)
        text += QLatin1Char('-');
    appendGrouped(text, whole);
    const quint64 fraction = cents % 100;
    text += QLatin1Char(',');
    // Written digit by digit so that 5 cents keep their zero: ",05".
    text += QLatin1Char(char('0' + fraction / 10));
    text += QLatin1Char(char('0' + fraction % 10));
    return text;
}

QString formatCount(qint64 count)
{
    QString text;
    if (count < 0)
        text += QLatin1Char('-');
    appendGrouped(text, QString::number(magnitudeOf(count)));
    return text;
}

std::optional<qint64> parseMoney(const QString &input)
{
    const QString text = input.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }

    // The whole part: digits, grouped by threes with single blanks or not grouped at all.
    quint64 whole = 0;
    int wholeDigits = 0;
    int groupDigits = 0;
    bool grouped = false;
    // Checked after each digit, this bound keeps the next multiplication by ten, and the later one
    // by 10000, within 64 bits.
    constexpr quint64 kMaxWhole = quint64(std::numeric_limits<qint64>::max()) / 10000;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value.
        if (c.isDigit() && c.unicode() < 128) {
            whole = whole * 10 + quint64(c.unicode() - '0');
            if (whole > kMaxWhole)
                return std::nullopt;
            ++wholeDigits;
            ++groupDigits;
        } else if (isGroupBlank(c)) {
            // The first group may have one to three digits, each later one exactly three. "1734
            // 500" fails here; "17 34" fails after the loop, where its last group has two.
            if (groupDigits == 0 || (grouped ? groupDigits != 3 : groupDigits > 3))
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    if (grouped && groupDigits != 3)
        return std::nullopt;

    // The decimals: four kept, the fifth decides the rounding, the rest must be digits.
    quint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == QLatin1Char(',') || text[i] == QLatin1Char('.'))) {
        for (++i; i < text.size(); ++i) {
            const QChar c = text[i];
            if (!c.isDigit() || c.unicode() >= 128)
                return std::nullopt;
            if (fractionDigits < 4)
                fraction = fraction * 10 + quint64(c.unicode() - '0');
            else if (fractionDigits == 4)
                roundUp = c.unicode() >= '5';
            ++fractionDigits;
        }
    }
    if (i != text.size() || (wholeDigits == 0 && fractionDigits == 0))
        return std::nullopt;

    // Pads to four places: "1734.5" has fraction 5, which becomes 5000 and gives 17345000.
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    // A rounding carry runs into the whole part by itself: "0,99995" gives 9999 + 1 = 10000.
    quint64 magnitude = whole * 10000 + fraction + (roundUp ? 1 : 0);
    if (magnitude > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    const auto value = static_cast<qint64>(magnitude);
    return negative ? -value : value;
}

}  // namespace kv::ui
