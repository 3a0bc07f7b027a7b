/*
 * Supplies the entry editor and its save with derived texts, keys, queries and dates, holding no
 * state between calls. Register and recipient kinds arrive as one-letter codes, and in each test
 * one letter is matched while every other value takes the second branch. Reply keys are built and
 * split here, and the reply combo's SQL builds the same form, so the three must stay in step. The
 * serial recipients and their count likewise have to select by the same tables and group columns.
 * Some lookups turn a database error into a fallback value, while others let it reach the caller.
 */
#include "registers/correspondence/entry_rules.h"

#include "platform/db/database.h"

namespace kv::registers {

namespace {

const QString kShortDate = QStringLiteral("dd.MM.yyyy");

// The recipients' columns: id, name, address; the group column of each kind.
struct SerialSource {
    QString select;
    QString groupColumn;
};

// Both queries return id, name and address in that order, because serialRecipients reads them by
// position. IFNULL guards each piece, since in SQL joining a NULL with || would make the whole
// text NULL; a missing piece leaves its blank behind.
SerialSource serialSource(const QString &kind)
{
    const QString address = QStringLiteral(
        "IFNULL(Kod, '') || ' ' || IFNULL(Miejscowosc, '') || ' ' || IFNULL(Ulica, '') || ' ' || IFNULL(Nrdomu, '')");
    if (kind == u"K")
        return {QStringLiteral("SELECT indkon, IFNULL(nazwa, ''), ") + address + QStringLiteral(" FROM swkon"),
                QStringLiteral("Indgko")};
    return {QStringLiteral("SELECT Indpko, IFNULL(Imie, '') || ' ' || IFNULL(nazwisko, ''), ") + address +
                QStringLiteral(" FROM swpko"),
            QStringLiteral("Indgpk")};
}

// An invalid, null or empty-text value means no group, so no filter is added. A 0 does count as a
// group, as its text is "0".
bool hasGroup(const QVariant &group) { return group.isValid() && !group.isNull() && !group.toString().isEmpty(); }

}  // namespace

QString contractorAddress(const QString &postcode, const QString &town, const QString &street, const QString &houseNumber)
{
    return postcode + u' ' + town + kAddressBreak + street + u' ' + houseNumber;
}

std::optional<ContractorPick> readContractorPick(db::Database &database, qint32 indkon)
{
    std::optional<ContractorPick> out;
    database.forEachRow(QStringLiteral("SELECT indkon, nazwa, Kod, Miejscowosc, Ulica, Nrdomu FROM swkon WHERE indkon = ?"), {indkon},
                        [&out](const QList<QVariant> &r) {
                            out = ContractorPick{r.at(0).toInt(), r.at(1).toString(),
                                                 contractorAddress(r.at(2).toString(), r.at(3).toString(), r.at(4).toString(),
                                                                   r.at(5).toString())};
                            // One row is enough, so the reading stops here; if the callback never
                            // runs, the result stays empty.
                            return false;
                        });
    return out;
}

QString replyKey(qint32 indrko, const QString &number) { return QString::number(indrko) + u'#' + number; }

// Cuts at the first "#", so the number may itself contain one: "12#5#a" gives 12 and "5#a". An id
// that is not a number becomes 0 and the result is still true, so a caller has to check the id as
// well.
bool SplitReplyKey(const QString &key, qint32 &indrko, QString &number)
{
    const qsizetype p = key.indexOf(u'#');
    if (p < 0)
        return false;
    bool ok = false;
    const qint32 id = key.left(p).trimmed().toInt(&ok);
    indrko = ok ? id : 0;
    number = key.mid(p + 1);
    return true;
}

ReplyComboQuery replyComboQuery(const QString &kind, qint32 indkon)
{
    ReplyComboQuery q;
    q.sql = QStringLiteral(
        "SELECT kvkor.Indrko || '#' || kvkor.Numer, kvkor.Numer || ' z ' || strftime('%d.%m.%Y', kvkor.Data) || ' - ' || "
        "IFNULL(kvkor.Numdok, '') FROM kvkor JOIN swrko ON kvkor.Indrko = swrko.Indrko WHERE swrko.rodzaj = ?");
    // An incoming register is offered the entries of kind "W", any other register those of kind
    // "O".
    q.params << (kind == u"O" ? QStringLiteral("W") : QStringLiteral("O"));
    if (indkon > 0) {
        q.sql += QStringLiteral(" AND kvkor.Indkon = ?");
        // The parameters are positional: the kind must go in before the contractor, in the order
        // of the question marks.
        q.params << indkon;
    }
    q.sql += QStringLiteral(" ORDER BY kvkor.Rok DESC, kvkor.NumerVal");
    return q;
}

QString ReplyText(db::Database &database, const QString &indrko, const QString &number)
{
    if (indrko.isEmpty())
        return {};
    try {
        const QVariant text = database.scalar(
            QStringLiteral("SELECT Numer || ' z ' || strftime('%d.%m.%Y', Data) || ' - ' || IFNULL(Numdok, '') FROM kvkor "
                           "WHERE Indrko = ? AND Numer = ?"),
            {indrko.toInt(), number});
        // A null result and a database error both end in the placeholder below, for example
        // "[R7]Lp. 15 - brak w bazie", so showing an entry never fails over its reply.
        if (!text.isNull())
            return text.toString();
    } catch (const std::exception &) {
        // shown as missing
    }
    return QStringLiteral("[R") + indrko + QStringLiteral("]Lp. ") + number + QStringLiteral(" - brak w bazie");
}

QList<SerialRecipient> serialRecipients(db::Database &database, const QString &kind, const QVariant &group)
{
    const SerialSource source = serialSource(kind);
    QString sql = source.select;
    db::Params params;
    if (hasGroup(group)) {
        sql += QStringLiteral(" WHERE ") + source.groupColumn + QStringLiteral(" = ?");
        params << group.toInt();
    }
    const bool contractors = kind == u"K";
    QList<SerialRecipient> out;
    database.forEachRow(sql, params, [&out, contractors](const QList<QVariant> &r) {
        // A representative's id is dropped, because the save would otherwise store it as a
        // contractor's id.
        out << SerialRecipient{contractors ? std::optional<qint32>(r.at(0).toInt()) : std::nullopt, r.at(1).toString(),
                               r.at(2).toString()};
        return true;
    });
    return out;
}

// Repeats the choice of table and group column made in serialSource; a change to one must be made
// in the other, or the count shown will differ from the entries written. A database error counts
// as 0.
qint32 CountSerialRecipients(db::Database &database, const QString &kind, const QVariant &group)
{
    const bool contractors = kind == u"K";
    QString sql = contractors ? QStringLiteral("SELECT count(*) FROM swkon") : QStringLiteral("SELECT count(*) FROM swpko");
    db::Params params;
    if (hasGroup(group)) {
        sql += contractors ? QStringLiteral(" WHERE Indgko = ?") : QStringLiteral(" WHERE Indgpk = ?");
        params << group.toInt();
    }
    try {
        return database.scalar(sql, params).toInt();
    } catch (const std::exception &) {
        return 0;
    }
}

// Accepts a decimal comma or point and drops the fraction towards zero, so "7,5" adds 7 days. Text
// that is not a number, or a value beyond 100000 either way, gives an invalid date. Negative days
// are accepted and lead to an earlier date.
QDate deadlineFromDays(const QDate &data, const QString &days)
{
    bool ok = false;
    const double n = days.trimmed().replace(u',', u'.').toDouble(&ok);
    if (!data.isValid() || !ok || n > 100000 || n < -100000)
        return {};
    return data.addDays(qint64(n));
}

std::optional<qint64> daysToDeadline(const QDate &data, const QDate &termin)
{
    if (!data.isValid() || !termin.isValid() || termin <= data)
        return std::nullopt;
    return data.daysTo(termin);
}

QString receiptStamp(const QString &userSymbol, const QDateTime &now)
{
    return userSymbol + u' ' + now.date().toString(kShortDate) + u' ' + now.time().toString(QStringLiteral("HH:mm"));
}

QString scanFileName(qint32 indrko, const QString &number, const QString &numdok, int attachments)
{
    QString name = QStringLiteral("kor") + QString::number(indrko) + u'_' + number;
    if (!numdok.isEmpty())
        name += u'_' + numdok;
    // The position is the count of present attachments plus one, so with 2 attached the name ends
    // in "_s3".
    name += QStringLiteral("_s") + QString::number(attachments + 1);
    // Replaced only after the whole name is joined, so the document number is covered too:
    // register 3, number "15/2024", document "A*1" and no attachments give "kor3_15-2024_A-1_s1".
    for (const QChar c : {u'/', u'\\', u'*'})
        name.replace(c, u'-');
    return name;
}

QString editorCaption(const QString &kind, bool correction)
{
    const QString base = kind == u"O" ? QStringLiteral("Korespondencja otrzymana") : QStringLiteral("Korespondencja wysłana");
    return base + (correction ? QStringLiteral(" [Poprawa]") : QStringLiteral(" [Nowa]"));
}

}  // namespace kv::registers
