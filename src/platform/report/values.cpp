/*
 * Turns the raw values of a source into the types of the report's fields, and those into formula
 * operands and printed text. normalizeValue comes first: it settles the type that formulaOperand
 * and displayText then go by. Currency travels as Money and becomes a plain double only for
 * formulas. A time without a date travels as a QDateTime on one fixed day, which displayText
 * recognises in order to leave the date out.
 */
#include "platform/report/values.h"

#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/report/formula.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/ui/formats.h"

#include <QDateTime>
#include <QTextDocument>

#include <cmath>

namespace kv::report {

namespace {

// The day that marks a value as a time only. dateTimeOf sets it and isTimeOfDay tests for it, so
// both must use the same one.
const QDate kTimeOnlyDate(1899, 12, 30);

// Text is not a number here even when it holds digits; numberOf parses it, while the Currency case
// refuses it.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text is read in the C locale whatever the user's: "12.5" gives 12.5, while "12,5" and empty text
// give none.
std::optional<double> numberOf(const QVariant &v)
{
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

// The length of the trimmed text picks the one form tried: 10 characters a date, 19 a date with
// time, 8 or 5 a time. Text of another length gives none.
std::optional<QDateTime> dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString s = v.toString().trimmed();
    if (s.size() == 10) {
        // The stored form: read by hand, a row has several such dates and the format parser is slow.
        if (const std::optional<QDate> stored = db::storedDateOf(s)) {
            // Text in the stored form that names no real day is refused at once, without trying
            // the slower parser.
            if (stored->isValid())
                return QDateTime(*stored, QTime(0, 0));
            return std::nullopt;
        }
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    } else if (s.size() == 19) {
        const QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt;
    } else if (s.size() == 8 || s.size() == 5) {
        const QTime t = QTime::fromString(s, s.size() == 8 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
        if (t.isValid())
            return QDateTime(kTimeOnlyDate, t);
    }
    return std::nullopt;
}

QString groupedNumber(double value, int decimals)
{
    // formatMoney groups by threes with a blank and uses a decimal comma.
    const qint64 raw = qint64(std::llround(value * 10000.0));
    QString text = ui::formatMoney(raw);
    // Rounds to a whole number first, so that the decimals cut off are zeros: 1234.5 becomes 1235,
    // is formatted with ",00" at its end, and loses those three characters.
    if (decimals == 0)
        text = ui::formatMoney(qint64(std::llround(value)) * 10000).chopped(3);
    return text;
}

}  // namespace

// An empty optional means that the value does not suit the type; a null QVariant inside the
// optional is a valid result, given for null input of whatever type.
std::optional<QVariant> normalizeValue(const QVariant &raw, FieldType type)
{
    if (raw.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Long:
    case FieldType::Integer:
    case FieldType::Byte: {
        const std::optional<double> d = numberOf(raw);
        // A fraction is refused rather than rounded: 3.0 gives 3, 3.5 gives nothing.
        if (!d || std::floor(*d) != *d)
            return std::nullopt;
        return QVariant(qint64(*d));
    }
    case FieldType::Number: {
        const std::optional<double> d = numberOf(raw);
        if (!d)
            return std::nullopt;
        return QVariant(*d);
    }
    case FieldType::Currency: {
        // A currency column holds ten-thousandths.
        if (!isNumber(raw))
            return std::nullopt;
        // The raw number is already scaled: 125000 becomes the amount 12.5.
        return QVariant::fromValue(Money::fromRaw(qint64(std::llround(raw.toDouble()))));
    }
    case FieldType::YesNo: {
        const std::optional<double> d = numberOf(raw);
        if (!d)
            return std::nullopt;
        return QVariant(*d != 0);
    }
    case FieldType::DateTime: {
        const std::optional<QDateTime> dt = dateTimeOf(raw);
        if (!dt)
            return std::nullopt;
        return QVariant(*dt);
    }
    case FieldType::Text:
    case FieldType::Memo:
        if (raw.typeId() == QMetaType::QByteArray)
            return QVariant(QString::fromUtf8(raw.toByteArray()));
        return QVariant(raw.toString());
    }
    return std::nullopt;
}

QVariant formulaOperand(const QVariant &value)
{
    // The exact type is compared because canConvert alone would also accept other types that can
    // be converted to Money.
    if (value.canConvert<Money>() && value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>().toDouble();
    return value;
}

QString displayText(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return {};
    const int type = value.typeId();
    if (type == qMetaTypeId<Money>()) {
        const Money m = value.value<Money>();
        // "0" is the only format that changes an amount; with another one, or none, it prints in
        // the usual money form.
        if (format == QLatin1String("0"))
            return groupedNumber(m.toDouble(), 0).remove(QLatin1Char(' '));
        return ui::formatMoney(m.raw());
    }
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        if (!format.isEmpty())
            return dt.toString(format);
        // Tested before the midnight case below: 00:00 on the marker day has to print as a time,
        // not as a date.
        if (isTimeOfDay(dt))
            return ui::formatTime(dt.time());
        if (dt.time() == QTime(0, 0))
            return ui::formatDate(dt.date());
        return ui::formatDate(dt.date()) + QLatin1Char(' ') + ui::formatTime(dt.time());
    }
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    if (type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int) {
        const double d = value.toDouble();
        if (format == QLatin1String("#,##0.00"))
            return groupedNumber(d, 2);
        if (format == QLatin1String("#,##0"))
            return groupedNumber(d, 0);
        if (format == QLatin1String("0.00"))
            return QString::number(d, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        // A format not listed above has no effect on a number, which then prints as formulas write
        // it.
        return formulaText(value);
    }
    if (type == QMetaType::QString) {
        // A rich-text field (a document's content) prints its text, not its RTF source.
        const QString text = value.toString();
        if (text.trimmed().startsWith(QLatin1String("{\\rtf"))) {
            QTextDocument document;
            // When the RTF cannot be read, control falls through to the end and the text prints as
            // it stands, source included.
            if (richtext::readRtfText(text, document)) {
                QString plain = document.toPlainText();
                while (plain.endsWith(QLatin1Char('\n')))
                    plain.chop(1);
                return plain;
            }
        }
    }
    return formulaText(value);
}

bool isTimeOfDay(const QDateTime &value) { return value.date() == kTimeOnlyDate; }

}  // namespace kv::report
