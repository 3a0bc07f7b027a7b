/*
 * Holds the catalogue of printouts, pairing each template name with a function that builds its
 * definition. Tabular layouts describe their columns in one string and go through listLayout;
 * forms, cards and the envelope start from baseLayout and place their objects by hand. Group
 * headers, signatures and other additions are appended behind the five standard sections, whose
 * indexes therefore stay valid. layoutDefinition looks a name up and runs only that entry's
 * builder, so a definition is made afresh on each request.
 */
#include "reports/layouts.h"

#include "reports/field_lists.h"
#include "reports/layout_builder.h"

#include <QHash>

#include <functional>

namespace kv::reports {

using namespace kv::report;

namespace {

const Orientation P = Orientation::Portrait;
const Orientation L = Orientation::Landscape;

// Formula text, not a line break itself: it brings its own plus signs and so must stand between
// two complete operands.
const QString kCrLf = QStringLiteral(" + Chr(13) + Chr(10) + ");

// Gives a condition for use inside a formula, with both places filled by the same field. The
// parentheses keep the "or" together wherever the text is inserted after "if".
QString orEmpty(const QString &field)
{
    return QStringLiteral("(IsNull({dao.%1}) or {dao.%1} = '')").arg(field);
}

// ---- correspondence ----

QList<FormulaDef> correspondenceFormulas()
{
    // Columns refer to these by name, as in "@Kontrahent". Optional parts bring their own
    // separator, so nothing dangles when they are missing: a Nazwa of "Biuro" with Orgikop "kopia"
    // prints "Biuro [kopia]", and without it just "Biuro". WymOdp gives "Tak, 12" for a required
    // reply with WymNumer 12, "Tak" without a number, and an empty text when no reply is required.
    // NumerDotyczy and DaneNadawcze put in their line break in every case.
    return {
        {QStringLiteral("Kontrahent"),
         QStringLiteral("{dao.Nazkon} + (if %1 then '' else Chr(13) + Chr(10) + {dao.Adrkon})").arg(orEmpty(QStringLiteral("Adrkon")))},
        {QStringLiteral("Dokument"),
         QStringLiteral("{dao.numdok} + (if IsNull({dao.datadok}) then '' else ' z dnia ' + ToText({dao.datadok}))")},
        {QStringLiteral("Przekazano"),
         QStringLiteral("{dao.swkom.Nazwa} + (if %1 then '' else ' [' + {dao.Orgikop} + ']')").arg(orEmpty(QStringLiteral("Orgikop")))},
        {QStringLiteral("NumerDotyczy"), QStringLiteral("{dao.Numer}") + kCrLf + QStringLiteral("{dao.Dotyczy}")},
        {QStringLiteral("DaneNadawcze"), QStringLiteral("{dao.NumNad}") + kCrLf + QStringLiteral("{dao.swrpp.Nazwa}")},
        {QStringLiteral("WymOdp"),
         QStringLiteral("if {dao.WymOdp} then 'Tak' + (if %1 then '' else ', ' + {dao.WymNumer}) else ''").arg(orEmpty(QStringLiteral("WymNumer")))},
    };
}

ReportDefinition correspondence(const QString &name, Orientation o, const QString &title, const QString &columns,
                                const QStringList &sums = {})
{
    // The register line is left at its default, so these layouts carry ptyRejestr under the title.
    return listLayout({{name, title, o, fieldlists::correspondence}, columns, correspondenceFormulas(), sums});
}

// A post book: the values and postage summed per page, carried from the pages before and run
// up to the page, and the same three at the end with the signature block.
ReportDefinition postBook(const QString &name, Orientation o, const QString &title)
{
    // No sums are passed on, so Section4 stays empty and the totals come solely from the rows
    // built below. Wartosc and Oplata must remain among the columns, since the sums take their
    // position and width from them.
    ReportDefinition d = correspondence(
        name, o, title,
        QStringLiteral("Lp:#:4|Adresat (imię i nazwisko lub nazwa):Nazkon:20|Dokładne miejsce doręczenia:Adrkon:22|"
                       "Kwota zadekl. wartości:Wartosc:9|Masa [kg]:Waga:6|Nr nadawczy:NumNad:12|Uwagi:Uwagi:10|"
                       "Opłata:Oplata:8|Kwota pobrania:Pobranie:9"));
    // Plain names, not bindings: the lambda below captures them.
    const std::pair<double, double> value = columnSpan(d, QStringLiteral("Wartosc"));
    const std::pair<double, double> postage = columnSpan(d, QStringLiteral("Oplata"));
    const double wx = value.first, ww = value.second, ox = postage.first, ow = postage.second;
    const double w = printableWidth(o);
    // Called once for the page footer and once for the end of the report. The suffix keeps the two
    // sets of names apart: the carried value is sumWartoscP1 on the page and sumWartoscP2 at the
    // end.
    auto sumRows = [&](const QString &suffix, double top) {
        // The three rows differ only in caption, name mark and scope. The page row has an empty
        // mark, so its sums are plain sumWartosc1 and sumOplata1 while its caption uses S instead,
        // giving opiSumaS1.
        const struct {
            const char *caption;
            const char *mark;
            SummaryScope scope;
        } rows[] = {{"Suma strony:", "", SummaryScope::Page},
                    {"Z przeniesienia:", "P", SummaryScope::Carried},
                    {"Razem:", "R", SummaryScope::Report}};
        QList<ReportObject> objects;
        for (int i = 0; i < 3; ++i) {
            const double y = top + i * 260;
            const QString mark = QString::fromLatin1(rows[i].mark);
            // The caption ends 100 before the value column. It starts at wx - 2600, so the columns
            // in front of Wartosc must take at least 2600 together; in portrait they take 430 +
            // 2153 + 2368 = 4951.
            objects.append(textObject(QStringLiteral("opiSuma%1%2").arg(mark.isEmpty() ? QStringLiteral("S") : mark, suffix),
                                      wx - 2600, y, 2500, 260, QString::fromUtf8(rows[i].caption), 8, true));
            objects.last().alignment = Align::Right;
            objects.append(sumObject(QStringLiteral("sumWartosc%1%2").arg(mark, suffix), wx, y, ww, QStringLiteral("Wartosc"), rows[i].scope));
            objects.append(sumObject(QStringLiteral("sumOplata%1%2").arg(mark, suffix), ox, y, ow, QStringLiteral("Oplata"), rows[i].scope));
        }
        return objects;
    };
    // The rows start at 340, below the line and page number that baseLayout put there. Three rows
    // of 260 and 60 to spare make the footer 1180 high, and that room is taken from the records on
    // each page.
    Section &pageFooter = d.sections[4];
    const QList<ReportObject> pageSums = sumRows(QStringLiteral("1"), 340);
    pageFooter.objects.append(pageSums);
    pageFooter.Height = 340 + 3 * 260 + 60;
    // The closing sums end at 60 + 3 * 260 = 840, which leaves the signatures at 1000 clear of
    // them.
    QList<ReportObject> end = sumRows(QStringLiteral("2"), 60);
    end.append(textObject(QStringLiteral("uwaPodpisNadawcy"), 0, 1000, w / 2 - 200, 260,
                          QStringLiteral("................................................\nPodpis nadawcy"), 8));
    end.append(textObject(QStringLiteral("uwaPodpisPrzyjmujacego"), w / 2, 1000, w / 2, 260,
                          QStringLiteral("................................................\nPodpis przyjmującego, stempel"), 8));
    // Both signatures are addressed from the end of the list, so nothing may be appended between
    // adding them and these settings.
    end.last().alignment = Align::Center;
    end[end.size() - 2].alignment = Align::Center;
    // Each text has two lines in a height of 260, so it has to be able to grow.
    end[end.size() - 1].canGrow = end[end.size() - 2].canGrow = true;
    // A second section in the report footer role, placed after the empty Section4.
    d.sections.append(section(QStringLiteral("Section6"), SectionRole::ReportFooter, 1600, end));
    return d;
}

// A signature block after the last record.
void addSignatureFooter(ReportDefinition &d, Orientation o)
{
    // The block fills the right half of the page and follows the sums of Section4 when there are
    // some. It takes the name Section6, which postBook uses too, so a layout gets one or the
    // other.
    const double w = printableWidth(o);
    ReportObject sign = textObject(QStringLiteral("uwaPodpis"), w / 2, 400, w / 2, 520,
                                   QStringLiteral("................................................\nPodpis"), 8);
    sign.alignment = Align::Center;
    d.sections.append(section(QStringLiteral("Section6"), SectionRole::ReportFooter, 1000, {sign}));
}

// ---- purchase ----

QList<FormulaDef> purchaseFormulas()
{
    // Numer 12, Inddok FV and Numdok 7 print as "12 FV 7", with the issue date on a second line.
    // Without a date only that line's text is dropped; the line break stays. Kontrahent and
    // Zatwierdzenia also take two lines, so these columns rely on listLayout letting formula
    // values grow.
    return {
        {QStringLiteral("Dokument"),
         QStringLiteral("{dao.Numer} + ' ' + {dao.Inddok} + ' ' + {dao.Numdok}") + kCrLf
             + QStringLiteral("(if IsNull({dao.Datawyst}) then '' else 'z dnia ' + ToText({dao.Datawyst}))")},
        {QStringLiteral("Kontrahent"), QStringLiteral("{dao.Symbol}") + kCrLf + QStringLiteral("{dao.Nazkon}")},
        {QStringLiteral("Zatwierdzenia"),
         QStringLiteral("'Merytorycznie: ' + {dao.ZatwMer}") + kCrLf + QStringLiteral("'Do zapłaty: ' + {dao.ZatwZap}")},
    };
}

ReportDefinition purchase(const QString &name, Orientation o, const QString &columns, const QStringList &sums)
{
    // All tabular purchase layouts share this title, field list and set of formulas; a layout
    // merely chooses its columns and sums. Each name in sums has to be the source of one of those
    // columns.
    return listLayout({{name, QStringLiteral("Kartoteka dokumentów zakupu"), o, fieldlists::purchase}, columns,
                       purchaseFormulas(), sums});
}

// One transfer form per document, three to a page.
ReportDefinition transferForms()
{
    // A form instead of a table, so it starts from baseLayout and fills Section3 itself. Part of
    // its texts come from formulas, the others from the transferForm handler for each record.
    ReportDefinition d = baseLayout({QStringLiteral("rapZADOK14"), QStringLiteral("Karty przelewów"), P, fieldlists::purchase});
    d.formulas = {{QStringLiteral("Odbiorca"), QStringLiteral("{dao.Nazkon}")},
                  {QStringLiteral("Tytulem"),
                   QStringLiteral("{dao.Inddok} + ' ' + {dao.Numdok} + (if IsNull({dao.Datawyst}) then '' else ' z dnia ' + ToText({dao.Datawyst}))")}};
    const double w = printableWidth(P);
    Section &details = d.sections[2];
    // Three forms of 4100 with the page header of 2450 and the footer of 340 come to 15090, within
    // the 15706 left of the long side of A4 after its margins. Anything above about 4300 would
    // push the third form to the next page.
    details.Height = 4100;
    QList<ReportObject> &o = details.objects;
    o.append(boxObject(QStringLiteral("boxPrzelew"), 0, 100, w, 3800));
    struct Line {
        const char *label;
        const char *name;
        double top;
        const char *formula;  // the value's formula; none for a text the handler sets
    };
    // The four entries without a formula are the ones transferForm clears and fills by name;
    // renaming one here means renaming it there. The steps of 600 hold a label of 220 and a value
    // of 300.
    const Line lines[] = {{"Nazwa odbiorcy", "txtKonNazwa", 200, "Odbiorca"},
                          {"Adres odbiorcy", "txtKonAdres", 800, nullptr},
                          {"Bank odbiorcy", "txtKonBank", 1400, nullptr},
                          {"Rachunek odbiorcy", "txtKonRachunek", 2000, nullptr},
                          {"Tytułem", "txtTytulem", 2600, "Tytulem"},
                          {"NIP / identyfikator", "txtKonNumIde", 3200, nullptr}};
    for (const Line &l : lines) {
        const QString name = QString::fromLatin1(l.name);
        // The label's name swaps the prefix: txtKonAdres gets opiKonAdres.
        o.append(textObject(QStringLiteral("opi") + name.mid(3), 120, l.top, 3000, 220, QString::fromUtf8(l.label), 7));
        ReportObject value = l.formula
            ? formulaObject(name, 120, l.top + 220, w - 4000, 300, QString::fromLatin1(l.formula), 10)
            : textObject(name, 120, l.top + 220, w - 4000, 300, {}, 10);
        value.Font.bold = true;
        value.BottomLineStyle = 1;
        o.append(value);
    }
    // The right-hand column starts at w - 3700. The values on the left end at 120 + w - 4000,
    // which leaves 180 between the two.
    o.append(textObject(QStringLiteral("opiKwota"), w - 3700, 200, 3500, 220, QStringLiteral("Kwota"), 7));
    ReportObject amount = fieldObject(QStringLiteral("numDoZaplaty"), w - 3700, 420, 3500, 360, QStringLiteral("DoZaplaty"), 12);
    amount.Font.bold = true;
    amount.alignment = Align::Right;
    cellBorders(amount);
    o.append(amount);
    o.append(fieldObject(QStringLiteral("txtIndwal"), w - 3700, 800, 3500, 220, QStringLiteral("Indwal"), 8));
    o.last().alignment = Align::Right;
    // Never printed, yet needed: the transferForm handler reads the contractor's id through this
    // object, and without an id it leaves its four texts empty.
    ReportObject contractor = fieldObject(QStringLiteral("fldIndkon"), w - 3700, 3600, 3500, 220, QStringLiteral("Indkon"), 6);
    contractor.Suppress = true;
    o.append(contractor);
    return d;
}

// ---- purchases by contractor ----

ReportDefinition byContractor(const QString &name, Orientation o, int firstGroupSection, const QString &columns,
                              const QStringList &sums)
{
    // The same sums serve twice: listLayout puts them in the report footer as "sum" and the field,
    // and the group footer below repeats them for each contractor as "sumK" and the field.
    ListLayout spec{{name, QStringLiteral("Zakupy wg kontrahentów"), o, fieldlists::purchasesByContractor}, columns,
                    {{QStringLiteral("Dokument"), QStringLiteral("{dao.Numer} + ' ' + {dao.Inddok} + ' ' + {dao.Numdok}")},
                     {QStringLiteral("Kontrahent"), QStringLiteral("{dao.Symbol} + ' ' + {dao.Nazkon}")}},
                    sums};
    ReportDefinition d = listLayout(spec);
    const double w = printableWidth(o);
    // The caller picks the number of the first group section and the footer takes the next one: 6
    // gives Section6 and Section7, 8 gives Section8 and Section9.
    Section header = section(QStringLiteral("Section%1").arg(firstGroupSection), SectionRole::GroupHeader, 320,
                             {formulaObject(QStringLiteral("tytKontrahent"), 0, 40, w, 260, QStringLiteral("Kontrahent"), 9)});
    header.objects.first().Font.bold = true;
    QList<ReportObject> footerObjects{textObject(QStringLiteral("opiRazemKontrahent"), 0, 20, 3000, 260,
                                                 QStringLiteral("Razem kontrahent:"), 8, true)};
    for (const QString &field : sums) {
        // Taken from the finished columns so that a contractor's total stands exactly under the
        // values it adds up.
        const auto [x, width] = columnSpan(d, field);
        footerObjects.append(sumObject(QStringLiteral("sumK") + field, x, 20, width, field, SummaryScope::Group));
    }
    Section footer = section(QStringLiteral("Section%1").arg(firstGroupSection + 1), SectionRole::GroupFooter, 360, footerObjects);
    // Header and footer must carry the same level and field to belong to one group, and level 1 is
    // also the default the group sums were made with. Grouping by Indkon and not by name keeps two
    // contractors with the same name apart.
    header.groupLevel = footer.groupLevel = 1;
    header.groupField = footer.groupField = QStringLiteral("Indkon");
    d.sections.append(header);
    d.sections.append(footer);
    return d;
}

// ---- other documents ----

QList<FormulaDef> otherFormulas()
{
    // The person and the address bring their own line breaks, the person's after it and the
    // address's before it. A record with only Nazkon therefore prints a single line, and one with
    // all three prints three. The validity date goes on its own line under the document's name and
    // number in the same way.
    return {
        {QStringLiteral("Dokument"),
         QStringLiteral("{dao.swszu.Nazwa} + ' ' + {dao.Numdok} + (if IsNull({dao.Datawaz}) then '' else Chr(13) + Chr(10) + 'ważny do ' + ToText({dao.Datawaz}))")},
        {QStringLiteral("Kontrahent"),
         QStringLiteral("(if %1 then '' else {dao.Osokon} + Chr(13) + Chr(10)) + {dao.Nazkon} + (if %2 then '' else Chr(13) + Chr(10) + {dao.Adrkon})")
             .arg(orEmpty(QStringLiteral("Osokon")), orEmpty(QStringLiteral("Adrkon")))},
    };
}

ReportDefinition otherList(const QString &name, Orientation o, const QString &columns)
{
    // These lists have no sums, so their report footer stays at height 0.
    return listLayout({{name, QStringLiteral("Dokumenty"), o, fieldlists::otherDocuments}, columns, otherFormulas(), {}});
}

// One authorisation per page.
ReportDefinition authorisation()
{
    // The last argument leaves out the register line. The field list is the one for a single
    // document, not the one the document lists use.
    ReportDefinition d = baseLayout({QStringLiteral("rapKVUPD1"), QStringLiteral("Upoważnienie"), P, fieldlists::otherDocument, false});
    const double w = printableWidth(P);
    // Optional parts vanish along with their wording: without Idekon the person has no trailing
    // comma, and without Datawaz the whole validity sentence is empty.
    d.formulas = {{QStringLiteral("Numer"), QStringLiteral("{dao.Nazwa} + ' nr ' + {dao.Numer} + ' z dnia ' + ToText({dao.Data})")},
                  {QStringLiteral("Osoba"),
                   QStringLiteral("{dao.Osokon} + (if %1 then '' else ', ' + {dao.Idekon})").arg(orEmpty(QStringLiteral("Idekon")))},
                  {QStringLiteral("Kontrahent"), QStringLiteral("{dao.Nazkon}") + kCrLf + QStringLiteral("{dao.Adrkon}")},
                  {QStringLiteral("Waznosc"),
                   QStringLiteral("if IsNull({dao.Datawaz}) then '' else 'Upoważnienie ważne do dnia ' + ToText({dao.Datawaz})")}};
    Section &details = d.sections[2];
    details.Height = 9000;
    // Ends the page after each record, so a short authorisation is not followed by the next one on
    // the same sheet.
    details.newPageAfter = true;
    QList<ReportObject> &o = details.objects;
    // The objects stand at fixed heights, and each last() changes the object appended just before
    // it; a new object must not be slipped in between. The body text has the largest share, from
    // 2000 to 4600, ahead of the notes at 4800, the validity at 5500 and the signature at 7000.
    o.append(formulaObject(QStringLiteral("tytNumer"), 0, 200, w, 360, QStringLiteral("Numer"), 12));
    o.last().alignment = Align::Center;
    o.last().Font.bold = true;
    o.append(textObject(QStringLiteral("opiOsoba"), 0, 900, 3000, 260, QStringLiteral("Upoważniam Pana/Panią:"), 9));
    o.append(formulaObject(QStringLiteral("txtOsoba"), 3000, 900, w - 3000, 260, QStringLiteral("Osoba"), 10));
    o.last().Font.bold = true;
    o.append(textObject(QStringLiteral("opiKontrahent"), 0, 1300, 3000, 260, QStringLiteral("reprezentującego:"), 9));
    o.append(formulaObject(QStringLiteral("txtKontrahent"), 3000, 1300, w - 3000, 520, QStringLiteral("Kontrahent"), 10));
    o.last().canGrow = true;
    o.append(textObject(QStringLiteral("opiTresc"), 0, 2000, 3000, 260, QStringLiteral("do:"), 9));
    o.append(fieldObject(QStringLiteral("txtTresc"), 3000, 2000, w - 3000, 2600, QStringLiteral("Tresc"), 10));
    o.last().canGrow = true;
    o.append(fieldObject(QStringLiteral("uwaUwagi"), 0, 4800, w, 520, QStringLiteral("Uwagi"), 8));
    o.last().canGrow = true;
    o.append(formulaObject(QStringLiteral("txtWaznosc"), 0, 5500, w, 260, QStringLiteral("Waznosc"), 9));
    o.append(textObject(QStringLiteral("uwaPodpis"), w / 2, 7000, w / 2, 520,
                        QStringLiteral("................................................\nPodpis i pieczęć"), 8));
    o.last().alignment = Align::Center;
    return d;
}

// ---- scheduler and calendar ----

ReportDefinition notes(const QString &name, const QString &durationName, const QString &columns)
{
    // The duration field's name is a parameter because the two note layouts spell it differently,
    // CzasTrw and Czastrw. Neither shows it as a column.
    ReportDefinition d = listLayout({{name, QStringLiteral("Terminarz"), P, fieldlists::schedulerNote(durationName)}, columns, {}, {}});
    // The time column is found by its source field, with case counting, and is set to show hours
    // and minutes only.
    for (ReportObject &o : d.sections[2].objects)
        if (o.field == QLatin1String("Godz"))
            o.format = QStringLiteral("HH:mm");
    return d;
}

ReportDefinition calendar(const QString &name, Orientation o, const QString &columns)
{
    // The columns are the day fields of a calendar row, Pn to Nd, after the register's name.
    ReportDefinition d = listLayout({{name, QStringLiteral("Terminarz"), o, fieldlists::calendar}, columns, {}, {}});
    // Only the values are made smaller; the headings keep the size 8 that listLayout gave them.
    for (ReportObject &obj : d.sections[2].objects)
        obj.Font.size = 7;
    return d;
}

// ---- contractors and representatives ----

QList<FormulaDef> addressFormulas()
{
    // Adres has to stay first, because the representatives' layouts take just the first formula of
    // this list. When Ulica is missing, the comma, the street and NrDomu are left out together.
    return {
        {QStringLiteral("Adres"),
         QStringLiteral("{dao.Kod} + ' ' + {dao.Miejscowosc} + (if %1 then '' else ', ' + {dao.Ulica} + ' ' + {dao.NrDomu})")
             .arg(orEmpty(QStringLiteral("Ulica")))},
        {QStringLiteral("Identyfikator"), QStringLiteral("{dao.SymIde} + ' ' + {dao.NumIde}")},
        {QStringLiteral("Bank"), QStringLiteral("{dao.Bank}") + kCrLf + QStringLiteral("{dao.Rachunek}")},
    };
}

void groupBy(ReportDefinition &d, const QString &sectionName, const QString &field, const QString &caption)
{
    // Adds a header that shows the group field's value and starts anew when that value changes.
    // There is no matching footer, so these groups have no totals. It must be called after
    // listLayout, as the section goes behind the standard ones.
    Section header = section(sectionName, SectionRole::GroupHeader, 320,
                             {fieldObject(QStringLiteral("tytGrupa"), 0, 40, printableWidth(d.orientation), 260, field, 9)});
    // Set before the caption is prepended: after that, first() is the caption and no longer the
    // value.
    header.objects.first().Font.bold = true;
    // The caption has no size and is suppressed, so it stays available under its name without
    // being printed.
    header.objects.prepend(textObject(QStringLiteral("opiGrupa"), 0, 40, 0, 0, caption));
    header.objects.first().Suppress = true;
    header.groupLevel = 1;
    header.groupField = field;
    d.sections.append(header);
}

ReportDefinition contractors(const QString &name, Orientation o, const QString &columns, bool grouped)
{
    QList<FormulaDef> formulas = addressFormulas();
    // All three address formulas are passed along, even to layouts whose columns use only some of
    // them. The false leaves out the register line, since a contractor list belongs to no
    // register.
    ReportDefinition d = listLayout({{name, QStringLiteral("Kontrahenci"), o, fieldlists::contractor, false}, columns, formulas, {}});
    if (grouped)
        groupBy(d, QStringLiteral("Section6"), QStringLiteral("swgko.Nazwa"), QStringLiteral("Grupa"));
    return d;
}

ReportDefinition representatives(const QString &name, const QString &columns, bool grouped)
{
    // mid(0, 1) keeps only Adres; the other formulas refer to identifier and bank fields that no
    // representative column asks for.
    ReportDefinition d = listLayout({{name, QStringLiteral("Przedstawiciele kontrahentów"), P, fieldlists::representative, false},
                                     columns, addressFormulas().mid(0, 1), {}});
    if (grouped)
        groupBy(d, QStringLiteral("Section6"), QStringLiteral("swgpk.nazwa"), QStringLiteral("Grupa"));
    return d;
}

// Business cards of 9 × 4 cm, one under another.
ReportDefinition representativeCards()
{
    ReportDefinition d = baseLayout({QStringLiteral("rapSWPKO3"), QStringLiteral("Przedstawiciele kontrahentów"), P,
                                     fieldlists::representative, false});
    d.formulas = addressFormulas().mid(0, 1);
    // The contact takes two lines, telephone above e-mail, which is why its object below is 480
    // high.
    d.formulas.append({QStringLiteral("Kontakt"),
                       QStringLiteral("'tel. ' + {dao.swpko.telefon}") + kCrLf + QStringLiteral("{dao.swpko.Email}")});
    Section &details = d.sections[2];
    // The card of 2268 plus 50 above and 50 below, so cards one under another are 100 apart.
    details.Height = 2368;
    QList<ReportObject> &o = details.objects;
    // At 567 units to the centimetre, 5103 by 2268 is 9 by 4 cm. The texts end at 1600 + 480 =
    // 2080, inside the frame's lower edge at 2318.
    o.append(boxObject(QStringLiteral("boxWizytowka"), 0, 50, 5103, 2268));
    o.append(fieldObject(QStringLiteral("txtNazwiskoImie"), 150, 200, 4800, 320, QStringLiteral("NazwiskoImie"), 11));
    o.last().Font.bold = true;
    o.append(fieldObject(QStringLiteral("txtStanowisko"), 150, 520, 4800, 240, QStringLiteral("Stanowisko"), 8));
    o.last().Font.italic = true;
    o.append(fieldObject(QStringLiteral("txtKontrahent"), 150, 900, 4800, 260, QStringLiteral("swkon.nazwa"), 9));
    o.append(formulaObject(QStringLiteral("txtAdres"), 150, 1160, 4800, 240, QStringLiteral("Adres"), 8));
    o.append(formulaObject(QStringLiteral("txtKontakt"), 150, 1600, 4800, 480, QStringLiteral("Kontakt"), 8));
    return d;
}

// The contractor card: main data, bank and notes, the representatives with their contacts.
ReportDefinition contractorCard()
{
    // One group per contractor, with the representatives as its records. The group headers print
    // the contractor's data once, and two details sections print the name and the contact for each
    // representative.
    ReportDefinition d = baseLayout({QStringLiteral("rapWIKON1"), QStringLiteral("Wizytówka kontrahenta"), P,
                                     fieldlists::businessCard, false});
    d.formulas = addressFormulas();
    d.formulas.append({QStringLiteral("Przedstawiciel"),
                       QStringLiteral("{dao.Nazwisko} + ' ' + {dao.Imie} + (if %1 then '' else ', ' + {dao.Stanowisko})")
                           .arg(orEmpty(QStringLiteral("Stanowisko")))});
    // A contractor without representatives still has a record, with an empty Nazwisko; the test
    // keeps the bare words "tel." and "e-mail" from appearing for it.
    d.formulas.append({QStringLiteral("Kontakt"),
                       QStringLiteral("if IsNull({dao.Nazwisko}) then '' else 'tel. ' + {dao.swpko.Telefon} + '   e-mail: ' + {dao.swpko.Email}")});
    const double w = printableWidth(P);
    // Appends a label at the left edge and its value from 2400 on. Name, position and size of the
    // value are all overwritten here, so callers pass zeros and an empty name and choose only what
    // the value is bound to.
    auto labelled = [&](QList<ReportObject> &o, const QString &name, const QString &label, double top, ReportObject value) {
        o.append(textObject(QStringLiteral("opi") + name, 0, top, 2400, 260, label, 8));
        value.Name = QStringLiteral("txt") + name;
        value.Left = 2400;
        value.Top = top;
        value.Width = w - 2400;
        value.Height = 260;
        value.canGrow = true;
        o.append(value);
    };
    // The rows follow at steps of 260, from 480 down to 2300. The last ends at 2560, just within
    // Section6's height of 2620, so another row means a taller section.
    QList<ReportObject> main;
    main.append(fieldObject(QStringLiteral("tytNazwa"), 0, 60, w, 360, QStringLiteral("swkon.Nazwa"), 12));
    main.last().Font.bold = true;
    main.last().canGrow = true;
    labelled(main, QStringLiteral("Symbol"), QStringLiteral("Symbol:"), 480, fieldObject({}, 0, 0, 0, 0, QStringLiteral("Symbol")));
    labelled(main, QStringLiteral("Grupa"), QStringLiteral("Grupa:"), 740, fieldObject({}, 0, 0, 0, 0, QStringLiteral("swgko.Nazwa")));
    labelled(main, QStringLiteral("Identyfikator"), QStringLiteral("Identyfikator:"), 1000,
             formulaObject({}, 0, 0, 0, 0, QStringLiteral("Identyfikator")));
    labelled(main, QStringLiteral("Adres"), QStringLiteral("Adres:"), 1260, formulaObject({}, 0, 0, 0, 0, QStringLiteral("Adres")));
    labelled(main, QStringLiteral("Telefon"), QStringLiteral("Telefon:"), 1520, fieldObject({}, 0, 0, 0, 0, QStringLiteral("swkon.Telefon")));
    labelled(main, QStringLiteral("Faks"), QStringLiteral("Faks:"), 1780, fieldObject({}, 0, 0, 0, 0, QStringLiteral("Faks")));
    labelled(main, QStringLiteral("Email"), QStringLiteral("E-mail:"), 2040, fieldObject({}, 0, 0, 0, 0, QStringLiteral("swkon.Email")));
    labelled(main, QStringLiteral("Www"), QStringLiteral("Strona WWW:"), 2300, fieldObject({}, 0, 0, 0, 0, QStringLiteral("Www")));
    // The bank block has its own section with its own origin: rows at 60, 320 and 580, ending at
    // 840 of 900.
    QList<ReportObject> bank;
    labelled(bank, QStringLiteral("Bank"), QStringLiteral("Bank:"), 60, fieldObject({}, 0, 0, 0, 0, QStringLiteral("Bank")));
    labelled(bank, QStringLiteral("Rachunek"), QStringLiteral("Rachunek:"), 320, fieldObject({}, 0, 0, 0, 0, QStringLiteral("Rachunek")));
    labelled(bank, QStringLiteral("Uwagi"), QStringLiteral("Uwagi:"), 580, fieldObject({}, 0, 0, 0, 0, QStringLiteral("Uwagi")));
    QList<ReportObject> repHeading{textObject(QStringLiteral("kolPrzedstawiciele"), 0, 100, w, 260,
                                              QStringLiteral("Przedstawiciele"), 9, true)};
    repHeading.first().BottomLineStyle = 1;

    // Section3 carries the representative's name; Section10, the second details section, carries
    // the contact line of the same record and is indented further.
    d.sections[2].objects = {formulaObject(QStringLiteral("txtPrzedstawiciel"), 300, 0, w - 300, 260, QStringLiteral("Przedstawiciel"), 9)};
    Section s6 = section(QStringLiteral("Section6"), SectionRole::GroupHeader, 2620, main);
    Section s7 = section(QStringLiteral("Section7"), SectionRole::GroupFooter, 400, {lineObject(QStringLiteral("linKoniec"), 0, 200, w)});
    Section s8 = section(QStringLiteral("Section8"), SectionRole::GroupHeader, 900, bank);
    Section s9 = section(QStringLiteral("Section9"), SectionRole::GroupHeader, 400, repHeading);
    Section s10 = section(QStringLiteral("Section10"), SectionRole::Details, 260,
                          {formulaObject(QStringLiteral("txtKontakt"), 600, 0, w - 600, 260, QStringLiteral("Kontakt"), 8)});
    // Three headers and one footer form a single group on indkon. The loop works through pointers
    // to the local sections, so it has to run before the append below copies them.
    for (Section *s : {&s6, &s7, &s8, &s9}) {
        s->groupLevel = 1;
        s->groupField = QStringLiteral("indkon");
    }
    // The order of the headers here is the order on paper: main data, bank and notes, then the
    // heading of the representatives.
    d.sections.append({s6, s7, s8, s9, s10});
    return d;
}

// The envelope: one addressee per page, the sender block and the logo in the details.
ReportDefinition envelope()
{
    // Starts from the standard layout and then empties or hides what an envelope does not need, so
    // that code addressing the usual objects and sections by name or index still finds them.
    ReportDefinition d = baseLayout({QStringLiteral("rapKOKON1"), QStringLiteral("Wizytówka kontrahenta"), L, fieldlists::envelope, false});
    // Name, street line and town are separated by line breaks that are present even when street
    // and house number are null. The street brings its own space, so a house number alone starts
    // at the left edge.
    const QString address = QStringLiteral("{dao.swkon.Nazwa}") + kCrLf
                            + QStringLiteral("(if not IsNull({dao.Ulica}) then ({dao.Ulica} + ' ') else '') + "
                                             "(if not IsNull({dao.NrDomu}) then {dao.NrDomu})")
                            + kCrLf + QStringLiteral("{dao.Kod} + ' ' + {dao.Miejscowosc}");
    d.formulas = {{QStringLiteral("Nadawca"), QStringLiteral("''")}, {QStringLiteral("Adres"), address}};
    // Without margins the positions below count from the edge of the paper.
    d.leftMargin = d.rightMargin = d.topMargin = d.bottomMargin = 0;
    // The page header keeps only what the style step fills on every layout; nothing of it prints.
    Section &header = d.sections[1];
    QList<ReportObject> kept;
    // The logo and the first three header lines are left out because the details get objects of
    // the same names further down; keeping both would make a lookup by name ambiguous.
    for (ReportObject o : header.objects) {
        if (o.Name == QLatin1String("picLogo") || o.Name.startsWith(QLatin1String("nagRap1")) || o.Name == QLatin1String("nagRap2")
            || o.Name == QLatin1String("nagRap3"))
            continue;
        o.Suppress = true;
        kept.append(o);
    }
    header.objects = kept;
    header.Height = 0;
    d.sections[4].objects.clear();
    d.sections[4].Height = 0;

    Section &details = d.sections[2];
    // Just under the 11900 of the paper's short side, so one record fills a page without running
    // over, and the break after it starts the next envelope.
    details.Height = 11800;
    details.newPageAfter = true;
    QList<ReportObject> &o = details.objects;
    ReportObject outline = boxObject(QStringLiteral("Box1"), 0, 0, 12384, 6192);  // DL
    outline.LineStyle = 2;
    o.append(outline);
    o.append(pictureObject(QStringLiteral("picLogo"), 400, 300, 1400, 1000));
    // The three sender lines take the names skipped in the page header. They end at 780 + 240 =
    // 1020, above nagDotyczy at 1100.
    for (int i = 0; i < 3; ++i)
        o.append(textObject(QStringLiteral("nagRap%1").arg(i + 1), 1900, 300 + i * 240, 4800, 240, {}, i == 0 ? 10 : 9, i == 0));
    o.append(textObject(QStringLiteral("nagDotyczy"), 1900, 1100, 4800, 240, {}, 8));
    o.last().Font.italic = true;
    o.append(textObject(QStringLiteral("txtRodzaj"), 400, 5500, 4000, 300, {}, 10, true));
    ReportObject signature = textObject(QStringLiteral("txtSygnatura"), 8000, 300, 3500, 900, {}, 8);
    signature.canGrow = true;
    signature.Suppress = true;  // shown by the details handler with the signature text
    cellBorders(signature);
    o.append(signature);
    // Starts a third of the way across the outline and halfway down: 12384 / 3 = 4128 and 6192 / 2
    // = 3096. This size is the default; the envelope handler replaces it with the frame from the
    // settings when that is wanted and positive.
    ReportObject addressee = formulaObject(QStringLiteral("adrAdres"), 4128, 3096, 7430, 1800, QStringLiteral("Adres"), 12);
    addressee.canGrow = true;
    o.append(addressee);
    return d;
}

using Builder = std::function<ReportDefinition()>;

// Builds the list of names and functions anew on every call, but no layout yet. The stored
// functions outlive this call, so they must copy whatever local values they use.
QList<std::pair<QString, Builder>> builders()
{
    return [] {
        QList<std::pair<QString, Builder>> b;
        // Registers a plain correspondence list under its number. The outer lambda may hold b by
        // reference because it is used only here, while the stored one copies the name, title and
        // columns it needs later.
        auto kor = [&](int n, Orientation o, const char *title, const char *columns) {
            const QString name = QStringLiteral("rapKVKOR%1").arg(n);
            const QString t = QString::fromUtf8(title);
            const QString c = QString::fromUtf8(columns);
            b.append({name, [=] { return correspondence(name, o, t, c); }});
        };
        // The four leading columns shared by several landscape lists. The text is pure ASCII, so
        // reading it as Latin-1 is exact, and the pointer may be captured because a string literal
        // lasts as long as the program.
        const char *const lpData = "Lp:#:4|Data:Data:8|Kontrahent:@Kontrahent:26|Dotyczy:Dotyczy:24";
        // "Podpis::18" has no source, which makes a blank column to sign in, named after its
        // heading.
        kor(1, P, "Korespondencja", "Lp:#:5|Data rej.:Data:10|Kontrahent:@Kontrahent:42|Przekazano do:@Przekazano:25:Przekazano|Podpis::18");
        kor(2, P, "Korespondencja", "Lp:#:5|Data rej.:Data:10|Kontrahent:@Kontrahent:35|Dokument:@Dokument:25|Przekazano do:@Przekazano:25:Przekazano");
        b.append({QStringLiteral("rapKVKOR3"), [] { return postBook(QStringLiteral("rapKVKOR3"), P, QStringLiteral("Pocztowa książka nadawcza")); }});
        kor(4, L, "Poczta wychodząca", "Dane nadawcze:@DaneNadawcze:22|Lp.:#:5|Data rej.:Data:9|Numer, dotyczy:@NumerDotyczy:40|Adresat:@Kontrahent:24");
        // The temporary UTF-8 bytes live until the call ends, and kor has copied them into a
        // QString by then. The weights add up to 102 here, which listLayout evens out: Dotyczy
        // with 24 gets 3695 of 15706.
        kor(5, L, "Korespondencja", (QString::fromLatin1(lpData) + QStringLiteral("|Dokument:@Dokument:14|Uwagi:Uwagi:14|Przekazano do:@Przekazano:12:Przekazano")).toUtf8().constData());
        kor(6, L, "Korespondencja", (QString::fromLatin1(lpData) + QStringLiteral("|Nr dok.:numdok:12|Przekaz.:@Przekazano:14:Przekazano|Podpis::12")).toUtf8().constData());
        kor(7, L, "Korespondencja", (QString::fromLatin1(lpData) + QStringLiteral("|Nr dok.:numdok:12|Uwagi:Uwagi:14|Podpis::12")).toUtf8().constData());
        kor(8, L, "Korespondencja", (QString::fromLatin1(lpData) + QStringLiteral("|Uwagi:Uwagi:12|Nr dok.:numdok:10|Przekaz.:@Przekazano:12:Przekazano|Podpis::10")).toUtf8().constData());
        // The same post book in landscape; with 15706 to share, the value column grows from 968 to
        // 1413.
        b.append({QStringLiteral("rapKVKOR9"), [] {
                      ReportDefinition d = postBook(QStringLiteral("rapKVKOR9"), L, QStringLiteral("Pocztowa książka nadawcza"));
                      return d;
                  }});
        // Unlike the post books this one passes a sum, so listLayout puts the total postage in
        // Section4, and the signature follows in Section6.
        b.append({QStringLiteral("rapKVKOR10"), [] {
                      ReportDefinition d = correspondence(
                          QStringLiteral("rapKVKOR10"), L, QStringLiteral("Dokument nadawczy"),
                          QStringLiteral("Lp:#:4|Adresat:Nazkon:22|Adres:Adrkon:24|Rodzaj przesyłki:swrpp.Nazwa:11|"
                                         "Nr nadawczy:NumNad:12|Masa [kg]:Waga:7|Opłata:Oplata:9|Uwagi:Uwagi:11"),
                          {QStringLiteral("Oplata")});
                      addSignatureFooter(d, L);
                      return d;
                  }});
        // The last column has neither heading nor source, so its name has to be given: an empty
        // heading would leave the objects called just "kol" and "txt".
        b.append({QStringLiteral("rapKVKOR11"), [lpData] {
                      ReportDefinition d = correspondence(
                          QStringLiteral("rapKVKOR11"), L, QStringLiteral("Korespondencja"),
                          QString::fromLatin1(lpData) + QStringLiteral("|Nr dok.:numdok:11|Przekaz.:@Przekazano:12:Przekazano|Podpis::10|::8:Pusta"));
                      addSignatureFooter(d, L);
                      return d;
                  }});
        b.append({QStringLiteral("rapKVKOR12"), [lpData] {
                      ReportDefinition d = correspondence(
                          QStringLiteral("rapKVKOR12"), L, QStringLiteral("Korespondencja"),
                          QString::fromLatin1(lpData) + QStringLiteral("|Nr dok.:numdok:11|Rodzaj:swrpp.Nazwa:11|Podpis::10|::8:Pusta"));
                      addSignatureFooter(d, L);
                      return d;
                  }});
        b.append({QStringLiteral("rapKVKOR13"), [lpData] {
                      ReportDefinition d = correspondence(
                          QStringLiteral("rapKVKOR13"), L, QStringLiteral("Korespondencja"),
                          QString::fromLatin1(lpData) + QStringLiteral("|Rodzaj:swrpp.Nazwa:9|Przekazano do, nr dokumentu:@Przekazano:14:Przekazano|Nr dok.:numdok:10|Podpis::9"));
                      addSignatureFooter(d, L);
                      return d;
                  }});
        kor(14, P, "Korespondencja", "Lp:#:5|Data rej.:Data:10|Kontrahent:@Kontrahent:30|Dotyczy:Dotyczy:22|Przekazano do:@Przekazano:18:Przekazano|Podpis::15");
        b.append({QStringLiteral("rapKVKOR15"), [] { return postBook(QStringLiteral("rapKVKOR15"), P, QStringLiteral("Pocztowa książka nadawcza")); }});
        kor(16, L, "Korespondencja", "Lp:#:4|Data:Data:8|Nr:Numer:9|data:datadok:8|Kontrahent:@Kontrahent:24|Dotyczy:Dotyczy:21|Przekazano:@Przekazano:14:Przekazano|Podpis::12");
        kor(17, P, "Korespondencja", "Lp:#:5|Data rej.:Data:11|Kontrahent:@Kontrahent:44|Nr dokumentu:numdok:20|Rodz. przesyłki:swrpp.Nazwa:20");
        kor(18, L, "Korespondencja", "Lp:#:4|Data:Data:8|Nr:Numer:9|Kontrahent:@Kontrahent:22|Dotyczy:Dotyczy:20|Wym.Odp:@WymOdp:9|Odp.na,w:OdpNumer:9|Uwagi:Uwagi:11|Przekaz:@Przekazano:11:Przekazano");

        // The explicit name makes the heading kolPrzekazano; derived from the source swkom.Nazwa
        // it would be kolSwkomNazwa.
        b.append({QStringLiteral("rapKVUPO1"), [] {
                      return otherList(QStringLiteral("rapKVUPO1"), P,
                                       QStringLiteral("Nr:Numer:12|Data:Data:11|Dokument:@Dokument:25|Kontrahent:@Kontrahent:32|Przekazano do:swkom.Nazwa:20:Przekazano"));
                  }});
        b.append({QStringLiteral("rapKVUPO2"), [] {
                      return otherList(QStringLiteral("rapKVUPO2"), L,
                                       QStringLiteral("Nr:Numer:9|Data:Data:8|Dokument:@Dokument:18|Dotyczy:Dotyczy:20|Kontrahent:@Kontrahent:22|Uwagi:Uwagi:13|Przekazano do:swkom.Nazwa:10:Przekazano"));
                  }});
        b.append({QStringLiteral("rapKVUPO3"), [] {
                      return otherList(QStringLiteral("rapKVUPO3"), L,
                                       QStringLiteral("Nr:Numer:9|Data:Data:8|Dokument:@Dokument:18|Dotyczy:Dotyczy:22|Kontrahent:@Kontrahent:23|Przekaz.:swkom.Nazwa:10:Przekazano|Podpis::10"));
                  }});
        b.append({QStringLiteral("rapKVUPD1"), authorisation});
        b.append({QStringLiteral("rapKVTER1"), [] {
                      return notes(QStringLiteral("rapKVTER1"), QStringLiteral("CzasTrw"),
                                   QStringLiteral("Data:Dzien:12|Godzina:Godz:9|Treść notatki:Tresc:49|Uwagi:Uwagi:30"));
                  }});
        b.append({QStringLiteral("rapKVTER2"), [] {
                      return notes(QStringLiteral("rapKVTER2"), QStringLiteral("Czastrw"),
                                   QStringLiteral("Data:Dzien:12|Godzina:Godz:9|Status:Nazwa:14|Treść notatki:Tresc:40|Uwagi:Uwagi:25"));
                  }});
        // The weights are 154 + 7 * 78 = 700, which gives 2368 for the names and 1199 for each day
        // in portrait. The seven headings read alike, so the columns can be told apart only by
        // their day names.
        b.append({QStringLiteral("rapPRTED1"), [] {
                      // A column for each register the view shows, seven at most (the day fields
                      // of the calendar rows); the finishing step shares the width among those shown.
                      return calendar(QStringLiteral("rapPRTED1"), P,
                                      QStringLiteral("Rejestr:Nazwa:154|Notatki z dnia:Pn:78:Pn|Notatki z dnia:Wt:78:Wt|"
                                                     "Notatki z dnia:Sr:78:Sr|Notatki z dnia:Cz:78:Cz|Notatki z dnia:Pt:78:Pt|"
                                                     "Notatki z dnia:So:78:So|Notatki z dnia:Nd:78:Nd"));
                  }});
        // Eight equal weights, so each column gets an eighth of the width, 1963 of 15706.
        b.append({QStringLiteral("rapPRTER1"), [] {
                      return calendar(QStringLiteral("rapPRTER1"), L,
                                      QStringLiteral("Rejestr:Nazwa:12|Poniedziałek:Pn:12:Pn|Wtorek:Wt:12:Wt|Środa:Sr:12:Sr|"
                                                     "Czwartek:Cz:12:Cz|Piątek:Pt:12:Pt|Sobota:So:12:So|Niedziela:Nd:12:Nd"));
                  }});

        const QStringList netVatGross{QStringLiteral("WartNetto"), QStringLiteral("WartVAT"), QStringLiteral("WartBrutto")};
        const QStringList gross{QStringLiteral("WartBrutto")};
        // The stored function copies columns and sums although they arrive as references; the
        // temporary strings passed below are gone long before a layout is built.
        auto zak = [&](int n, Orientation o, const QString &columns, const QStringList &sums) {
            const QString name = QStringLiteral("rapZADOK%1").arg(n);
            b.append({name, [=] { return purchase(name, o, columns, sums); }});
        };
        zak(1, P, QStringLiteral("Dokument:@Dokument:40|Wartość netto:WartNetto:20|VAT:WartVAT:20|Brutto:WartBrutto:20"), netVatGross);
        zak(2, L, QStringLiteral("Dokument:@Dokument:24|Kontrahent:@Kontrahent:34|Wart.netto:WartNetto:14|VAT:WartVAT:14|Brutto:WartBrutto:14"), netVatGross);
        zak(3, L, QStringLiteral("Dokument:@Dokument:20|Dotyczy:Dotyczy:22|Kontrahent:@Kontrahent:22|Netto:WartNetto:12|VAT:WartVAT:12|Brutto:WartBrutto:12"), netVatGross);
        zak(4, P, QStringLiteral("Lp:#:5|Data:Data:10|Nr:@Dokument:22|Dotyczy:Dotyczy:24|Brutto:WartBrutto:13|Przekazano do:swkom.Nazwa:14|Podpis::12"), gross);
        zak(7, P, QStringLiteral("Lp:#:5|Data:Data:10|Nr:@Dokument:22|Kontrahent:@Kontrahent:24|Brutto:WartBrutto:13|Przekazano do:swkom.Nazwa:14|Podpis::12"), gross);
        zak(8, L, QStringLiteral("Dokument:@Dokument:20|Kontrahent:@Kontrahent:24|Dotyczy:Dotyczy:22|Brutto:WartBrutto:12|Przekaz.:swkom.Nazwa:11|Podpis::11"), gross);
        // No amounts are shown, so no sums are passed and the report footer stays empty.
        zak(9, L, QStringLiteral("Dokument:@Dokument:18|Termin:TerPlat:9|Kontrahent:@Kontrahent:21|Dotyczy:Dotyczy:20|Przekaz.:swkom.Nazwa:10|Podpisy:@Zatwierdzenia:22"), {});
        zak(10, L, QStringLiteral("Dokument:@Dokument:22|Kontrahent:@Kontrahent:28|Uwagi:Uwagi:24|Brutto:WartBrutto:12|Podpis::14"), gross);
        // Has a fourth sum for the amount paid, placed under the Zaplacono column.
        zak(11, L, QStringLiteral("Dokument:@Dokument:20|Kontrahent:@Kontrahent:28|Netto:WartNetto:13|VAT:WartVAT:13|Brutto:WartBrutto:13|Zapłacono:Zaplacono:13"),
            {QStringLiteral("WartNetto"), QStringLiteral("WartVAT"), QStringLiteral("WartBrutto"), QStringLiteral("Zaplacono")});
        // The name Zalaczniki is required: the attachment handler writes to txtZalaczniki, while
        // the heading alone would give txtZaCzniki.
        zak(13, L, QStringLiteral("Dokument:@Dokument:20|Kontrahent:@Kontrahent:24|Dotyczy:Dotyczy:20|Brutto:WartBrutto:12|Załączniki::24:Zalaczniki"), gross);
        b.append({QStringLiteral("rapZADOK14"), transferForms});
        zak(15, L, QStringLiteral("Dokument:@Dokument:20|Kontrahent:@Kontrahent:24|Dotyczy:Dotyczy:22|Brutto:WartBrutto:11|Termin:TerPlat:10|Forma płatności:swfpl.Nazwa:13"), gross);

        // Starts with a bar so that it can be appended to other columns. The sums in the next line
        // name the same three fields and have to change along with it.
        const QString grossPaidDue = QStringLiteral("|Brutto:WartBrutto:12|Zapłacono:Zaplacono:12|Do zapłaty:DoZaplaty:12");
        const QStringList grossPaidDueSums{QStringLiteral("WartBrutto"), QStringLiteral("Zaplacono"), QStringLiteral("DoZaplaty")};
        // The group sections are Section6 and Section7 here, while the other three layouts of this
        // family use Section8 and Section9.
        b.append({QStringLiteral("rapZAKON1"), [netVatGross] {
                      return byContractor(QStringLiteral("rapZAKON1"), P, 6,
                                          QStringLiteral("Dokument:@Dokument:40|Wartość netto:WartNetto:20|VAT:WartVAT:20|Brutto:WartBrutto:20"), netVatGross);
                  }});
        b.append({QStringLiteral("rapZAKON2"), [=] {
                      return byContractor(QStringLiteral("rapZAKON2"), L, 8, QStringLiteral("Dokument:@Dokument:30|Kontrahent:Nazkon:34") + grossPaidDue, grossPaidDueSums);
                  }});
        // Shows no gross amount, so it lists its own two sums; the shared list would add one for
        // WartBrutto without a column to stand under.
        b.append({QStringLiteral("rapZAKON3"), [] {
                      return byContractor(QStringLiteral("rapZAKON3"), L, 8,
                                          QStringLiteral("Dokument:@Dokument:26|Kontrahent:Nazkon:30|Zapłacono:Zaplacono:12|Do zapłaty:DoZaplaty:12|Zatwierdzam:ZatwZap:20"),
                                          {QStringLiteral("Zaplacono"), QStringLiteral("DoZaplaty")});
                  }});
        b.append({QStringLiteral("rapZAKON4"), [=] {
                      return byContractor(QStringLiteral("rapZAKON4"), L, 8,
                                          QStringLiteral("Dokument:@Dokument:22|Kontrahent:Nazkon:24|Dotyczy:Dotyczy:22") + grossPaidDue, grossPaidDueSums);
                  }});

        // Shared start of three contractor lists, with weights of 76. The columns added to it
        // bring the totals to 100, 102 and 120, so the same column comes out narrower in a list
        // with more weight.
        const QString nip = QStringLiteral("NIP:@Identyfikator:14|Nazwa:swkon.Nazwa:32|Adres:@Adres:30");
        b.append({QStringLiteral("rapSWKON1"), [=] { return contractors(QStringLiteral("rapSWKON1"), P, QStringLiteral("NIP:@Identyfikator:18|Nazwa:swkon.Nazwa:42|Adres:@Adres:40"), false); }});
        b.append({QStringLiteral("rapSWKON2"), [=] { return contractors(QStringLiteral("rapSWKON2"), L, nip + QStringLiteral("|Telefon:Telefon:14|Faks:Faks:10"), false); }});
        b.append({QStringLiteral("rapSWKON3"), [=] { return contractors(QStringLiteral("rapSWKON3"), P, nip + QStringLiteral("|Telefon:Telefon:12|E-Mail:Email:14"), true); }});
        b.append({QStringLiteral("rapSWKON4"), [=] {
                      return contractors(QStringLiteral("rapSWKON4"), L, nip + QStringLiteral("|Telefon:Telefon:12|E-Mail:Email:14|Bank:@Bank:18"), true);
                  }});
        // Telephone and e-mail are qualified with swpko, which selects the representative's own
        // and not the contractor's.
        b.append({QStringLiteral("rapSWPKO1"), [] {
                      return representatives(QStringLiteral("rapSWPKO1"),
                                             QStringLiteral("Stanowisko:Stanowisko:20|Nazwisko, imię:NazwiskoImie:30|Telefon:swpko.telefon:20|E-Mail:swpko.Email:30"), false);
                  }});
        b.append({QStringLiteral("rapSWPKO2"), [] {
                      return representatives(QStringLiteral("rapSWPKO2"),
                                             QStringLiteral("Nazwisko, imię:NazwiskoImie:18|Kontrahent:swkon.nazwa:22|Adres:@Adres:24|Telefon:swpko.telefon:16|E-Mail:swpko.Email:20"), true);
                  }});
        b.append({QStringLiteral("rapSWPKO3"), representativeCards});
        b.append({QStringLiteral("rapWIKON1"), contractorCard});
        b.append({QStringLiteral("rapKOKON1"), envelope});
        return b;
    }();
}

}  // namespace

// Reads only the names, in the order of registration, without building any layout.
QStringList layoutNames()
{
    QStringList names;
    for (const auto &entry : builders())
        names.append(entry.first);
    return names;
}

// The name must match exactly, including case; an unknown one gives nullopt. The result belongs to
// the caller, who may change it without affecting later requests.
std::optional<ReportDefinition> layoutDefinition(const QString &name)
{
    for (const auto &entry : builders())
        if (entry.first == name)
            return entry.second();
    return std::nullopt;
}

}  // namespace kv::reports
