/*
 * Describes a dictionary keyed by month and year, and works out the period that comes next. The
 * list carries the key as one text such as "3.2024"; splitKey and joinKey turn it into the two key
 * fields and back. A new entry is filled from NastepnyOkres, and leaving the month's box fills an
 * empty name through NazwaMiesiaca. The callbacks reach the fields by position, so the field order
 * is shared by all of them.
 */
#include "dictionaries/periods.h"

#include "lists/records.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"

#include <array>
#include <cmath>

namespace kv::dictionaries {

namespace {

// These places must follow the order of d.fields in periodsDictionary.
constexpr int kMonth = 0;  // the month's place among the frame's fields
constexpr int kYear = 1;
constexpr int kName = 2;

QVariant monthValue(int n) { return QVariant::fromValue(Money::fromUnits(n)); }

// Turns a number box's Money or a plain text into a whole number. Missing values and unreadable
// text both give 0, so a caller who must tell empty from zero has to test the value itself.
qint64 wholeOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>())
        return std::llround(value.value<Money>().toDouble());
    return value.toString().trimmed().toLongLong();
}

DictionaryField numberField(const QString &field, const QString &label, int widthTwips, int maxLength, int min,
                            int max)
{
    DictionaryField f;
    f.field = field;
    f.control = QStringLiteral("txt") + field;
    f.label = label;
    f.kind = FieldKind::Number;
    f.maxLength = maxLength;
    f.widthTwips = widthTwips;
    f.mask = QStringLiteral("#0");
    f.minValue = Money::fromUnits(min);
    f.maxValue = Money::fromUnits(max);
    return f;
}

}  // namespace

QString NazwaMiesiaca(int month)
{
    static constexpr std::array<const char16_t *, 12> names = {
        u"Styczeń", u"Luty",     u"Marzec",   u"Kwiecień",    u"Maj",      u"Czerwiec",
        u"Lipiec",  u"Sierpień", u"Wrzesień", u"Październik", u"Listopad", u"Grudzień"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf16(names.at(std::size_t(month - 1)));
}

std::optional<Period> NastepnyOkres(db::Database &database)
{
    ui::BusyCursor busy;
    try {
        // Descending order puts the newest period in the first row, the only one read.
        db::Recordset rs =
            database.openRecordset(QStringLiteral("SELECT Miesiac, Rok FROM dboko ORDER BY rok DESC, Miesiac DESC"));
        if (rs.eof())
            return std::nullopt;
        const int month = rs.field(0).toInt();
        const int year = rs.field(1).toInt();
        // A NULL month reads as 0 and ends here too.
        if (month <= 0)
            return std::nullopt;
        // 11.2024 is followed by 12.2024, while 12.2024 goes on to 1.2025 below.
        if (month < 12)
            return Period{month + 1, year};
        return Period{1, year + 1};
    } catch (const std::exception &) {
        // A failed read looks like an empty table to the caller: no period is proposed.
        return std::nullopt;
    }
}

DictionaryDescription periodsDictionary()
{
    DictionaryDescription d;
    d.table = QStringLiteral("dboko");
    d.caption = QStringLiteral("Okresy obliczeniowe");
    d.keyKind = KeyKind::Compound;
    DictionaryField year = numberField(QStringLiteral("Rok"), QStringLiteral("Rok"), 855, 4, 1900, 9999);
    // Only the month's change counts as a change of the entry.
    year.changesEntry = false;
    DictionaryField name;
    name.field = QStringLiteral("nazwa");
    name.control = QStringLiteral("txtNazwa");
    name.label = QStringLiteral("Nazwa okresu (miesiąca)");
    name.maxLength = 20;
    d.fields = {numberField(QStringLiteral("Miesiac"), QStringLiteral("Miesiąc"), 765, 2, 1, 12), year, name};
    d.keyFieldCount = 2;
    d.listSql = QStringLiteral(
        "SELECT miesiac || '.' || rok, miesiac || '.' || rok || char(9) || IFNULL(nazwa, '') FROM dboko "
        "ORDER BY rok DESC, miesiac DESC");
    d.splitKey = [](const QVariant &listValue) {
        quint8 m = 0;
        qint16 y = 0;
        // OkresSplit fills both variables by reference; the largest year allowed, 9999, fits a
        // qint16.
        lists::OkresSplit(listValue, m, y);
        return QList<QVariant>{int(m), int(y)};
    };
    d.joinKey = [](const QList<QVariant> &keyValues) -> QVariant {
        // Month 3 and year 2024 give "3.2024", without a leading zero, just as the list's SQL
        // joins them; a different form would no longer match the list's keys.
        return QString(QString::number(wholeOf(keyValues.value(kMonth))) + u'.'
                       + QString::number(wholeOf(keyValues.value(kYear))));
    };
    d.keyParam = [](const QVariant &value) -> QVariant { return wholeOf(value); };
    d.proposeNew = [](db::Database &database, QList<QVariant> &fields) {
        const std::optional<Period> next = NastepnyOkres(database);
        // With no next period the fields stay untouched.
        if (!next)
            return false;
        fields[kMonth] = monthValue(next->month);
        fields[kName] = NazwaMiesiaca(next->month);
        fields[kYear] = monthValue(next->year);
        return true;
    };
    d.fieldLeft = [](int field, QList<QVariant> &fields) {
        // The name of a period defaults to its month's name; a name typed already stays.
        if (field != kMonth || !fields.value(kName).toString().isEmpty())
            return false;
        const qint64 month = wholeOf(fields.value(kMonth));
        // The empty month is tested on the value itself, because wholeOf has already turned it
        // into 0.
        if (fields.value(kMonth).isNull() || !fields.value(kMonth).isValid())
            return false;
        fields[kName] = NazwaMiesiaca(int(month));
        return true;
    };
    return d;
}

}  // namespace kv::dictionaries
