/*
 * Reads rows around one kvupo document into plain structs and turns values back into text: RTF
 * content, a scan name, an approval stamp and a notice. No function keeps state between calls;
 * what they share is the constant table description that the version lookups hand to the lists
 * code. During a save the version is read first, then the row, and the placeholders are filled
 * only once the final number is known. TemplateText and LoadStartValues swallow read failures,
 * while the other database reads let the exception reach the caller.
 */
#include "registers/other/document.h"

#include "platform/db/database.h"
#include "platform/mail/mailto.h"
#include "platform/richtext/rtf_writer.h"

#include <QDateTime>

#include <exception>
#include <utility>

namespace kv::registers {

namespace {

QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

// Only the first ten characters are parsed, so a value stored as "yyyy-MM-dd HH:mm:ss" still
// yields its date. Null or malformed text gives an invalid date, which UpoDocument takes as none.
QDate dateOf(const QVariant &v) { return QDate::fromString(v.toString().left(10), Qt::ISODate); }

// The closing of a day or month marks the row (wskzam), which the save checks on its own: no save
// of it.
const lists::VersionedTable kDocumentVersions{QStringLiteral("kvupo"),
                                              {QStringLiteral("Indrup"), QStringLiteral("Numer")},
                                              QStringLiteral("Indoso"),
                                              QStringLiteral("Datazap"),
                                              {QStringLiteral("wskzam")},
                                              {},
                                              {},
                                              QStringLiteral("swrup")};

}  // namespace

// The key values must follow the order of the key columns in kDocumentVersions: Indrup, then
// Numer. The save calls this before readUpoDocument within one transaction, and again after its
// insert so that the result carries the version just written.
lists::RowVersion readUpoDocumentVersion(db::Database &database, qint32 indrup, const QString &number)
{
    return lists::readRowVersion(database, kDocumentVersions, {indrup, number});
}

// The list builds its carried version expression from this same description, so a version read by
// a page can be compared with one read here. A change to the description affects both.
const lists::VersionedTable &upoDocumentVersions() { return kDocumentVersions; }

// Expects the number the document was loaded by, not the one now typed; saveUpoDocument passes
// staryNumer. The answer decides whether the save tries again, reports the new place or asks about
// a deleted document.
lists::GoneRow findGoneUpoDocument(db::Database &database, const lists::RowVersion &loaded, qint32 indrup,
                                   const QString &number)
{
    return lists::findGoneRow(database, kDocumentVersions, loaded, {indrup, number});
}

// Fields are taken by position, so the SELECT list and the indexes below must change together.
// Register and number identify one row, so the callback stops after the first; without a row the
// result stays empty.
std::optional<UpoDocument> readUpoDocument(db::Database &database, qint32 indrup, const QString &number)
{
    std::optional<UpoDocument> out;
    database.forEachRow(
        QStringLiteral("SELECT Numer, Data, Numdok, Datawaz, Dotyczy, Indkom, Indszu, Indkon, Osokon, Idekon, Nazkon, "
                       "Adrkon, Tresc, Edycja, ZatwMer, ZatwZap, Uwagi, Indoso, wskzam FROM kvupo "
                       "WHERE Indrup = ? AND Numer = ?"),
        {indrup, number}, [&out](const QList<QVariant> &r) {
            UpoDocument d;
            d.Numer = r.at(0).toString();
            d.Data = dateOf(r.at(1));
            d.Numdok = r.at(2).toString();
            d.Datawaz = dateOf(r.at(3));
            d.Dotyczy = r.at(4).toString();
            // Indkom and Indszu stay variants so that Null survives the round trip. Indkon instead
            // turns Null into 0, and the save writes anything below 1 back as Null.
            d.Indkom = r.at(5);
            d.Indszu = r.at(6);
            d.Indkon = r.at(7).toInt();
            d.Osokon = r.at(8).toString();
            d.Idekon = r.at(9).toString();
            d.Nazkon = r.at(10).toString();
            d.Adrkon = r.at(11).toString();
            d.Tresc = r.at(12).toString();
            // The save stores true as -1, so the test is for nonzero, not for 1.
            d.Edycja = r.at(13).toLongLong() != 0;
            d.ZatwMer = r.at(14).toString();
            d.ZatwZap = r.at(15).toString();
            d.Uwagi = r.at(16).toString();
            d.Indoso = r.at(17).toString();
            d.wskzam = r.at(18).toLongLong() != 0;
            out = std::move(d);
            return false;
        });
    return out;
}

QString TemplateText(db::Database &database, const QVariant &indszu)
{
    // Null or non-numeric text converts to 0, so it returns below without a query.
    const qint64 id = indszu.toLongLong();
    if (id <= 0)
        return QString();
    try {
        return database.scalar(QStringLiteral("SELECT Tresc FROM swszu WHERE Indszu = ?"), {id}).toString();
    } catch (const std::exception &) {
        // The caller sees the same empty text for a failed read as for a template without content.
        return QString();
    }
}

QString FillPlaceholders(const QString &rtfSource, const PlaceholderValues &v)
{
    // In this order: a field whose name begins another's comes after it.
    const std::pair<const char16_t *, QString> fields[] = {
        {u"@DataAktualna", dateText(v.DataAktualna)},
        {u"@UpowaznienieDataWaznosci", dateText(v.UpowaznienieDataWaznosci)},
        {u"@UpowaznienieData", dateText(v.UpowaznienieData)},
        {u"@UpowaznienieNumer", v.UpowaznienieNumer},
        {u"@KontrahentPrzedstawiciel", v.KontrahentPrzedstawiciel},
        {u"@KontrahentNazwa", v.KontrahentNazwa},
        {u"@KontrahentAdres", v.KontrahentAdres},
        {u"@KontrahentNIP", v.KontrahentNIP},
        {u"@UzytkownikNazwa", v.UzytkownikNazwa},
    };
    // Order matters here: were @UpowaznienieData replaced first, it would match inside
    // @UpowaznienieDataWaznosci and leave "Waznosci" behind the date. Values are converted to RTF
    // because they land in RTF source, where a raw backslash or brace would be read as markup.
    QString out = rtfSource;
    for (const auto &[name, value] : fields)
        out.replace(QString::fromUtf16(name), richtext::rtfFromPlainText(value), Qt::CaseSensitive);
    return out;
}

// Works in two reads: the register's row gives the template and the number of subjects wanted,
// which then limits the second query. If only the second read fails, the template already found is
// still returned.
UpoStartValues LoadStartValues(db::Database &database, qint32 indrup)
{
    UpoStartValues out;
    qint64 lines = 0;
    try {
        database.forEachRow(QStringLiteral("SELECT Startszu, StartDotLinie FROM swrup WHERE Indrup = ?"), {indrup},
                            [&](const QList<QVariant> &r) {
                                if (r.at(0).toLongLong() > 0)
                                    out.Startszu = r.at(0).toLongLong();
                                lines = r.at(1).toLongLong();
                                return false;
                            });
        // Zero or Null in StartDotLinie skips the query. Ties in frequency are settled by the text
        // itself, so the cut is repeatable: with a limit of 2 and counts A 5, B 3, C 3, the result
        // is A, B.
        if (lines > 0)
            database.forEachRow(QStringLiteral("SELECT Dotyczy, count(*) FROM kvupo WHERE Indrup = ? AND Dotyczy IS NOT NULL "
                                               "GROUP BY Dotyczy ORDER BY 2 DESC, 1 LIMIT ?"),
                                {indrup, lines}, [&](const QList<QVariant> &r) {
                                    out.subjects << r.at(0).toString();
                                    return true;
                                });
    } catch (const std::exception &) {
        // The editor starts without start values.
    }
    return out;
}

// A department whose Email is Null is still entered, with an empty text, so finding the id does
// not mean there is an address.
QHash<qint32, QString> LoadDepartmentMail(db::Database &database)
{
    QHash<qint32, QString> out;
    database.forEachRow(QStringLiteral("SELECT Indkom, Email FROM swkom ORDER BY Indkom"), {}, [&out](const QList<QVariant> &r) {
        out.insert(r.at(0).toInt(), r.at(1).toString());
        return true;
    });
    return out;
}

std::optional<UpoContractor> readUpoContractor(db::Database &database, qint32 indkon)
{
    std::optional<UpoContractor> out;
    database.forEachRow(QStringLiteral("SELECT Indkon, Nazwa, SymIde, NumIde, Kod, Miejscowosc, Ulica, Nrdomu FROM swkon "
                                       "WHERE Indkon = ?"),
                        {indkon}, [&out](const QList<QVariant> &r) {
                            // A Null field reads as an empty text.
                            UpoContractor c;
                            c.Indkon = r.at(0).toInt();
                            c.Nazwa = r.at(1).toString();
                            const QString sym = r.at(2).toString(), num = r.at(3).toString();
                            if (!sym.isEmpty() && !num.isEmpty())
                                c.identifier = sym + QStringLiteral(": ") + num;
                            // The blanks are added whatever the parts hold: a Null street leaves
                            // two in a row, and four Null fields give three blanks, not an empty
                            // text.
                            c.address = r.at(4).toString() + u' ' + r.at(5).toString() + u' ' + r.at(6).toString() + u' ' +
                                        r.at(7).toString();
                            out = c;
                            return false;
                        });
    return out;
}

// With register 3, number "12/05", own number "A/7" and 2 files the result is "dok3_12-05_A-7_s3".
QString upoScanFileName(qint32 indrup, const QString &number, const QString &numdok, int files)
{
    QString name = QStringLiteral("dok") + QString::number(indrup) + u'_' + number;
    if (!numdok.isEmpty())
        name += u'_' + numdok;
    name += QStringLiteral("_s") + QString::number(files + 1);
    // Runs on the finished name, so it covers both numbers; a slash left in either would be read
    // as a folder separator.
    for (const QChar c : {u'/', u'\\', u'*'})
        name.replace(c, u'-');
    return name;
}

// Date and time come from the one moment passed in, so they cannot fall on different sides of
// midnight.
QString upoApprovalStamp(const QString &userSymbol, const QDateTime &now)
{
    return userSymbol + u' ' + now.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + now.toString(QStringLiteral("HH:mm"));
}

QString upoNoticeBody(const UpoNotice &n)
{
    // Indents the three contractor lines under their heading. Empty fields keep their line, so the
    // layout does not depend on what was filled in.
    const QString pad(12, u' ');
    return QStringList{
        QStringLiteral("Dokument ") + n.templateName,
        QString(),
        QStringLiteral("Dotyczy: ") + n.Dotyczy,
        QString(),
        QStringLiteral("Kontrahent: "),
        pad + n.Osokon + u' ' + n.Idekon,
        pad + n.Nazkon,
        pad + n.Adrkon,
        QStringLiteral("Uwagi: ") + n.Uwagi,
        QString(),
        QStringLiteral("(wiadomość wysłana automatycznie przez program Welkar Korvelin."),
        QStringLiteral(" - nie należy na nią odpowiadać)"),
    }
        .join(QStringLiteral("\r\n"));
}

QUrl upoNoticeLink(const QString &recipient, const UpoNotice &n)
{
    // Each path is followed by ";", the last one too; without files the attachment value is empty.
    QString files;
    for (const QString &path : n.files)
        files += QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + u';';
    // The body here is a single sentence naming the contractor, not the text of upoNoticeBody.
    return mail::mailtoUrl(recipient,
                           {{QStringLiteral("subject"), QStringLiteral(">> ") + n.templateName + QStringLiteral(" - ") + n.Dotyczy},
                            {QStringLiteral("body"), QStringLiteral("Dokument został zarejestrowany, kontrahent: ") + n.Nazkon},
                            {QStringLiteral("attachment"), files}});
}

}  // namespace kv::registers
