/*
 * Turns a query or a written value list into entries of code and text, and finds entries again by
 * either. EntrySource::load picks the path by the prefix of sql. findCode relies on sameCode,
 * which compares codes as text first and as dates second, so that a code matches whatever type the
 * database or the form gave it.
 */
#include "platform/controls/entries.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace kv::controls {

namespace {

constexpr QLatin1StringView kListPrefix("LIST");

QString codeText(const QVariant &code)
{
    // Dates are written in ISO form, so a date equals the text "2024-05-07" without any parsing.
    if (code.metaType() == QMetaType::fromType<QDate>())
        return code.toDate().toString(Qt::ISODate);
    if (code.metaType() == QMetaType::fromType<QDateTime>())
        return code.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return code.toString();
}

// The date a code stands for: a date, or a text in the stored or the shown form; nothing else.
std::optional<QDate> codeDate(const QVariant &code)
{
    if (code.metaType() == QMetaType::fromType<QDate>())
        return code.toDate();
    // A date-time is left out on purpose: it compares by its full text, so midnight of a day does
    // not match that plain date.
    if (code.metaType() == QMetaType::fromType<QDateTime>())
        return std::nullopt;
    if (code.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    const QString text = code.toString();
    QDate date;
    // The length test comes first and keeps at() within the text. The place of the separator picks
    // the form: "2024-05-07" or "07.05.2024".
    if (text.size() == 10 && text.at(4) == u'-')
        date = QDate::fromString(text, Qt::ISODate);
    else if (text.size() == 10 && text.at(2) == u'.')
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    // A text of the right shape but no real day, such as "31.02.2024", counts as no date.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

}  // namespace

bool EntrySource::isValueList() const { return sql.startsWith(kListPrefix, Qt::CaseInsensitive); }

QList<Entry> EntrySource::load() const
{
    if (isValueList())
        return parseValueList(sql);
    QList<Entry> entries;
    // An unready source gives an empty list instead of an error.
    if (sql.trimmed().isEmpty() || database == nullptr || !database->isOpen())
        return entries;
    db::Recordset rs = database->openRecordset(sql, params);
    const bool twoColumns = rs.fieldCount() > 1;
    for (; !rs.eof(); rs.moveNext()) {
        const db::Field code = rs.field(0);
        entries.append({code.value(), twoColumns ? rs.field(1).toString() : code.toString()});
    }
    return entries;
}

QList<Entry> parseValueList(const QString &list)
{
    QList<Entry> entries;
    QString body = list;
    if (body.startsWith(kListPrefix, Qt::CaseInsensitive))
        body = body.mid(kListPrefix.size());
    // Removes one blank only; further ones belong to the first code.
    if (body.startsWith(u' '))
        body = body.mid(1);
    for (const QString &pair : body.split(u'|')) {
        if (pair.isEmpty())
            continue;
        // Only the first semicolon splits: "A;b;c" gives code "A" and text "b;c", and ";None"
        // gives an empty code, which is not Null.
        const qsizetype semicolon = pair.indexOf(u';');
        if (semicolon < 0)
            entries.append({pair, pair});
        else
            entries.append({pair.left(semicolon), pair.mid(semicolon + 1)});
    }
    return entries;
}

bool sameCode(const QVariant &a, const QVariant &b)
{
    // Null is settled first, since as text it would equal an empty code.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    if (codeText(a) == codeText(b))
        return true;
    const std::optional<QDate> da = codeDate(a);
    // Reached when the texts differ, as for a date and "07.05.2024". The second code is parsed
    // only if the first is a date.
    const std::optional<QDate> db = da ? codeDate(b) : std::nullopt;
    return da && db && *da == *db;
}

// With duplicate codes the first entry wins; a Null code finds an entry only if the list holds a
// Null one.
qsizetype findCode(const QList<Entry> &entries, const QVariant &code)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (sameCode(entries.at(i).code, code))
            return i;
    }
    return -1;
}

qsizetype findText(const QList<Entry> &entries, const QString &text)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).text == text)
            return i;
    }
    return -1;
}

// Without skipping empty parts, the closing ";" of "3;13;" would add an empty third code.
QStringList splitCodes(const QString &value) { return value.split(u';', Qt::SkipEmptyParts); }

}  // namespace kv::controls
