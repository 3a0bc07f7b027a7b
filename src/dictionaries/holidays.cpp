/*
 * Describes a dictionary whose entries are keyed by a single date. The key travels in two forms,
 * ISO text from the list and a QDate from the date box, and the conversion callbacks bring both to
 * one form through dateOf.
 */
#include "dictionaries/holidays.h"

#include <QDate>

namespace kv::dictionaries {

namespace {

// A date as the list keeps it ('YYYY-MM-DD' text) or as the date box holds it (a QDate).
QDate dateOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate();
    // Only the first ten characters count, so "2024-05-01 00:00:00" still gives 1 May 2024;
    // unreadable text gives an invalid date.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

}  // namespace

DictionaryDescription holidaysDictionary()
{
    DictionaryDescription d;
    d.table = QStringLiteral("swdns");
    d.caption = QStringLiteral("Dni świąteczne");
    d.keyKind = KeyKind::Compound;
    DictionaryField date;
    date.field = QStringLiteral("data");
    date.control = QStringLiteral("txtData");
    date.label = QStringLiteral("Data");
    date.kind = FieldKind::Date;
    date.widthTwips = 1305;
    DictionaryField name;
    name.field = QStringLiteral("nazwa");
    name.control = QStringLiteral("txtNazwa");
    name.label = QStringLiteral("Nazwa dnia");
    name.maxLength = 30;
    name.widthTwips = 3450;
    d.fields = {date, name};
    // The first field alone, the date, is the key.
    d.keyFieldCount = 1;
    // The tab parts the shown date from the name; a missing name becomes empty text, since joining
    // with NULL would blank the whole entry.
    d.listSql = QStringLiteral(
        "SELECT data, strftime('%d.%m.%Y', data) || char(9) || IFNULL(nazwa, '') FROM swdns ORDER BY data");
    d.splitKey = [](const QVariant &listValue) { return QList<QVariant>{listValue}; };
    d.joinKey = [](const QList<QVariant> &keyValues) -> QVariant {
        const QDate day = dateOf(keyValues.value(0));
        return day.isValid() ? QVariant(day.toString(Qt::ISODate)) : QVariant();
    };
    // The date is bound as 'YYYY-MM-DD'; no date matches no row.
    d.keyParam = [](const QVariant &value) -> QVariant {
        const QDate day = dateOf(value);
        return day.isValid() ? QVariant(day) : QVariant(QString());
    };
    d.emptyKeyNotSaved = true;
    d.firstRowWithoutCurrent = true;
    return d;
}

}  // namespace kv::dictionaries
