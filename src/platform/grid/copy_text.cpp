/*
 * Turns values, amounts and addresses into tab-separated text with CR LF line ends. The builders
 * of row lines pass every field through copyField, so a value brings in no TAB of its own;
 * addressLine joins its fields as they are.
 */
#include "platform/grid/copy_text.h"

namespace kv::grid {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QChar kNoBreakSpace(0x00A0);
}  // namespace

QString copyField(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    QString text = value.toString();
    // CR LF has to go before the full stop with CR: "a.\r\nb" gives "a. b", while the other order
    // would give "a \nb" and lose the stop.
    for (const char *sequence : {"\r\n", "\n\r", ".\r", "\t"})
        text.replace(QLatin1String(sequence), QStringLiteral(" "));
    return text;
}

QString copyLine(const QStringList &fields)
{
    QString line;
    for (const QString &f : fields)
        line += copyField(f) + u'\t';
    return line + kCrLf;
}

QString copyLine(const QVariantList &values)
{
    QString line;
    for (const QVariant &v : values)
        line += copyField(v) + u'\t';
    return line + kCrLf;
}

QString plainAmount(qint64 tenThousandths)
{
    const bool negative = tenThousandths < 0;
    // The lowest qint64 has no positive counterpart, so 1 is added before negating and again
    // afterwards, in unsigned.
    const quint64 magnitude = negative ? quint64(-(tenThousandths + 1)) + 1 : quint64(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    // Padded to four digits to keep leading zeros: -125 leaves "0125" and gives "-0,0125"; 280000
    // leaves "0000", which is chopped away whole.
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u',' + fraction;
    return negative ? u'-' + text : text;
}

QString addressLine(const QStringList &fields, bool trailingTab)
{
    return fields.join(u'\t') + (trailingTab ? QStringLiteral("\t") : QString()) + kCrLf;
}

QString correspondenceAddressPart(const QString &adrkon, qint64 indkon,
                                  const std::function<std::optional<ContractorAddress>(qint64)> &contractorAddress)
{
    // The no-break space stays at the end of the second field, as left(p + 1) includes it.
    if (const qsizetype p = adrkon.indexOf(kNoBreakSpace); p >= 0)
        return adrkon.mid(p + 1) + u'\t' + adrkon.left(p + 1);
    if (indkon > 0) {
        // With no callback, or a contractor who is gone, the part is empty; the typed text is not
        // used instead.
        const std::optional<ContractorAddress> a = contractorAddress ? contractorAddress(indkon) : std::nullopt;
        return a ? a->streetNumber + u'\t' + a->postCodeTown : QString();
    }
    // A typed address of two lines: the whole first line, then the rest.
    if (const qsizetype p = adrkon.indexOf(kCrLf); p >= 0)
        return adrkon.left(p) + u'\t' + adrkon.mid(p + 2);
    return adrkon;
}

}  // namespace kv::grid
