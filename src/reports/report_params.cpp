/*
 * Converts parameter values to remembered text and back, and reads and writes that text under a
 * key made from the dialog's caption. Numbers and dates are written in one fixed form, so a change
 * of locale does not alter what is read back. An empty text means no stored choice throughout.
 */
#include "reports/report_params.h"

#include "core/sys_reg.h"
#include "platform/settings/registry.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace kv::reports {

namespace {

// The codes of a "LIST " value list; nothing for a query.
std::optional<QStringList> valueListCodes(const QString &list)
{
    if (!list.startsWith(u"LIST ", Qt::CaseInsensitive))
        return std::nullopt;
    QStringList codes;
    // "LIST 0;Nie|1;Tak" gives the codes 0 and 1.
    for (const QString &pair : list.mid(5).split(u'|', Qt::SkipEmptyParts))
        codes.append(pair.section(u';', 0, 0));
    return codes;
}

// The number a text begins with after "," became "."; 0 when it begins with none.
double leadingNumber(QString text)
{
    text.replace(u',', u'.');
    qsizetype end = 0;
    const auto digitAt = [&text](qsizetype i) { return i < text.size() && text.at(i).isDigit(); };
    while (end < text.size() && text.at(end).isSpace())
        ++end;
    const qsizetype start = end;
    if (end < text.size() && (text.at(end) == u'-' || text.at(end) == u'+'))
        ++end;
    while (digitAt(end))
        ++end;
    if (end < text.size() && text.at(end) == u'.') {
        ++end;
        while (digitAt(end))
            ++end;
    }
    // Only the sign, digits and one decimal point reach the conversion, so "12,5 kg" gives 12.5,
    // while a lone "-" fails and gives 0.
    bool ok = false;
    const double number = text.mid(start, end - start).toDouble(&ok);
    return ok ? number : 0.0;
}

}  // namespace

QVariant ReportParams::value(int position) const
{
    // Checked here because at() throws for a position outside the table.
    if (position < 1 || position > count())
        return {};
    return at(position).Value;
}

bool RepHasParams(const ReportParams &params) { return params.count() > 0; }

QVariant restoredValue(const ReportParam &param, const QString &stored)
{
    if (stored.isEmpty())
        return param.Value;
    if (param.Editor.compare(u"COMBO", Qt::CaseInsensitive) == 0) {
        // A COMBO filled by a query has no codes to check against, so it goes on to the conversion
        // by data type below.
        if (const std::optional<QStringList> codes = valueListCodes(param.ListSql)) {
            if (!codes->contains(stored))
                return param.Value;
            return stored;
        }
    }
    if (param.DataType == u"NUMBER")
        return leadingNumber(stored);
    return stored;
}

QString rememberedText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is stored as "0,3".
        // leadingNumber turns the comma back into a point.
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    default: return value.toString();
    }
}

QString reportKey(const QString &caption) { return core::ReportsKey() + u'\\' + caption; }

QString RegReportKeyRead(const settings::Registry &registry, const QString &caption, const QString &name)
{
    // A missing name reads as an empty text, for which restoredValue keeps the default.
    return registry.value(reportKey(caption), name, QString());
}

void RepReportKeySave(settings::Registry &registry, const QString &caption, const QString &name, const QString &text)
{
    registry.createKey(reportKey(caption));
    registry.setValue(reportKey(caption), name, text);
}

}  // namespace kv::reports
