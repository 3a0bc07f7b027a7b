/*
 * Builds what the list of purchase documents runs on: which columns a register shows, the query
 * behind them, the conditions of the filter bar and the query for one document's rate rows. The
 * caller passes the layout from zakListLayout on to zakListQuery, and hands it back as the
 * previous layout when the register changes. These functions only put descriptions together and
 * take no database. zakCurrencyFix is the exception: it writes, filling in missing currencies and
 * recording that this has been done.
 */
#include "registers/purchase/document_list.h"

#include "platform/db/database.h"
#include "platform/db/row_ranges.h"
#include "lists/shown_row_check.h"
#include "registers/common/register_list.h"
#include "registers/purchase/document.h"

namespace kv::registers {

namespace {

QString s(const char16_t *text) { return QString::fromUtf16(text); }

// Gross less paid; an empty paid amount is nothing paid.
const char16_t *const kRemaining = u"(zadok.WartBrutto - IFNULL(zadok.Zaplacono, 0))";

}  // namespace

ZakListLayout zakListLayout(const ZakListRegister &reg, bool programKP, const ZakListLayout &previous)
{
    // Starting from the previous layout matters for an unknown kind: that branch sets neither
    // ratesShown nor valueColumns, so the list keeps the look it had.
    ZakListLayout l = previous;
    l.sumsOff = false;
    l.wrongKind = false;
    l.registerId = reg.Indrza;
    if (reg.rodzaj == u"V") {
        l.ratesShown = reg.StawkiVAT;
        // True only when the rates come into view: on a change of register, or when the same
        // register did not show them before. Going from register 3 to register 5, which shows
        // rates, gives true; calling again for 5 gives false. The comparison needs previous, since
        // l already holds the new register.
        l.sumsOff = reg.StawkiVAT && (previous.registerId != reg.Indrza || !previous.ratesShown);
        l.valueColumns = true;
    } else if (reg.rodzaj == u"R") {
        l.ratesShown = false;
        l.valueColumns = false;
    } else if (reg.rodzaj == u"O") {
        l.ratesShown = false;
        l.valueColumns = true;
    } else {
        // An id of 0 or below means no register is chosen, which is no reason for the wrong-kind
        // message.
        l.wrongKind = reg.Indrza > 0;
    }
    l.terms = reg.termin;
    l.marker1 = reg.wyroznik;
    l.marker2 = reg.wyroznik2;
    l.book = programKP;
    return l;
}

QString zakWrongKindMessage() { return s(u"Błędny rodzaj rejestru zakupów. Progam może działać niepoprawnie"); }

QString zakDefaultOrder() { return QStringLiteral("zadok.Rok DESC, zadok.Miesiac DESC, zadok.NumerVal DESC "); }

grid::ListQuery zakListQuery(const ZakListRegister &reg, int month, int year, const ZakListLayout &layout, const QDate &today)
{
    grid::ListQuery q;
    q.from = QStringLiteral("zadok");
    // A document whose seller is missing is not listed; a missing payment form or department
    // leaves its column empty.
    q.joins = {QStringLiteral("INNER JOIN swkon ON zadok.Indkon = swkon.Indkon"),
               QStringLiteral("LEFT JOIN swfpl ON zadok.Indfpl = swfpl.Indfpl"),
               QStringLiteral("LEFT JOIN swkom ON swkom.Indkom = zadok.Indkom")};
    // This holds as long as the ids in the three joined tables are unique: a join can then leave a
    // document out but never list it twice.
    q.joinsOnlyDrop = true;
    const QString money = QStringLiteral("#,##0.00");
    const QString date = QStringLiteral("dd.MM.yyyy");
    const QString yesNo = QStringLiteral("Yes/No");
    const QString remaining = s(kRemaining);
    // The day comes from the caller and not from SQLite's clock, so the overdue days are counted
    // against the date the caller works with.
    const QString day = dayLiteral(today);
    // The positions must match the Zak column constants, by which visibility, widths and sums are
    // set below; a column inserted here without its constant shifts all the later settings. The
    // subject carries its marks in front: a document to be explained that has attachments shows
    // "(?) (&) " and then the subject. For the overdue days, a due date of 1 March seen on 11
    // March with 50.00 left gives 10; before the due date the number is negative, and with nothing
    // left to pay or no due date the cell is empty.
    q.columns = {
        {s(u"zadok.Indrza"), s(u"Rejestr")},
        {s(u"zadok.Numer"), s(u"Lp. rejestru")},
        {s(u"zadok.Data"), s(u"Data rejestr."), date},
        {s(u"zadok.Ksiega"), s(u"Ksiega"), yesNo},
        {s(u"zadok.RejVAT"), s(u"Rej.VAT"), yesNo},
        {s(u"CASE WHEN zadok.RejVAT <> 0 THEN IFNULL(zadok.MiesVAT, 0) || '.' || IFNULL(zadok.RokVAT, 0) ELSE '' END"),
         s(u"Mies.VAT")},
        {s(u"zadok.Indwks"), s(u"W.#1")},
        {s(u"zadok.Indwks2"), s(u"W.#2")},
        {s(u"zadok.Inddok"), s(u"Dokument")},
        {s(u"zadok.Numdok"), s(u"Nr dokumentu")},
        {s(u"zadok.Datawyst"), s(u"Data wyst."), date},
        {s(u"zadok.Datasprz"), s(u"Data sprz."), date},
        {s(u"CASE WHEN zadok.Wymwyj <> 0 THEN '(?) ' ELSE '' END || CASE WHEN zadok.Zalacznik > 0 THEN '(&) ' ELSE '' END "
           u"|| IFNULL(zadok.Dotyczy, '')"),
         s(u"Dotyczy")},
        {s(u"zadok.WartNetto"), s(u"Wartość netto"), money},
        {s(u"zadok.WartVAT"), s(u"Kwota VAT"), money},
        {s(u"zadok.WartBrutto"), s(u"Wartość brutto"), money},
        {s(u"zadok.Indwal"), s(u"Waluta")},
        {s(u"zadok.Indkon"), s(u"Nr kontrahenta")},
        {s(u"swkon.Symbol"), s(u"Symbol kontrahenta")},
        {s(u"zadok.Nazkon"), s(u"Nazwa kontrahenta")},
        {s(u"zadok.Zaplacono"), s(u"Zapłacono"), money},
        {remaining, s(u"Do zapłaty"), money},
        {s(u"zadok.TerPlat"), s(u"Termin płatności"), date},
        // Whole days from the due date to today while something is left to pay: a saved filter on
        // this column keeps that condition, since it uses the column's own expression.
        {u"CASE WHEN " + remaining + u" > 0 THEN CAST(julianday(" + day + u") - julianday(zadok.TerPlat) AS INTEGER) END",
         s(u"Po terminie"), QStringLiteral("0")},
        {s(u"swfpl.Nazwa"), s(u"Forma płatności")},
        {s(u"zadok.Datazaplaty"), s(u"Data zapłaty"), date},
        {s(u"swkom.Nazwa"), s(u"Przekazano do")},
        {s(u"zadok.ZatwMer"), s(u"Zatw.merytorycznie")},
        {s(u"zadok.ZatwZap"), s(u"Zatw.do zapłaty")},
        {s(u"zadok.Uwagi"), s(u"Uwagi")},
        {s(u"zadok.Miesiac"), s(u"Miesiąc")},
        {s(u"zadok.Rok"), s(u"Rok")},
        {s(u"zadok.Indoso"), s(u"Wprowadził")},
        {s(u"zadok.wskzam"), s(u"Zamkniety"), yesNo},
    };
    q.columns[ZakIndrza].visible = false;
    q.columns[ZakIndkon].visible = false;
    for (int c : {ZakKsiega, ZakRejVAT, ZakOkresVAT})
        q.columns[c].visible = layout.book;
    q.columns[ZakIndwks].visible = layout.marker1;
    q.columns[ZakIndwks2].visible = layout.marker2;
    // For kind "R" these are hidden, while the gross value stays in view.
    for (int c : {ZakDatasprz, ZakWartNetto, ZakWartVAT})
        q.columns[c].visible = layout.valueColumns;
    // Relies on the payment columns standing next to each other, from the paid amount to the
    // payment date, with the payment form among them. A column put between them would follow the
    // same flag.
    for (int c = ZakZaplacono; c <= ZakDatazaplaty; ++c)
        q.columns[c].visible = layout.terms;

    // Required columns: a page seeks on them with one row comparison.
    for (int c : {ZakNumer, ZakData, ZakKsiega, ZakRejVAT, ZakInddok, ZakNumdok, ZakDatawyst, ZakIndkon, ZakMiesiac, ZakRok, ZakWskzam})
        q.columns[c].notNull = true;
    for (int c : {ZakData, ZakDatawyst, ZakDatasprz, ZakTerPlat, ZakDatazaplaty})
        q.columns[c].width = 80;
    for (int c : {ZakKsiega, ZakRejVAT, ZakOkresVAT, ZakIndwks, ZakIndwks2, ZakIndwal, ZakPoter, ZakMiesiac, ZakRok, ZakIndoso})
        q.columns[c].width = 60;
    q.columns[ZakNumer].width = 80;
    q.columns[ZakNumdok].width = 120;
    q.columns[ZakDotyczy].width = 220;
    q.columns[ZakNazkon].width = 220;
    q.columns[ZakSymbol].width = 130;
    q.columns[ZakForma].width = 110;
    q.columns[ZakKomorka].width = 120;
    q.columns[ZakUwagi].width = 160;

    // The sums row: the count under the number, "RAZEM" under the subject, the amounts' sums.
    q.columns[ZakNumer].sum = QStringLiteral("count(*)");
    q.columns[ZakDotyczy].sum = QStringLiteral("'RAZEM'");
    q.columns[ZakWartNetto].sum = QStringLiteral("sum(zadok.WartNetto)");
    q.columns[ZakWartVAT].sum = QStringLiteral("sum(zadok.WartVAT)");
    q.columns[ZakWartBrutto].sum = QStringLiteral("sum(zadok.WartBrutto)");
    q.columns[ZakZaplacono].sum = QStringLiteral("sum(zadok.Zaplacono)");
    // The expression brings its own parentheses, which here become those of the sum call; without
    // them in kRemaining the SQL would break.
    q.columns[ZakDoZaplaty].sum = u"sum" + remaining;

    // The number alone is enough as a key because the first condition below holds the list to one
    // register.
    q.key = {QStringLiteral("zadok.Numer")};
    // The document the row showed, told from one stored under its number since, and its version
    // as the page read it.
    q.carried = {QStringLiteral("zadok.Ident"), lists::shownVersionExpression(zakDocumentVersions(), QStringLiteral("zadok"))};
    q.defaultOrder = zakDefaultOrder();
    q.conditions = {{QStringLiteral("zadok.Indrza = ?"), {reg.Indrza}}};
    // A period needs both parts; with either one missing, the documents of all months are listed.
    if (month > 0 && year > 0)
        q.conditions << grid::Condition{QStringLiteral("zadok.Miesiac = ? AND zadok.Rok = ?"), {month, year}};
    // The last argument repeats the test above, telling whether the list is held to one month.
    // Change both together.
    setRegisterListOrder(q, QStringLiteral("zadok"), QStringLiteral("Indrza"), ZakIndrza, ZakNumer, month > 0 && year > 0);
    return q;
}

QList<ZakFilterPart> zakFilterParts(const ZakFilterBar &bar, int month, int year)
{
    QList<ZakFilterPart> parts;
    // The added star makes the typed text a prefix: "FV/1" asks for values beginning with "FV/1".
    // An empty box adds no part.
    const auto prefix = [&parts](const QString &label, const QString &typed, const QString &column) {
        if (!typed.isEmpty())
            parts << ZakFilterPart{label, typed, grid::likeCondition(column, typed + u'*')};
    };
    const auto chosen = [](const QVariant &v) { return v.isValid() && !v.isNull() && !v.toString().isEmpty(); };
    prefix(s(u"Numer dokumentu"), bar.numdok, QStringLiteral("zadok.Numdok"));
    // The first character alone decides: "526" is looked for in the tax number, "Alfa" in the
    // name. Both are columns of swkon, so these conditions work only in a query that joins it, as
    // zakListQuery does. The name compared is the one in swkon, not the zadok.Nazkon shown in the
    // list.
    if (!bar.nazwa.isEmpty() && bar.nazwa.at(0) >= u'0' && bar.nazwa.at(0) <= u'9')
        prefix(QStringLiteral("NIP"), bar.nazwa, QStringLiteral("swkon.NumIde"));
    else
        prefix(s(u"Nazwa kontrahenta"), bar.nazwa, QStringLiteral("swkon.Nazwa"));
    prefix(s(u"Uwagi"), bar.uwagi, QStringLiteral("zadok.Uwagi"));
    // The same mark the subject column shows asks for documents to be explained. It has to be
    // caught before the prefix search, because the mark is added by the column's expression and is
    // not part of the stored subject.
    if (bar.subject == u"?" || bar.subject == u"(?)")
        parts << ZakFilterPart{s(u"Wymaga wyjaśnień"), QStringLiteral("Tak"), {QStringLiteral("zadok.Wymwyj <> 0"), {}}};
    else
        prefix(s(u"Dotyczy"), bar.subject, QStringLiteral("zadok.Dotyczy"));
    // The document kind is compared as text, while the payment form and the department below are
    // compared as integer ids.
    if (chosen(bar.inddok))
        parts << ZakFilterPart{s(u"Dokument"), bar.inddokText, {QStringLiteral("zadok.Inddok = ?"), {bar.inddok.toString()}}};
    if (chosen(bar.indfpl))
        parts << ZakFilterPart{s(u"Forma płatności"), bar.indfplText, {QStringLiteral("zadok.Indfpl = ?"), {bar.indfpl.toLongLong()}}};
    if (chosen(bar.indkom))
        parts << ZakFilterPart{s(u"Przekazano do"), bar.departmentText, {QStringLiteral("zadok.Indkom = ?"), {bar.indkom.toLongLong()}}};
    // This part has a label and a value but an empty condition, because zakListQuery already
    // limits the list to the month. Whoever joins the conditions must pass over empty ones.
    if (month > 0 && year > 0)
        parts << ZakFilterPart{s(u"Okres obliczeniowy"), QString::number(month) + u'.' + QString::number(year), {}};
    return parts;
}

grid::ListQuery zakRatesQuery(qint32 indrza, const QString &number)
{
    grid::ListQuery q;
    q.from = QStringLiteral("zapoz");
    const QString money = QStringLiteral("#,##0.00");
    q.columns = {
        {s(u"zapoz.WartNetto"), s(u"Wartość netto"), money},
        {s(u"zapoz.Indvat"), s(u"Stawka VAT")},
        {s(u"zapoz.WartVAT"), s(u"Kwota VAT"), money},
        {s(u"zapoz.WartBrutto"), s(u"Wartość brutto"), money},
        {s(u"zapoz.Uwagi"), s(u"Uwagi")},
    };
    q.columns[4].width = 200;
    // The rate code tells the rows apart because the condition below fixes the register and the
    // document.
    q.key = {QStringLiteral("zapoz.Indvat")};
    q.conditions = {{QStringLiteral("zapoz.Indrza = ? AND zapoz.Numer = ?"), {indrza, number}}};
    // Sorts by the second column of the list above, the rate code; moving that column changes the
    // order.
    q.order = QStringLiteral("2");
    return q;
}

bool zakCurrencyFix(db::Database &database)
{
    try {
        const QVariant done = database.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = 'AktWaluty'"));
        // A missing entry, a NULL and "0" all mean the work is still to be done; any other value
        // ends here without touching the documents.
        if (!done.isNull() && done.toString() != u"0")
            return false;
        // A range of documents at a time, each written on its own, so that another desk's save
        // waits for one range at most where it waited for the whole register (half a second at a
        // million documents). The ranges written before a failure stay so; the next opening does
        // the rest.
        db::forRowRanges(database, QStringLiteral("zadok"), 20000, [&database](const QVariant &first, const QVariant &last) {
            // Only empty currencies are written, so going over a range a second time changes
            // nothing and a currency already entered is kept.
            database.execute(QStringLiteral("UPDATE zadok SET Indwal = 'PLN' WHERE rowid BETWEEN ?1 AND ?2 AND Indwal IS NULL"),
                             {first, last});
        });
        // Written only after the last range. If a range fails, the exception skips this step and
        // the entry stays unset, which is what makes the next opening try again. The conflict
        // clause covers an entry already present with "0".
        database.execute(QStringLiteral("INSERT INTO dbpar (Indpar, wartosc) VALUES ('AktWaluty', '1') "
                                        "ON CONFLICT (Indpar) DO UPDATE SET wartosc = excluded.wartosc"));
        // True is returned only by the call that completed the work; false means either that it
        // was done earlier or that it failed.
        return true;
    } catch (const std::exception &) {
        // Tried again at the next opening.
        return false;
    }
}

}  // namespace kv::registers
