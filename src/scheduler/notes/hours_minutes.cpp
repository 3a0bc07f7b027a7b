/*
 * Adds times and durations held as hours.minutes floats, turns them into text and back, and tidies
 * the text typed into an hour box. Sums go through whole minutes, so stepping a list of durations
 * builds up no decimal error. The duration lists are made by repeated DodajCzas, each entry
 * starting from the one before.
 */
#include "scheduler/notes/hours_minutes.h"

#include <QStringList>

#include <cmath>

namespace kv::scheduler {

namespace {

// The minutes a non-negative or negative hours.minutes value stands for.
qint64 minutes(float value)
{
    // Flooring keeps the minutes non-negative: -0.70 becomes -1 hour and 0.30, so -60 + 30 = -30.
    // Rounding then absorbs the float's error, as 8.30 is not stored exactly.
    const double v = value;
    const double hours = std::floor(v);
    return qint64(hours) * 60 + std::llround((v - hours) * 100.0);
}

float fromMinutes(qint64 total)
{
    const qint64 hours = total >= 0 ? total / 60 : -((-total + 59) / 60);
    const qint64 rest = total - hours * 60;
    // One division of an exact whole number, so 10.15 comes out as the float nearest to 10.15.
    return float(double(hours * 100 + rest) / 100.0);
}

bool digitsOnly(const QString &text)
{
    if (text.isEmpty() || text.size() > 2)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

float DodajCzas(float time, float duration)
{
    // A negative duration is mirrored, not floored like a time: -1.30 takes away 90 minutes, where
    // minutes(-1.30) would give -50.
    const qint64 toAdd = duration >= 0 ? minutes(duration) : -minutes(-duration);
    return fromMinutes(minutes(time) + toAdd);
}

QString CzasNaTekst(float value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0:00");
    return QString::number(double(value), 'f', 2).replace(u'.', u':');
}

float textToHours(const QString &text)
{
    bool ok = false;
    const float v = QString(text).replace(u':', u'.').trimmed().toFloat(&ok);
    return ok ? v : 0.0f;
}

QString hoursToText(float value) { return QString::number(double(value), 'g', 6); }

std::optional<QString> normalizeHour(const QString &text, const HourRules &rules)
{
    if (text.isEmpty())
        return QString();
    QString s = text;
    s.replace(u'.', u':').replace(u',', u':');
    if (!s.contains(u':'))
        s = s.left(2) + u':' + s.mid(2, 2);
    // Must come before the day-end test: "24" turns into "24:", then "24:00", and only then can it
    // match and become "23:59".
    if (s.endsWith(u':'))
        s += QStringLiteral("00");
    if (rules.padMinute) {
        const qsizetype colon = s.indexOf(u':');
        if (s.size() - colon - 1 == 1)
            s += u'0';
    }
    if (rules.dayEnd && s == u"24:00")
        s = QStringLiteral("23:59");
    // A time of day: hours and minutes, and the seconds a stored time may bring along.
    const QStringList parts = s.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    for (const QString &c : parts)
        if (!digitsOnly(c))
            return std::nullopt;
    const int hour = parts[0].toInt();
    const int minute = parts[1].toInt();
    if (hour > 23 || minute > 59 || (parts.size() == 3 && parts[2].toInt() > 59))
        return std::nullopt;
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

QList<Duration> noteDurations(float dayEnd, float step)
{
    // The cap also ends the loop for a step that never reaches dayEnd, such as 0. With dayEnd 1.15
    // and step 0.30 the list is 0:30, 1:00, 1:30.
    constexpr int kMost = 200;
    QList<Duration> durations;
    float t = 0;
    while (t < dayEnd && durations.size() < kMost) {
        t = DodajCzas(t, step);
        durations.append({CzasNaTekst(t), t});
    }
    if (durations.size() == kMost && t < dayEnd)
        durations.append({CzasNaTekst(dayEnd), dayEnd});
    return durations;
}

QList<Duration> startDurations(float step)
{
    QList<Duration> durations;
    float t = 0;
    for (int i = 0; i < 10; ++i) {
        t = DodajCzas(t, step);
        durations.append({CzasNaTekst(t), t});
    }
    return durations;
}

}  // namespace kv::scheduler
