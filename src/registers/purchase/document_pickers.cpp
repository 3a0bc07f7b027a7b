/*
 * Builds the queries and answers the layout questions behind the purchase and sales document
 * pickers, and reads the document finally chosen. The upper list comes from documentPickerQuery,
 * narrowed by the conditions made from the filter bar; a selected row's register and number then
 * drive the lower list and readPickedDocument. Nearly every function branches on the picker kind,
 * because the two sides use different tables (zadok with zapoz, fadok with fapoz) and register
 * columns (Indrza, Indrsp). The functions share no state beyond constants, and those that query
 * the database themselves take it as a parameter.
 */
#include "registers/purchase/document_pickers.h"

#include "platform/db/database.h"
#include "registers/purchase/document.h"
#include "registers/purchase/document_list.h"

namespace kv::registers {

namespace {

QString s(const char16_t *text) { return QString::fromUtf16(text); }

const QString kMoney = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("dd.MM.yyyy");
const QString kYesNo = QStringLiteral("Yes/No");

// An invalid, null or empty-text value means no choice. Zero does count as a choice, since its
// text is "0"; documentPickerRequeries depends on that difference.
bool chosen(const QVariant &value) { return value.isValid() && !value.isNull() && !value.toString().isEmpty(); }

grid::ListQuery purchaseQuery()
{
    grid::ListQuery q;
    q.from = QStringLiteral("zadok");
    // A document whose contractor row is missing is not listed; a missing payment form leaves
    // its column empty.
    q.joins = {QStringLiteral("INNER JOIN swkon ON zadok.Indkon = swkon.Indkon"),
               QStringLiteral("LEFT JOIN swfpl ON zadok.Indfpl = swfpl.Indfpl")};
    q.joinsOnlyDrop = true;
    // The order must match PurchasePickerColumn, because the lines below reach columns by those
    // positions. The VAT period is joined as text: month 3 and year 2024 give "3.2024", and two
    // nulls give "0.0". The amount left to pay treats a null payment as zero, so a gross of 100
    // with nothing recorded shows 100.
    q.columns = {
        {s(u"zadok.Indrza"), s(u"Rejestr")},
        {s(u"zadok.Numer"), s(u"Numer rejestru")},
        {s(u"zadok.Data"), s(u"Data rejes."), kDate},
        {s(u"zadok.Ksiega"), s(u"Księga"), kYesNo},
        {s(u"zadok.RejVAT"), s(u"Rej.VAT"), kYesNo},
        {s(u"IFNULL(zadok.MiesVAT, 0) || '.' || IFNULL(zadok.RokVAT, 0)"), s(u"Mies.VAT")},
        {s(u"zadok.Indwks"), s(u"Wyróżnik")},
        {s(u"zadok.Inddok"), s(u"Dokument")},
        {s(u"zadok.Numdok"), s(u"Numer dokumentu")},
        {s(u"zadok.Datawyst"), s(u"Data wyst."), kDate},
        {s(u"zadok.Datasprz"), s(u"Data sprz."), kDate},
        {s(u"zadok.Dotyczy"), s(u"Dotyczy")},
        {s(u"zadok.WartBrutto"), s(u"Wartość brutto"), kMoney},
        {s(u"zadok.WartVAT"), s(u"Kwota VAT"), kMoney},
        {s(u"zadok.WartNetto"), s(u"Wartość netto"), kMoney},
        {s(u"zadok.Indkon"), s(u"Nr kontrahenta")},
        {s(u"swkon.Symbol"), s(u"Symbol")},
        {s(u"zadok.Nazkon"), s(u"Nazwa kontrahenta")},
        {s(u"zadok.Zaplacono"), s(u"Zapłacono"), kMoney},
        {s(u"zadok.WartBrutto - IFNULL(zadok.Zaplacono, 0)"), s(u"Do zapłaty"), kMoney},
        {s(u"zadok.TerPlat"), s(u"Termin płatności"), kDate},
        {s(u"swfpl.Nazwa"), s(u"Forma płatności")},
        {s(u"zadok.Datazaplaty"), s(u"Data zapłaty"), kDate},
        {s(u"zadok.Uwagi"), s(u"Uwagi")},
        {s(u"zadok.Miesiac"), s(u"Miesiąc")},
        {s(u"zadok.Rok"), s(u"Rok")},
        {s(u"zadok.Indoso"), s(u"Wprowadził")},
        {s(u"zadok.Wskzam"), s(u"Zamknięty"), kYesNo},
    };
    for (int c : {PpIndrza, PpNumer, PpData, PpInddok, PpNumdok, PpDatawyst, PpIndkon, PpMiesiac, PpRok})
        q.columns[c].notNull = true;
    q.columns[PpDotyczy].width = 200;
    q.columns[PpNazkon].width = 200;
    // Every register's documents may be listed: the register is part of the key.
    q.key = {QStringLiteral("zadok.Indrza"), QStringLiteral("zadok.Numer")};
    // The document the row showed, told from one stored under its number since.
    q.carried = {QStringLiteral("zadok.Ident"), lists::shownVersionExpression(zakDocumentVersions(), QStringLiteral("zadok"))};
    // Sorting by the number's value puts 9 before 10, which plain text order would reverse.
    // Register and number follow to settle ties, since different registers may hold equal numbers.
    q.keyOrder = {QStringLiteral("zadok.NumerVal"), QStringLiteral("zadok.Indrza"), QStringLiteral("zadok.Numer")};
    q.columns[PpNumer].orderBy = q.keyOrder;
    // Shared with the main purchase documents list, so a change to that order changes this picker
    // too.
    q.defaultOrder = zakDefaultOrder();
    return q;
}

// Unlike the purchase query, this one carries no identity or version of the row, so a sales
// document is later found by register and number alone.
grid::ListQuery salesQuery()
{
    grid::ListQuery q;
    q.from = QStringLiteral("fadok");
    q.joins = {QStringLiteral("INNER JOIN swkon ON fadok.indkon = swkon.indkon")};
    q.joinsOnlyDrop = true;
    // The order must match SalesPickerColumn, which is used below to index the columns.
    q.columns = {
        {s(u"fadok.Indrsp"), s(u"Rejestr")},
        {s(u"fadok.Inddok"), s(u"Dokument")},
        {s(u"fadok.Numer"), s(u"Numer")},
        {s(u"fadok.Datawyst"), s(u"Data wyst."), kDate},
        {s(u"fadok.indkon"), s(u"Nr kontrahenta")},
        {s(u"swkon.nazwa"), s(u"Nazwa kontrahenta")},
        {s(u"fadok.WartNetto"), s(u"Wartość Netto"), kMoney},
        {s(u"fadok.WartBrutto"), s(u"Wartość Brutto"), kMoney},
        {s(u"fadok.Zaplacono"), s(u"Zapłacono"), kMoney},
        {s(u"fadok.terplat"), s(u"Term. płatn."), kDate},
        {s(u"fadok.Podstawa"), s(u"Podstawa")},
        {s(u"fadok.Wydane"), s(u"Wydane")},
        {s(u"fadok.miesiac"), s(u"Miesiąc")},
        {s(u"fadok.rok"), s(u"Rok")},
    };
    for (int c : {SpIndrsp, SpNumer})
        q.columns[c].notNull = true;
    q.columns[SpNazwa].width = 200;
    q.columns[SpPodstawa].width = 160;
    q.key = {QStringLiteral("fadok.Indrsp"), QStringLiteral("fadok.Numer")};
    // The value is computed from the number's text here, where the purchase list reads the column
    // NumerVal. The register and the text itself again settle equal values.
    q.keyOrder = {QStringLiteral("val(fadok.Numer)"), QStringLiteral("fadok.Indrsp"), QStringLiteral("fadok.Numer")};
    q.columns[SpNumer].orderBy = q.keyOrder;
    q.defaultOrder = QStringLiteral("fadok.rok DESC, fadok.miesiac DESC, val(fadok.Numer) DESC ");
    return q;
}

}  // namespace

grid::ListQuery documentPickerQuery(DocumentPickerKind kind)
{
    return kind == DocumentPickerKind::Purchase ? purchaseQuery() : salesQuery();
}

// Each filled field adds one condition and an empty one adds nothing, so an empty bar returns an
// empty list and leaves the picker's query unnarrowed. Values typed or chosen are passed beside
// the SQL text, not pasted into it.
QList<grid::Condition> documentPickerConditions(DocumentPickerKind kind, const DocumentPickerFilter &filter)
{
    const QString table = kind == DocumentPickerKind::Purchase ? QStringLiteral("zadok.") : QStringLiteral("fadok.");
    QList<grid::Condition> out;
    if (chosen(filter.registerId))
        out << grid::Condition{table + (kind == DocumentPickerKind::Purchase ? QStringLiteral("Indrza = ?") : QStringLiteral("Indrsp = ?")),
                               {filter.registerId.toLongLong()}};
    // The added star makes the typed text a beginning: "12" becomes "12*", which matches 12 as
    // well as 125.
    if (!filter.number.isEmpty())
        out << grid::likeCondition(table + QStringLiteral("Numer"), filter.number + u'*');
    // The name is looked up in the contractor table for both kinds, so both upper queries must
    // keep their join to swkon.
    if (!filter.contractor.isEmpty())
        out << grid::likeCondition(QStringLiteral("swkon.nazwa"), filter.contractor + u'*');
    if (chosen(filter.kind))
        out << grid::Condition{table + QStringLiteral("Inddok = ?"), {filter.kind.toString()}};
    if (filter.issued.isValid())
        out << grid::Condition{table + QStringLiteral("Datawyst = ?"), {filter.issued}};
    return out;
}

bool documentPickerRequeries(DocumentPickerKind kind, const QVariant &registerId)
{
    // For sales, an empty register and register 5 both read the list again, while 0 and -1 do not.
    // The purchase picker reads it again whatever the register.
    return kind == DocumentPickerKind::Purchase || !chosen(registerId) || registerId.toLongLong() > 0;
}

int documentPickerNumberColumn(DocumentPickerKind kind) { return kind == DocumentPickerKind::Purchase ? int(PpNumer) : int(SpNumer); }

QString documentPickerStandardOrder(DocumentPickerKind kind)
{
    // These texts equal the zero-based positions of the number columns, PpNumer (1) and SpNumer
    // (2). Moving either column in its enum means changing the text here as well.
    return kind == DocumentPickerKind::Purchase ? QStringLiteral("1") : QStringLiteral("2");
}

grid::ListQuery documentPickerRows(DocumentPickerKind kind, qint32 registerId, const QString &number)
{
    if (kind == DocumentPickerKind::Purchase)
        return zakRatesQuery(registerId, number);
    grid::ListQuery q;
    q.from = QStringLiteral("fapoz");
    // The order must match SalesLineColumn. A null "Wskkor" falls to the ELSE branch and is shown
    // as "Jest".
    q.columns = {
        {s(u"fapoz.Pozycja"), s(u"Pozycja")},
        {s(u"CASE WHEN fapoz.Wskkor <> 0 THEN 'Było' ELSE 'Jest' END"), s(u"Korekta")},
        {s(u"fapoz.Indpro"), s(u"Nr produktu")},
        {s(u"fapoz.Symbol"), s(u"Symbol")},
        {s(u"fapoz.Nazwa"), s(u"Nazwa towaru / usługi")},
        {s(u"fapoz.Ilosc"), s(u"Ilość")},
        {s(u"fapoz.Indjed"), s(u"J.m.")},
        {s(u"fapoz.Cenanet"), s(u"Cena netto"), kMoney},
        {s(u"fapoz.WartNetto"), s(u"Wartość netto"), kMoney},
        {s(u"fapoz.Cenabr"), s(u"Cena brutto"), kMoney},
        {s(u"fapoz.Indvat"), s(u"St.VAT")},
        {s(u"fapoz.WartBrutto"), s(u"Wartość brutto"), kMoney},
        {s(u"fapoz.WartVAT"), s(u"Kwota VAT"), kMoney},
        {s(u"fapoz.Indksp"), s(u"Symbol klasyfikacji")},
        {s(u"fapoz.Symksp"), s(u"Numer klasyfikacji")},
    };
    q.columns[SlNazwa].width = 200;
    q.columns[SlPozycja].notNull = true;
    // By position, then "Wskkor" descending: the line as it is before the line as it was.
    q.key = {QStringLiteral("fapoz.Pozycja"), QStringLiteral("fapoz.Wskkor")};
    // The ordinals refer to the first two columns above, so reordering those changes the sort. The
    // second is the displayed text, not the flag: "Jest" sorts after "Było", and DESC therefore
    // puts it first.
    q.order = QStringLiteral("1, 2 DESC");
    q.conditions = {{QStringLiteral("fapoz.indrsp = ? AND fapoz.Numer = ?"), {registerId, number}}};
    return q;
}

// The statement expects the register id as its one parameter. The code is selected twice to serve
// as both the value and the text shown.
QString documentPickerKindsSql(DocumentPickerKind kind)
{
    return kind == DocumentPickerKind::Purchase ? QStringLiteral("SELECT DISTINCT Inddok, Inddok FROM zadok WHERE Indrza = ? ORDER BY Inddok")
                                                : QStringLiteral("SELECT DISTINCT Inddok, Inddok FROM fadok WHERE Indrsp = ? ORDER BY Inddok");
}

PurchasePickerLayout purchasePickerLayout(db::Database &database, const QVariant &registerId)
{
    PurchasePickerLayout layout;
    // Without a register the two optional fields stay empty, meaning no change, while the payment
    // and marker columns are hidden by their defaults. A register id with no row in swrza ends the
    // same way.
    if (!chosen(registerId))
        return layout;
    database.forEachRow(QStringLiteral("SELECT rodzaj, StawkiVAT, termin, wyroznik FROM swrza WHERE Indrza = ?"),
                        {registerId.toLongLong()}, [&layout](const QVariantList &r) {
                            const QString kind = r.at(0).toString();
                            if (kind == u"V") {
                                layout.ratesShown = r.at(1).toInt() != 0;
                                layout.valueColumns = true;
                            } else if (kind == u"R") {
                                layout.ratesShown = false;
                                layout.valueColumns = false;
                            } else if (kind == u"O") {
                                layout.ratesShown = false;
                                layout.valueColumns = true;
                            }
                            // These two are set whatever the kind, so a register of an unknown
                            // kind still decides its payment and marker columns even though the
                            // optional fields stay empty.
                            layout.terms = r.at(2).toInt() != 0;
                            layout.markers = r.at(3).toInt() != 0;
                            return false;
                        });
    return layout;
}

SalesPickerLayout salesPickerLayout(db::Database &database, qint32 registerId)
{
    QString basis;
    QString vatWay;
    database.forEachRow(QStringLiteral("SELECT PodstawaVAT, SposobVAT FROM swrsp WHERE indrsp = ?"), {registerId},
                        [&basis, &vatWay](const QVariantList &r) {
                            basis = r.at(0).toString();
                            vatWay = r.at(1).toString();
                            return false;
                        });
    // When the register has no row, both texts are empty and the result equals the defaults: gross
    // price, gross value and VAT amount shown, net columns hidden.
    SalesPickerLayout layout;
    layout.netPrice = basis == u"NETTO";
    layout.grossPrice = !layout.netPrice;
    // With "NETTO" and "STOPKA" only the net columns remain of the four settings. With another
    // price basis and "STOPKA", gross price and gross value are shown without the VAT amount.
    if (vatWay == u"STOPKA") {
        layout.grossValue = !layout.netPrice;
        layout.vatAmount = false;
    }
    return layout;
}

// Only the beginning is compared, and case matters: "KF" and "KFV" match, "kf" does not.
bool salesCorrectionShown(const QString &documentKind) { return documentKind.startsWith(QStringLiteral("KF")); }

std::optional<PickedDocument> readPickedDocument(db::Database &database, DocumentPickerKind kind, qint32 registerId,
                                                 const QString &number, std::optional<qint64> identity)
{
    const bool purchase = kind == DocumentPickerKind::Purchase;
    PickedDocument picked;
    // The identity narrows the purchase lookup only; one given for a sales document is ignored.
    // Without it, whatever document is now stored under the number is returned.
    if (purchase && identity) {
        picked.document = database.openRecordset(QStringLiteral("SELECT * FROM zadok WHERE Indrza = ? AND Numer = ? AND Ident = ?"),
                                                 {registerId, number, *identity}, db::RecordsetType::Snapshot);
    } else {
        picked.document = database.openRecordset(purchase ? QStringLiteral("SELECT * FROM zadok WHERE Indrza = ? AND Numer = ?")
                                                          : QStringLiteral("SELECT * FROM fadok WHERE Indrsp = ? AND Numer = ?"),
                                                 {registerId, number}, db::RecordsetType::Snapshot);
    }
    // Stops before the rows are read, so a result always has a document, though its items may be
    // empty.
    if (picked.document.isEmpty())
        return std::nullopt;
    // Sales lines are grouped by "Wskkor" before position, unlike in the lower list. With flags 0
    // and -1 on positions 1 and 2, both 0 lines come first, then both -1 lines.
    picked.items = database.openRecordset(
        purchase ? QStringLiteral("SELECT * FROM zapoz WHERE Indrza = ? AND Numer = ? ORDER BY Indvat")
                 : QStringLiteral("SELECT * FROM fapoz WHERE indrsp = ? AND Numer = ? ORDER BY Wskkor DESC, Pozycja"),
        {registerId, number}, db::RecordsetType::Snapshot);
    return picked;
}

}  // namespace kv::registers
