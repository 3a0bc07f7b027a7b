/*
 * Builds the queries behind the correspondence list and its filter bar, without running them.
 * korListQuery describes the columns, joins, sums and order for one register, optionally narrowed
 * to a month; korFilterParts turns what the user typed into labelled conditions on the same kvkor
 * and its columns. The period is a condition of the list query, so the filter part for it carries
 * just a label and text. The remaining functions choose captions and the department choices by the
 * register's kind and the user's department.
 */
#include "registers/correspondence/entry_list.h"

#include "lists/shown_row_check.h"
#include "platform/db/database.h"
#include "registers/common/register_list.h"
#include "registers/correspondence/entry.h"

namespace kv::registers {

namespace {

using grid::ListColumn;

QString s(const char16_t *text) { return QString::fromUtf16(text); }

}  // namespace

QString korDepartmentCaption(const QString &kind)
{
    return kind == u"O" ? QStringLiteral("Przekazano do") : QStringLiteral("Otrzymano od");
}

// Puts the latest period first and, within it, the highest NumerVal.
QString korDefaultOrder() { return QStringLiteral("kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC "); }

// The register's options hide columns but do not remove them, so the column positions are the same
// for every register.
grid::ListQuery korListQuery(const KorListRegister &reg, int month, int year, const QDate &today)
{
    const bool incoming = reg.rodzaj == u"O";
    grid::ListQuery q;
    q.from = QStringLiteral("kvkor");
    // Only entries whose department exists are listed.
    q.joins = {QStringLiteral("INNER JOIN swkom ON swkom.Indkom = kvkor.Indkom"),
               QStringLiteral("LEFT JOIN swrpp ON swrpp.Indrpp = kvkor.Indrpp")};
    // The department is required and its foreign key keeps it: the join drops no entry.
    q.joinsKeepRows = true;
    const QString money = QStringLiteral("#,##0.00");
    const QString date = QStringLiteral("dd.MM.yyyy");
    const QString yesNo = QStringLiteral("Yes/No");
    // The order must match the Kor... column numbers used as indexes below; a column inserted here
    // without its number shifts widths, sums and visibility onto the wrong columns. The subject
    // gets its markers in front, so an entry with Wymwyj set and two attachments shows "(?) (&) "
    // and then its text. For the days past the deadline, a Termspr of 1 March gives 4 on 5 March,
    // one of 8 March gives -3, and a missing one gives Null.
    q.columns = {
        {s(u"kvkor.Indrko"), s(u"Nr rejestru")},
        {s(u"kvkor.Numer"), s(u"Lp. rejestru")},
        {s(u"kvkor.Data"), s(u"Data rejestru"), date},
        {s(u"CASE WHEN kvkor.Wymwyj <> 0 THEN '(?) ' ELSE '' END || CASE WHEN kvkor.Zalacznik > 0 THEN '(&) ' ELSE '' END "
           u"|| IFNULL(kvkor.Dotyczy, '')"),
         s(u"Dotyczy")},
        {s(u"kvkor.Termspr"), s(u"Term.sprawy"), date},
        // Days from the deadline to today while the matter is open: positive when overdue.
        {u"CASE WHEN kvkor.Dataspr IS NULL THEN CAST(julianday(" + dayLiteral(today) +
             u") - julianday(kvkor.Termspr) AS INTEGER) END",
         s(u"Po ter.")},
        {s(u"kvkor.Dataspr"), s(u"Data zał. sprawy"), date},
        {s(u"kvkor.Indkon"), s(u"Nr kontrahenta")},
        {s(u"kvkor.Nazkon"),
         incoming ? s(u"Nazwa kontrahenta (nadawca)") : s(u"Nazwa kontrahenta (adresat)")},
        {s(u"kvkor.Adrkon"), s(u"Adres kontrahenta")},
        {s(u"kvkor.Numdok"), s(u"Nr, znak dokumentu")},
        {s(u"kvkor.Datadok"), s(u"Data dokumentu"), date},
        {s(u"swkom.Nazwa"), korDepartmentCaption(reg.rodzaj)},
        {s(u"kvkor.Akceptacja"), s(u"Otrzymano")},
        // The copies are kept as department ids "3;13;"; the list shows their names.
        {s(u"names_of(kvkor.Kopie, 'swkom', 'Indkom', 'Nazwa')"), s(u"Kopie")},
        {s(u"kvkor.OdpNumer"), s(u"Odpowiedź na")},
        {s(u"kvkor.WymOdp"), s(u"Wymagana odpowiedź"), yesNo},
        {s(u"kvkor.WymNumer"), s(u"Odpowiedź w")},
        {s(u"kvkor.Uwagi"), s(u"Uwagi")},
        {s(u"kvkor.Wartosc"), s(u"Wartość"), money},
        {s(u"kvkor.Waga"), s(u"Waga"), money},
        {s(u"kvkor.Pobranie"), s(u"Pobranie"), money},
        {s(u"kvkor.NumNad"), s(u"Numer nadawczy")},
        // An amount, shown as one: the stored value is in ten-thousandths.
        {s(u"kvkor.Oplata"), s(u"Opłata"), money},
        {s(u"swrpp.Nazwa"), s(u"Rodzaj przesyłki")},
        {s(u"kvkor.Indoso"), s(u"Wprowadził")},
        {s(u"kvkor.wskzam"), s(u"Zamknięty"), yesNo},
    };
    // Hidden columns remain in the query, so their values are still there for the row.
    q.columns[KorIndrko].visible = false;
    q.columns[KorIndkon].visible = false;
    for (int c : {KorTermspr, KorDospr, KorDataspr})
        q.columns[c].visible = reg.Sprawa;
    q.columns[KorAkceptacja].visible = reg.Akceptacja;
    for (int c : {KorOdpNumer, KorWymOdp, KorWymNumer})
        q.columns[c].visible = reg.Odpowiedz;
    // Relies on the dispatch columns standing next to each other, from the value to the kind of
    // parcel; a column placed between them would be shown and hidden with them.
    for (int c = KorWartosc; c <= KorRodzajPrzesylki; ++c)
        q.columns[c].visible = reg.Poczta;
    // Required columns: a page seeks on them with one row comparison.
    for (int c : {KorNumer, KorData, KorWymOdp, KorIndoso, KorWskzam})
        q.columns[c].notNull = true;
    q.columns[KorNumer].width = 80;
    q.columns[KorData].width = 80;
    q.columns[KorDotyczy].width = 240;
    q.columns[KorNazkon].width = 220;
    q.columns[KorAdrkon].width = 200;
    q.columns[KorDzial].width = 120;
    q.columns[KorUwagi].width = 160;
    q.columns[KorDospr].width = 50;
    q.columns[KorTermspr].width = 85;
    q.columns[KorDataspr].width = 110;
    q.columns[KorNumdok].width = 120;
    q.columns[KorDatadok].width = 100;
    q.columns[KorOdpNumer].width = 100;
    q.columns[KorWymOdp].width = 130;
    q.columns[KorIndoso].width = 70;
    q.columns[KorWskzam].width = 70;

    // The total under the number column is the count of entries, not a sum of numbers.
    q.columns[KorNumer].sum = QStringLiteral("count(*)");
    q.columns[KorWartosc].sum = QStringLiteral("sum(kvkor.Wartosc)");
    q.columns[KorWaga].sum = QStringLiteral("sum(kvkor.Waga)");
    q.columns[KorPobranie].sum = QStringLiteral("sum(kvkor.Pobranie)");
    q.columns[KorOplata].sum = QStringLiteral("sum(kvkor.Oplata)");

    q.key = {QStringLiteral("kvkor.Numer")};
    // The document the row showed, told from one stored under its number since.
    q.carried = {QStringLiteral("kvkor.Ident"), lists::shownVersionExpression(korEntryVersions(), QStringLiteral("kvkor"))};
    q.defaultOrder = korDefaultOrder();
    // The period narrows the list only when both month and year are above zero; with either
    // missing the whole register is listed.
    q.conditions = {{QStringLiteral("kvkor.Indrko = ?"), {reg.Indrko}}};
    if (month > 0 && year > 0)
        q.conditions << grid::Condition{QStringLiteral("kvkor.Miesiac = ? AND kvkor.Rok = ?"), {month, year}};
    // Comes after the columns, key and default order are set, as it works on the query built so
    // far. The last argument repeats the test used for the period condition, and the two must stay
    // the same.
    setRegisterListOrder(q, QStringLiteral("kvkor"), QStringLiteral("Indrko"), KorIndrko, KorNumer, month > 0 && year > 0);
    return q;
}

// An input left empty adds no part, so an untouched bar with no period gives an empty list.
QList<KorFilterPart> korFilterParts(const KorFilterBar &bar, const QString &kind, int month, int year)
{
    QList<KorFilterPart> parts;
    // The asterisk after the typed text leaves its end open: "12" is meant to find 12 and 125
    // alike.
    const auto prefix = [&parts](const QString &label, const QString &typed, const QString &column) {
        if (!typed.isEmpty())
            parts << KorFilterPart{label, typed, grid::likeCondition(column, typed + u'*')};
    };
    prefix(QStringLiteral("Lp. rejestru"), bar.number, QStringLiteral("kvkor.Numer"));
    if (bar.data.isValid())
        parts << KorFilterPart{QStringLiteral("Data rejestracji"), bar.dataText,
                               {QStringLiteral("kvkor.Data = ?"), {bar.data.toString(Qt::ISODate)}}};
    prefix(QStringLiteral("Nr, znak"), bar.numdok, QStringLiteral("kvkor.Numdok"));
    prefix(QStringLiteral("Nazwa kontrahenta"), bar.nazkon, QStringLiteral("kvkor.Nazkon"));
    prefix(QStringLiteral("Uwagi"), bar.uwagi, QStringLiteral("kvkor.Uwagi"));
    // The question mark is the marker korListQuery puts before the subject and is not part of the
    // stored Dotyczy, so typing it alone tests the flag instead of searching the text. Anything
    // longer, such as "(?) abc", is searched as text.
    if (bar.subject == u"?" || bar.subject == u"(?)")
        parts << KorFilterPart{QStringLiteral("Wymaga wyjaśnień"), QStringLiteral("Tak"),
                               {QStringLiteral("kvkor.Wymwyj <> 0"), {}}};
    else
        prefix(QStringLiteral("Dotyczy"), bar.subject, QStringLiteral("kvkor.Dotyczy"));
    // A null, invalid or empty value means that no department is chosen.
    if (!bar.indkom.isNull() && bar.indkom.isValid() && !bar.indkom.toString().isEmpty()) {
        // The copies list holds ids each followed by ";": with one more in front, an id is a whole
        // item exactly when ";id;" occurs in it.
        const QString id = bar.indkom.toString();
        // Finds entries addressed to the department or copied to it. Copies of "3;13;" become
        // ";3;13;", which contains ";3;" and ";13;" but not ";1;", so id 1 does not match 13.
        // Missing copies become ";" and match no id.
        parts << KorFilterPart{
            korDepartmentCaption(kind), bar.departmentText,
            {QStringLiteral("(kvkor.Indkom = ? OR ';' || IFNULL(kvkor.Kopie, '') LIKE ? ESCAPE '\\')"),
             {bar.indkom.toLongLong(), QString(u"%;" + grid::likePattern(id) + u";%")}}};
    }
    // The condition is left empty because korListQuery already restricts the rows; this part gives
    // the period as text, such as "3.2024".
    if (month > 0 && year > 0)
        parts << KorFilterPart{QStringLiteral("Okres obliczeniowy"),
                               QString::number(month) + u'.' + QString::number(year), {}};
    return parts;
}

QString departmentLimitParameter(const QString &kind)
{
    return kind == u"O" ? QStringLiteral("KVOTRZYM") : QStringLiteral("KVPRZEKAZ");
}

// Both conditions are needed for the limit: a user without a department gets the full list even
// when the value is "T", as the restricted query would look for department 0. Both queries return
// the same two columns, so the caller can read them alike.
DepartmentComboQuery departmentComboQuery(const QString &limitValue, qint32 userDepartment)
{
    if (userDepartment > 0 && limitValue == u"T")
        return {QStringLiteral("SELECT Indkom, Nazwa FROM swkom WHERE Indkom = ? ORDER BY Nazwa"), {userDepartment}};
    return {QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"), {}};
}

}  // namespace kv::registers
