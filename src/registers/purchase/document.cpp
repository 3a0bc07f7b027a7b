/*
 * Holds the calculations behind a purchase document's fields and the reading of a stored document
 * back into them. The arithmetic, date and text helpers keep no state and read no database, so
 * they can be called whenever a field changes. A correction is loaded in two steps: zakRateRows
 * supplies one row for each VAT rate of the dictionary with empty amounts, and readDocument then
 * fills those rows by rate code and adds the document's fields, version and attachments. The
 * version functions share one description of the table, so they tell versions apart in the same
 * way.
 */
#include "registers/purchase/document.h"

#include "platform/db/database.h"
#include "registers/purchase/register_rules.h"

#include <QHash>

namespace kv::registers {

namespace {

// NULL stays apart from zero: it gives an empty optional, while a stored 0 gives an amount of 0.
// Amount columns hold Money's raw integer units, unlike the rate in zakRateRows, which is read as
// a double.
std::optional<Money> moneyOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return Money::fromRaw(v.toLongLong());
}

// Only the first ten characters count, so "2024-03-05 10:15:00" gives 5 March 2024. NULL and text
// that is not an ISO date give an invalid QDate.
QDate dateOf(const QVariant &v) { return v.isNull() ? QDate() : QDate::fromString(v.toString().left(10), Qt::ISODate); }
QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }
bool yes(const QVariant &v) { return !v.isNull() && v.toLongLong() != 0; }

}  // namespace

QList<ZakRateRow> zakRateRows(db::Database &database)
{
    QList<ZakRateRow> rows;
    database.forEachRow(QStringLiteral("SELECT Indvat, Wartosc FROM swvat ORDER BY Wartosc DESC, Indvat"), {},
                        [&rows](const QVariantList &row) {
                            // The amounts stay empty here; a rate the document does not use must
                            // show blank cells, not zeros.
                            ZakRateRow r;
                            r.indvat = row.at(0).toString();
                            r.rate = row.at(1).isNull() ? Money() : Money::fromDouble(row.at(1).toDouble());
                            rows << r;
                            return true;
                        });
    return rows;
}

void rateRowChanged(ZakRateRow &row, bool netChanged)
{
    // A cleared net counts as 0, so the VAT is computed again as well. Net 100.00 at 23 gives VAT
    // 23.00 and gross 123.00; typing VAT 22.99 afterwards comes in with netChanged false and moves
    // only the gross, to 122.99.
    if (netChanged)
        row.vat = row.net.value_or(Money()).vat(row.rate);
    const Money gross = row.net.value_or(Money()) + row.vat.value_or(Money());
    row.gross = gross == Money() ? std::nullopt : std::optional<Money>(gross);
}

void rateTotals(ZakDocument &doc)
{
    // The gross total is taken from the two sums and not from the rows' gross cells, which may be
    // empty. With no amounts in the rows the totals become 0, not empty.
    Money net, vat;
    for (const ZakRateRow &r : doc.rates) {
        net += r.net.value_or(Money());
        vat += r.vat.value_or(Money());
    }
    doc.net = net;
    doc.vat = vat;
    doc.gross = net + vat;
}

Money grossTotal(const std::optional<Money> &net, const std::optional<Money> &vat)
{
    return net.value_or(Money()) + vat.value_or(Money());
}

qint64 leadingDays(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    // At most nine digits are converted, so that a long run of digits cannot overflow:
    // "12345678901" gives 123456789. A sign is not a digit, so "-5" gives 0.
    return i == 0 ? 0 : t.left(qMin<qsizetype>(i, 9)).toLongLong();
}

std::optional<QDate> dueDateFromDays(const QDate &issue, const QString &days)
{
    if (!issue.isValid())
        return std::nullopt;
    // Text without a leading number adds 0 days, making the due date the issue date. An issue date
    // of 1 March 2024 with "14 dni" gives 15 March 2024.
    return issue.addDays(leadingDays(days));
}

std::optional<qint64> daysFromDueDate(const QDate &issue, const QDate &due)
{
    // The result is at least 1 whenever there is one: equal dates give nothing rather than 0.
    if (!issue.isValid() || !due.isValid() || due <= issue)
        return std::nullopt;
    return issue.daysTo(due);
}

QString vatPeriodCode(const QDate &date)
{
    return date.isValid() ? QString::number(date.month()) + u'.' + QString::number(date.year()) : QString();
}

QString vatPeriodText(const QString &code)
{
    const auto [month, year] = vatPeriodSplit(code);
    // A month of 0 is how vatPeriodSplit reports a code it could not read, so such codes are shown
    // as empty text.
    if (month <= 0)
        return {};
    return QStringLiteral("%1.%2").arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

std::pair<int, int> vatPeriodSplit(const QString &code)
{
    const qsizetype dot = code.indexOf(u'.');
    // Covers both a missing dot and a dot in first place. Parts that are not numbers turn into 0,
    // so "x.2024" gives 0 and 2024; test the month, not the year, to see whether there is a
    // period.
    if (dot <= 0)
        return {0, 0};
    return {code.left(dot).toInt(), code.mid(dot + 1).toInt()};
}

QString zakScanFileName(qint32 indrza, const QString &number, const QString &numdok, int attachments)
{
    QString name = QStringLiteral("zak") + QString::number(indrza) + u'_' + number;
    if (!numdok.isEmpty())
        name += u'_' + numdok;
    name += QStringLiteral("_s") + QString::number(attachments + 1);
    // Runs over the finished name, so both numbers are covered: register 3, number "12/2024",
    // supplier's number "FV/7" and no attachments give "zak3_12-2024_FV-7_s1".
    for (const QChar c : {u'/', u'\\', u'*'})
        name.replace(c, u'-');
    return name;
}

QString approvalStamp(const QString &symbol, const QDateTime &now)
{
    return symbol + u' ' + now.date().toString(QStringLiteral("dd.MM.yyyy")) + u' ' + now.time().toString(QStringLiteral("HH:mm"));
}

QString closeQuestion(const QString &kindText, const QString &number)
{
    return QStringLiteral("Dokument: ") + kindText + QStringLiteral(" Nr ") + number +
           QString::fromUtf16(u" został zmieniony. Zapisać zmiany?");
}

NoticeBox noticeBoxFor(bool departmentChosen, const QString &address, bool newDocument)
{
    if (!departmentChosen || !address.contains(u'@'))
        return {false, false};
    return {true, newDocument};
}

PaymentForm paymentForm(db::Database &database, const QVariant &indfpl)
{
    PaymentForm f;
    // Without a usable id no query is run and both flags keep their default of false.
    if (indfpl.isNull() || !indfpl.isValid() || indfpl.toLongLong() <= 0)
        return f;
    database.forEachRow(QStringLiteral("SELECT BezTerminu, AutoRozlicz FROM swfpl WHERE Indfpl = ?"), {indfpl.toLongLong()},
                        [&f](const QVariantList &row) {
                            f.bezTerminu = yes(row.at(0));
                            f.autoRozlicz = yes(row.at(1));
                            return false;
                        });
    return f;
}

bool OdczytAutoRozlicz(db::Database &database, qint64 days, const QVariant &indfpl)
{
    // Any other number of days settles the question without reading the payment form.
    if (days != 0)
        return false;
    try {
        // Unlike paymentForm, this does not pass a database error on: a form that cannot be read
        // counts as not settling at once.
        return paymentForm(database, indfpl).autoRozlicz;
    } catch (const std::exception &) {
        return false;
    }
}

QHash<qint64, QString> departmentMail(db::Database &database)
{
    QHash<qint64, QString> out;
    database.forEachRow(QStringLiteral("SELECT Indkom, EMail FROM swkom"), {}, [&out](const QVariantList &row) {
        // A department without an address stays in the map with empty text, which noticeBoxFor
        // turns down for want of an "@".
        out.insert(row.at(0).toLongLong(), textOf(row.at(1)));
        return true;
    });
    return out;
}

QStringList subjectHints(db::Database &database, qint32 indrza, int count)
{
    QStringList out;
    // SQLite reads a negative LIMIT as no limit, so such a count must not reach the query.
    if (count < 1)
        return out;
    // Column 2 is the number of documents, so the limit keeps the most frequent subjects, with
    // ties broken by the text. Empty subjects are dropped after the limit and may take up places
    // in it, so fewer than count can come back.
    database.forEachRow(QStringLiteral("SELECT Dotyczy, count(*) FROM zadok WHERE Indrza = ? GROUP BY Dotyczy ORDER BY 2 DESC, 1 LIMIT ?"),
                        {indrza, count}, [&out](const QVariantList &row) {
                            const QString text = textOf(row.at(0));
                            if (!text.isEmpty())
                                out << text;
                            return true;
                        });
    // Frequency has only chosen the subjects; the user sees them in the order of the current
    // locale.
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    return out;
}

namespace {

// Every write of a document's rate rows writes its row too, with its user and time. The closing
// of a day or month marks the row (wskzam), which the save checks on its own: no save of it. What
// was paid and when is the settlement's, which a correction carries over; the remarks are written
// by both.
const lists::VersionedTable kDocumentVersions{QStringLiteral("zadok"),
                                              {QStringLiteral("Indrza"), QStringLiteral("Numer")},
                                              QStringLiteral("Indoso"),
                                              QStringLiteral("Datazap"),
                                              {QStringLiteral("wskzam")},
                                              {QStringLiteral("Zaplacono"), QStringLiteral("Datazaplaty")},
                                              {QStringLiteral("Uwagi")},
                                              QStringLiteral("swrza")};

}  // namespace

lists::RowVersion readDocumentVersion(db::Database &database, qint32 indrza, const QString &number)
{
    // The values must follow the order of the key columns in kDocumentVersions: register, then
    // number.
    return lists::readRowVersion(database, kDocumentVersions, {indrza, number});
}

const lists::VersionedTable &zakDocumentVersions() { return kDocumentVersions; }

lists::RowVersion readDocumentVersionAt(db::Database &database, qint64 rowid)
{
    return lists::readRowVersionAt(database, kDocumentVersions, rowid);
}

lists::GoneRow findGoneDocument(db::Database &database, const lists::RowVersion &loaded, qint32 indrza, const QString &number)
{
    return lists::findGoneRow(database, kDocumentVersions, loaded, {indrza, number});
}

std::optional<ZakDocument> readDocument(db::Database &database, qint32 indrza, const QString &number, QList<ZakRateRow> rates)
{
    std::optional<ZakDocument> out;
    // The version is read before the fields. If another user saves between the two reads, the
    // version kept is the older one and the save can notice the difference; read the other way
    // round, old fields would carry the new version.
    const lists::RowVersion version = readDocumentVersion(database, indrza, number);
    database.forEachRow(
        QStringLiteral(
            "SELECT Numer, Data, Inddok, Numdok, Datawyst, Datasprz, Dotyczy, Wymwyj, Indfpl, TerPlat, Indwal, Indwks, "
            "Indwks2, Ksiega, RejVAT, MiesVAT, RokVAT, Indkom, Uwagi, ZatwMer, ZatwZap, WartNetto, WartVAT, WartBrutto, "
            "Indkon, Nazkon, Adrkon, Idekon, Indoso, Zaplacono FROM zadok WHERE Indrza = ? AND Numer = ?"),
        {indrza, number}, [&out, &version](const QVariantList &r) {
            ZakDocument d;
            d.loaded = version;
            d.number = r.at(0).toString();
            d.data = dateOf(r.at(1));
            d.inddok = textOf(r.at(2));
            d.numdok = textOf(r.at(3));
            d.datawyst = dateOf(r.at(4));
            d.datasprz = dateOf(r.at(5));
            d.subject = textOf(r.at(6));
            d.wymwyj = yes(r.at(7));
            d.indfpl = r.at(8);
            d.terplat = dateOf(r.at(9));
            d.indwal = zakCurrency(r.at(10));
            d.indwks = r.at(11);
            d.indwks2 = r.at(12);
            d.ksiega = yes(r.at(13));
            d.rejVat = yes(r.at(14));
            // A NULL or zero month leaves the period empty. The text has the form vatPeriodCode
            // makes, without a leading zero: month 3 of 2024 gives "3.2024".
            if (r.at(15).toInt() > 0)
                d.okresVat = QString::number(r.at(15).toInt()) + u'.' + QString::number(r.at(16).toInt());
            d.indkom = r.at(17);
            d.uwagi = textOf(r.at(18));
            d.uwagiLoaded = d.uwagi;
            d.zatwMer = textOf(r.at(19));
            d.zatwZap = textOf(r.at(20));
            d.net = moneyOf(r.at(21));
            d.vat = moneyOf(r.at(22));
            d.gross = moneyOf(r.at(23));
            d.kontrIndkon = r.at(24).toInt();
            d.kontrNazkon = textOf(r.at(25));
            d.kontrAdrkon = textOf(r.at(26));
            d.kontrIdekon = textOf(r.at(27));
            d.wlascIndoso = textOf(r.at(28));
            d.stareZaplacono = moneyOf(r.at(29)).value_or(Money());
            // Keeps the number the document was loaded by, even if the number field is edited
            // later.
            d.staryNumer = d.number;
            out = d;
            return false;
        });
    if (!out)
        return out;
    database.forEachRow(QStringLiteral("SELECT Indvat, WartNetto, WartVAT, WartBrutto, Uwagi FROM zapoz WHERE Indrza = ? AND Numer = ?"),
                        {indrza, number}, [&rates](const QVariantList &r) {
                            for (ZakRateRow &row : rates) {
                                // Rates are matched by code, not by position. The lambda fills
                                // this function's own copy of the list, so the caller's rows stay
                                // blank, and rows without a stored counterpart keep their empty
                                // amounts.
                                if (row.indvat == r.at(0).toString()) {
                                    row.net = moneyOf(r.at(1));
                                    row.vat = moneyOf(r.at(2));
                                    row.gross = moneyOf(r.at(3));
                                    row.uwagi = textOf(r.at(4));
                                }
                            }
                            return true;
                        });
    out->rates = rates;
    out->attachments = shell::readAttachments(database, {QStringLiteral("ZADOK"), indrza, number, 0});
    return out;
}

}  // namespace kv::registers
