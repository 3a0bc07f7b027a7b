/*
 * Turns typed text into dates and amounts, and amounts back into text. NumberMask::parse reduces a
 * mask to its decimals and grouping, and formatNumber and parseNumber both round by that result,
 * so a typed amount keeps no digits its field would not show.
 */
#include "platform/controls/value_text.h"

#include "platform/ui/formats.h"

#include <QRegularExpression>

namespace kv::controls {

std::optional<QDate> parseDate(const QString &text)
{
    // Compiled once and kept for later calls. A two-digit year fits neither pattern, so "1.2.24"
    // gives nothing.
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const QString trimmed = text.trimmed();
    QRegularExpressionMatch m = dotted.match(trimmed);
    if (!m.hasMatch())
        m = packed.match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

NumberMask NumberMask::parse(const QString &mask)
{
    NumberMask result;
    // An empty mask keeps the defaults: two decimals, grouped.
    if (mask.isEmpty())
        return result;
    if (mask.compare(u"General Number", Qt::CaseInsensitive) == 0) {
        result.decimals = 4;
        result.grouped = false;
        result.general = true;
        return result;
    }
    const qsizetype point = mask.indexOf(u'.');
    // Only a comma before the point groups: "#,##0.00" gives grouping and two decimals, "0"
    // neither.
    const QString whole = point < 0 ? mask : mask.left(point);
    result.grouped = whole.contains(u',');
    int decimals = 0;
    if (point >= 0) {
        for (const QChar c : mask.mid(point + 1)) {
            if (c == u'0' || c == u'#')
                ++decimals;
        }
    }
    result.decimals = std::min(decimals, 4);
    return result;
}

QString formatNumber(Money value, const NumberMask &mask)
{
    const Money rounded = value.rounded(mask.decimals);
    const qint64 raw = rounded.raw();
    // The sign is taken after rounding, so -0.001 with two decimals shows no minus.
    const bool negative = raw < 0;
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 magnitude = negative ? quint64(0) - static_cast<quint64>(raw) : static_cast<quint64>(raw);
    const quint64 scale = static_cast<quint64>(Money::kScale);
    const QString whole = QString::number(magnitude / scale);
    QString text;
    if (negative)
        text += u'-';
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // In "1734" three digits remain at i = 1, which gives "1 734".
        if (mask.grouped && i > 0 && (whole.size() - i) % 3 == 0)
            text += u' ';
        text += whole.at(i);
    }
    if (mask.decimals > 0) {
        // Four decimal digits, of which the mask shows the first ones.
        const QString fraction = QStringLiteral("%1").arg(magnitude % scale, 4, 10, QLatin1Char('0'));
        QString shown = fraction.left(mask.decimals);
        if (mask.general) {
            while (shown.endsWith(u'0'))
                shown.chop(1);
        }
        // A whole amount under the general mask has lost all its zeros, and the comma goes with
        // them.
        if (!shown.isEmpty()) {
            text += u',';
            text += shown;
        }
    }
    return text;
}

std::optional<Money> parseNumber(const QString &text, const NumberMask &mask)
{
    const std::optional<qint64> raw = ui::parseMoney(text);
    if (!raw)
        return std::nullopt;
    // With two decimals "1,239" becomes 1.24, the amount the field then shows.
    return Money::fromRaw(*raw).rounded(mask.decimals);
}

}  // namespace kv::controls
