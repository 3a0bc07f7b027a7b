/*
 * Describes the documents list and its filter as data and runs no query itself. upoListQuery sets
 * up the tables, columns, key, order and fixed conditions, and upoFilterParts turns the filter bar
 * into labelled conditions that can be added to it. The two are tied by the register's options and
 * by one rule for the period: it counts only when month and year are both above 0. The period is
 * restricted in the query, so the filter part for it carries only text.
 */
#include "registers/other/document_list.h"

#include "lists/shown_row_check.h"
#include "registers/common/register_list.h"
#include "registers/other/document.h"

namespace kv::registers {

namespace {

QString s(const char16_t *text) { return QString::fromUtf16(text); }

// A numeric 0 counts as filled, because its text is "0"; only Null, invalid and empty values are
// skipped.
bool filled(const QVariant &v) { return !v.isNull() && v.isValid() && !v.toString().isEmpty(); }

}  // namespace

QString upoDepartmentCaption(bool forwarded) { return forwarded ? QStringLiteral("Przekazano do") : QStringLiteral("Otrzymano od"); }

// Kind "W" is tested in three places that must agree: here for the caption, in upoListQuery to
// hide the number column, and in upoFilterParts to filter kvupo.Osokon instead.
QString upoNumdokCaption(const QString &kind)
{
    return kind == u"W" ? QStringLiteral("Przedstawiciel") : QStringLiteral("Nr dokumentu");
}

// The year has to come before the month, or December of an earlier year would stand above January
// of a later one.
QString upoDefaultOrder() { return QStringLiteral("kvupo.Rok DESC, kvupo.Miesiac DESC, kvupo.NumerVal DESC "); }

// Later steps rely on earlier ones: the columns must exist before they are indexed by UpoColumn,
// and the order and conditions are set before setRegisterListOrder receives the query.
grid::ListQuery upoListQuery(const UpoListRegister &reg, int month, int year)
{
    grid::ListQuery q;
    q.from = QStringLiteral("kvupo");
    // Documents without a template or a department are listed too.
    q.joins = {QStringLiteral("LEFT JOIN swszu ON swszu.Indszu = kvupo.Indszu"),
               QStringLiteral("LEFT JOIN swkom ON swkom.Indkom = kvupo.Indkom")};
    // Both join on the joined table's key: each document is one row.
    q.joinsKeepRows = true;
    const QString date = QStringLiteral("dd.MM.yyyy");
    // Entries must stand in the order of UpoColumn, since the settings below address them by
    // position. In the Dotyczy expression, Zalacznik is the file count written by the save, Null
    // without files, so "(&) " marks documents with files. IFNULL keeps that mark when the subject
    // is Null, as joining with Null would give Null.
    q.columns = {
        {s(u"kvupo.Indrup"), s(u"Nr rejestru")},
        {s(u"kvupo.Numer"), s(u"Lp. rejestru")},
        {s(u"kvupo.Data"), s(u"Data rej."), date},
        {s(u"kvupo.Indszu"), s(u"Nr szablonu")},
        {s(u"swszu.Nazwa"), s(u"Nazwa dokumentu")},
        {s(u"kvupo.Numdok"), s(u"Nr dokumentu")},
        {s(u"kvupo.Datawaz"), s(u"Data dok."), date},
        {s(u"CASE WHEN kvupo.Zalacznik > 0 THEN '(&) ' ELSE '' END || IFNULL(kvupo.Dotyczy, '')"), s(u"Dotyczy")},
        {s(u"kvupo.Indkon"), s(u"Nr kontrahenta")},
        {s(u"kvupo.Osokon"), s(u"Przedstawiciel")},
        {s(u"kvupo.Nazkon"), s(u"Nazwa kontrahenta")},
        {s(u"kvupo.Adrkon"), s(u"Adres kontrahenta")},
        {s(u"kvupo.Indkom"), s(u"Nr komórki")},
        {s(u"swkom.Nazwa"), upoDepartmentCaption(reg.Przekaz)},
        {s(u"kvupo.ZatwMer"), s(u"Zatw. merytorycznie")},
        {s(u"kvupo.ZatwZap"), s(u"Zatw. do zapłaty")},
        {s(u"kvupo.Uwagi"), s(u"Uwagi")},
        {s(u"kvupo.Indoso"), s(u"Wprowadził")},
        {s(u"kvupo.wskzam"), s(u"Zamknięty"), QStringLiteral("Yes/No")},
        {s(u"kvupo.Edycja"), s(u"Edycja szblonu"), QStringLiteral("Yes/No")},
    };
    // Columns are hidden, not left out, so the positions in UpoColumn hold for each kind of
    // register.
    for (int c : {UpoIndrup, UpoIndszu, UpoIndkon, UpoIndkom, UpoEdycja})
        q.columns[c].visible = false;
    q.columns[UpoNumdok].visible = reg.rodzaj != u"W";
    // Required columns: a page seeks on them with one row comparison.
    for (int c : {UpoNumer, UpoData, UpoIndszu, UpoWskzam, UpoEdycja})
        q.columns[c].notNull = true;
    q.columns[UpoNumer].width = 80;
    q.columns[UpoData].width = 80;
    q.columns[UpoSzablon].width = 160;
    q.columns[UpoNumdok].width = 110;
    q.columns[UpoDotyczy].width = 240;
    q.columns[UpoOsokon].width = 140;
    q.columns[UpoNazkon].width = 220;
    q.columns[UpoAdrkon].width = 200;
    q.columns[UpoDzial].width = 120;
    q.columns[UpoZatwMer].width = 130;
    q.columns[UpoZatwZap].width = 130;
    q.columns[UpoUwagi].width = 160;
    q.columns[UpoIndoso].width = 70;
    q.columns[UpoWskzam].width = 70;
    // The count row counts the listed documents and sums nothing else.
    q.columns[UpoNumer].sum = QStringLiteral("count(*)");

    // The number alone is enough as key because the condition below fixes the register; in the
    // table itself a document is identified by Indrup and Numer together.
    q.key = {QStringLiteral("kvupo.Numer")};
    // The document the row showed, told from one stored under its number since, and its version
    // as the page read it.
    q.carried = {QStringLiteral("kvupo.Ident"), lists::shownVersionExpression(upoDocumentVersions(), QStringLiteral("kvupo"))};
    q.defaultOrder = upoDefaultOrder();
    q.conditions = {{QStringLiteral("kvupo.Indrup = ?"), {reg.Indrup}}};
    // Miesiac and Rok are written by the save from the document's Data. A month without a year
    // adds no condition, so the list then covers all periods.
    if (month > 0 && year > 0)
        q.conditions << grid::Condition{QStringLiteral("kvupo.Miesiac = ? AND kvupo.Rok = ?"), {month, year}};
    // The last argument repeats the test above and must change with it, as it tells whether the
    // list is held to one month.
    setRegisterListOrder(q, QStringLiteral("kvupo"), QStringLiteral("Indrup"), UpoIndrup, UpoNumer, month > 0 && year > 0);
    return q;
}

QList<UpoFilterPart> upoFilterParts(const UpoFilterBar &bar, const UpoListRegister &reg, int month, int year)
{
    QList<UpoFilterPart> parts;
    // The added "*" makes each text a prefix match: "12" becomes "12*", and a typed "1*5" becomes
    // "1*5*". An empty box adds nothing.
    const auto prefix = [&parts](const QString &label, const QString &typed, const QString &expression) {
        if (!typed.isEmpty())
            parts << UpoFilterPart{label, typed, grid::likeCondition(expression, typed + u'*')};
    };
    prefix(QStringLiteral("Numer"), bar.number, QStringLiteral("kvupo.Numer"));
    // IFNULL keeps a row whose representative or contractor is Null. With "AB" and "CD" the text
    // compared is "ABCD", so typing "CD" finds nothing while "*CD" matches.
    prefix(QStringLiteral("Nazwisko, Kontrahent"), bar.nazkon,
           QStringLiteral("IFNULL(kvupo.Osokon, '') || IFNULL(kvupo.Nazkon, '')"));
    // Authorisations issued carry no own number: the box filters the representative there.
    if (reg.rodzaj == u"W")
        prefix(QStringLiteral("Przedstawiciel"), bar.numdok, QStringLiteral("kvupo.Osokon"));
    else
        prefix(QStringLiteral("Nr dokumentu"), bar.numdok, QStringLiteral("kvupo.Numdok"));
    // The condition uses the id; indszuText serves only as the description.
    if (filled(bar.indszu))
        parts << UpoFilterPart{QStringLiteral("Nazwa"), bar.indszuText,
                               {QStringLiteral("kvupo.Indszu = ?"), {bar.indszu.toLongLong()}}};
    if (filled(bar.indkom))
        parts << UpoFilterPart{upoDepartmentCaption(reg.Przekaz), bar.departmentText,
                               {QStringLiteral("kvupo.Indkom = ?"), {bar.indkom.toLongLong()}}};
    // The condition stays empty because upoListQuery already restricts the period. The month is
    // not padded, so May reads "5." and not "05.".
    if (month > 0 && year > 0)
        parts << UpoFilterPart{QStringLiteral("Okres obliczeniowy"), QString::number(month) + u'.' + QString::number(year), {}};
    return parts;
}

}  // namespace kv::registers
