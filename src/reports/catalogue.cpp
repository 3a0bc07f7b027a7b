/*
 * Describes the reports: for a report code it gives the rows of parameters the user may fill in
 * and the templates that can be printed. RepCatalogue picks the entry by its code, either writing
 * it out on the spot or calling a builder that shapes it by the context, such as the active
 * register, the user's symbol or the kind of correspondence. The builders put rows together from
 * small helpers, where() for conditions on a field and param() for other settings. No state is
 * kept, so each call builds its entry anew from the context it is given.
 */
#include "reports/catalogue.h"

namespace kv::reports {

namespace {

// The literals hold Polish letters and a typographic quote, so they are read as UTF-8 and the
// source must be kept in that encoding. A null pointer gives a null string.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Makes a row that can become a condition: field, operator and value. For example,
// dateFrom("zadok.data") gives the field "zadok.data", the operator ">=" and the type "DATE".
// Without the last argument the value is an invalid QVariant, meaning that nothing is preset. The
// list is either a SELECT or text of the form "LIST key;label|key;label".
ReportParam where(const char *title, const char *editor, const char *type, const char *field, const char *op,
                  const QString &list, const char *nullText, bool remember, const QVariant &value = {})
{
    ReportParam p;
    p.Remember = remember;
    p.Title = s(title);
    p.Kind = QStringLiteral("WHERE");
    p.Editor = s(editor);
    p.Value = value;
    p.DataType = s(type);
    p.Field = s(field);
    p.Operator = s(op);
    p.ListSql = list;
    p.NullText = s(nullText);
    return p;
}

// Makes a row that is a setting and not a condition, so Field and Operator are left unset; zakon()
// fills them in afterwards for its payment row. Note that the order of value, remember and
// nullText differs from where().
ReportParam param(const char *title, const char *editor, const char *type, const QString &list,
                  const QVariant &value, bool remember, const char *nullText = "")
{
    ReportParam p;
    p.Remember = remember;
    p.Title = s(title);
    p.Kind = QStringLiteral("PARAM");
    p.Editor = s(editor);
    p.Value = value;
    p.DataType = s(type);
    p.ListSql = list;
    p.NullText = s(nullText);
    return p;
}

// Starts from a param() row and then changes its kind. The keys are column numbers held as text,
// and one key may hold two, as "9,2" does, so a comma does not part entries. Pass a value that is
// among the keys of the list. Default repeats the value, so the starting choice stays known when
// Value changes.
ReportParam order(const QString &list, const char *value)
{
    ReportParam p = param("Sortuj wg kolumny", "COMBO", "TEXT", list, s(value), true);
    p.Kind = QStringLiteral("ORDER");
    p.Default = p.Value;
    return p;
}

// Its keys are the SQL words ASC and DESC themselves, with ASC as the starting choice. In the
// entries that have it, it follows the order() row as the last parameter.
ReportParam sortDirection()
{
    ReportParam p = param("Porządek sortowania", "COMBO", "TEXT", QStringLiteral("LIST ASC;Rosnąco|DESC;Malejąco"),
                          QStringLiteral("ASC"), true);
    p.Kind = QStringLiteral("SORT");
    p.Default = p.Value;
    return p;
}

// A register's id as the default of its parameter; none without an active register.
QVariant registerDefault(qint32 id) { return id != 0 ? QVariant(id) : QVariant(); }

// The "Rejestr" row of a register kind: the registers the user's register chooser offers, that is
// every register of the table but those the user has no access to ("WYK" + symbol + table, a
// list of ids each followed by ","). The reports bound their statement by the same list.
ReportParam offeredRegisters(const char *field, const char *key, const char *table, const QString &userSymbol,
                             qint32 active)
{
    const QString k = QString::fromLatin1(key), tableName = QString::fromLatin1(table);
    // Commas on both sides make the search match whole ids. With "3,7," stored, the searched text
    // is ",3,7,": register 7 is found as ",7," and left out, while 17 is not found and is offered.
    // IFNULL matters when the user has no such row: NULL would make the comparison NULL and drop
    // every register, whereas the empty string offers them all.
    ReportParam p = where("Rejestr", "COMBO", "NUMBER", field, "=",
                          QStringLiteral("SELECT %1, Nazwa FROM %2 WHERE INSTR(',' || IFNULL((SELECT wartosc FROM dbpar "
                                         "WHERE Indpar = ?), ''), ',' || %1 || ',') = 0 ORDER BY Nazwa ")
                              .arg(k, tableName),
                          "... (wszystkie)", false, registerDefault(active));
    // Fills the only "?" of the statement. For the symbol "AB" and the table "swrza" the name is
    // "WYKABswrza". It is cut to 50 characters; with the 3 of "WYK" and the 5 of such a table
    // name, 42 are left for the symbol.
    p.ListParams = {QString(QStringLiteral("WYK") + userSymbol + tableName).left(50)};
    return p;
}

// The two lists are not interchangeable: True and False serve the WHERE rows over number fields,
// while N and T serve the PARAM rows.
const char *const kYesNo = "LIST False;Nie|True;Tak";
const char *const kNT = "LIST N;Nie|T;Tak";

// A register's document numbers in the order of its list, newest first (or oldest first): year,
// month, the number's value and the number, which the register's list index holds, so that the
// numbers are read a page at a time from either end or after any number; a typed number is sought
// on the register's key.
grid::PagedList registerNumbers(const QString &table, const QString &registerColumn, const QVariant &registerId,
                                bool newestFirst)
{
    // Each column is written with its table, as in "zadok.Numer", so it stays unambiguous if the
    // statement takes in another table.
    const QString t = table + u'.';
    grid::PagedList list;
    // A reference, so that what is set on q below lands in the list that is returned.
    grid::ListQuery &q = list.query;
    q.from = table;
    grid::ListColumn number(t + QStringLiteral("Numer"), QStringLiteral("Numer"));
    number.notNull = true;
    q.columns = {number};
    q.key = {t + QStringLiteral("Numer")};
    q.keyOrder = {t + QStringLiteral("NumerVal"), t + QStringLiteral("Numer")};
    q.fixed = {t + registerColumn};
    // The register's id is bound to the "?" and not written into the text. The same column is
    // named as fixed, since within one list it has a single value.
    q.conditions = {{t + registerColumn + QStringLiteral(" = ?"), {registerId}}};
    q.defaultOrder = t + QStringLiteral("Rok DESC, ") + t + QStringLiteral("Miesiac DESC, ") + t + QStringLiteral("NumerVal DESC");
    // replace() changes the string it is called on, so it works on a copy and defaultOrder stays
    // newest first. For "zadok" the reversed text is "zadok.Rok ASC, zadok.Miesiac ASC,
    // zadok.NumerVal ASC". All three directions turn together, which lets the same index be read
    // from its other end. A table whose name contains "DESC" could not be used here, as the name
    // would be altered too.
    q.order = newestFirst ? q.defaultOrder : QString(q.defaultOrder).replace(QStringLiteral("DESC"), QStringLiteral("ASC"));
    list.searchColumn = t + QStringLiteral("Numer");
    return list;
}

// "Od numeru" / "Do numeru" over a register's document numbers.
ReportParam numberRange(const char *title, const char *op, const QVariant &registerId, const char *docTable,
                        const char *registerColumn, const char *registerTable, bool newestFirst)
{
    // Field and ListSql stay empty: the row is tied to its documents by the register and the two
    // table names, and its choices come from ListPages.
    ReportParam p = where(title, "COMBO", "NUMDOK", "", op, {}, "(brak)", false);
    p.Register = registerId;
    p.DocTable = s(docTable);
    p.RegisterTable = s(registerTable);
    // Reads p.DocTable, so it has to come after that field is set.
    p.ListPages = registerNumbers(p.DocTable, s(registerColumn), registerId, newestFirst);
    return p;
}

// The caller chooses the starting scope: the envelopes start with "Z" and remember the choice,
// while kvkor() starts with "W" and does not.
ReportParam printScope(const char *list, const char *value, bool remember)
{
    return param("Zakres drukowania", "COMBO", "TEXT", s(list), s(value), remember);
}

// Has no list of its own, starts empty and is not remembered, so a contractor picked for one
// report does not quietly narrow the next.
ReportParam contractor(const char *field) { return where("Kontrahent", "CLICK", "NUMBER", field, "=", {}, "", false); }

// Names kvkor.Indrpp outright, so it fits only reports whose statement reads that table.
ReportParam shipmentKind()
{
    return where("Rodzaj przesyłki", "COMBO", "NUMBER", "kvkor.Indrpp", "=",
                 QStringLiteral("SELECT Indrpp, Nazwa FROM swrpp ORDER BY Nazwa "), "...", true);
}

// Together with dateTo() on the same field this makes a range that includes both ends; either end
// may be left empty to keep that side open.
ReportParam dateFrom(const char *field) { return where("Od daty", "DATE", "DATE", field, ">=", {}, "", true); }
ReportParam dateTo(const char *field) { return where("Do daty", "DATE", "DATE", field, "<=", {}, "", true); }

// The envelope parameters 1 to 10 shared by "KVDOK", "WIKON" and "WIPKO", and the eleventh.
enum class Envelope { Correspondence, Contractor, Representative };

// The first ten rows keep the same positions for all three kinds, and the row that correspondence
// lacks comes last. A new row put in between would shift the numbers of those after it.
QList<ReportParam> envelopeParams(Envelope kind)
{
    const bool representative = kind == Envelope::Representative;
    // Not const, because one more entry is joined on below. Each key is the short name of a format
    // and the label carries its size.
    QString formats = s("LIST #10;#10 4 1/8 x 9 1/2”|DL;DL 110 x 220 mm|C6;C6 114 x 162 mm|B6; B6 125 x 176 mm|"
                        "C5;C5 162 x 229 mm|B5;B5 176 x 250 mm|A4;A4 210 x 297 mm|tasma62;Taśma DK 62mm");
    // The added text begins with "|", the mark between entries, so it continues the list instead
    // of running into its last label.
    if (!representative)
        formats += s("|plikini;Wg pliku etykieta.ini");
    // The two choices with "dotyczy", the subject of a letter, exist for correspondence only;
    // contractors and representatives share the shorter list.
    const char *sender = kind == Envelope::Correspondence
                             ? "LIST B;(brak)|N;Nazwa, adres, telefon|ND;Nazwa, adres, telefon, dotyczy|"
                               "L;Logo, nazwa, adres|LD;Logo, nazwa, adres, dotyczy"
                             : "LIST B;(brak)|N;Nazwa, adres, telefon|L;Logo, nazwa, adres";
    // Both variants of the print scope hold the keys "Z" and "W", so "Z" is a valid start for
    // either and only the labels differ.
    QList<ReportParam> list{
        printScope(representative ? "LIST Z;Wskazany wiersz|W;Wszystkie" : "LIST Z;Wskazany wiersz/wiersze|W;Z kartoteki",
                   "Z", true),
        param("Format koperty", "COMBO", "TEXT", formats, QStringLiteral("#10"), true),
        param("Podawanie", "COMBO", "TEXT", s("LIST L;Z lewej strony|C;Wyśrodkowane|P;Z prawej strony"),
              QStringLiteral("L"), true),
        param("Kierunek drukowania", "COMBO", "TEXT", s("LIST P;Od początku strony|K;Od końca strony"),
              QStringLiteral("P"), true),
        param("Dane nadawcy", "COMBO", "TEXT", s(sender), QStringLiteral("B"), true),
        param("Przesunięcie danych nadawcy[mm]", "NUMBER", "NUMER", {}, 0, true),
        param("Przesunięcie danych adresata[mm]", "NUMBER", "NUMER", {}, 0, true),
        param("Rozmiar papieru = format koperty", "COMBO", "TEXT", s(kNT), QStringLiteral("N"), true),
        param("Drukuj sygnaturę opłaty", "COMBO", "TEXT", s(kNT), QStringLiteral("N"), true),
        param("Drukuj rodzaj przesyłki", "COMBO", "TEXT", s(kNT), QStringLiteral("N"), true),
    };
    // Starts without a value, which is shown as "(brak)"; only the label depends on whether a
    // contractor or a representative is addressed.
    if (kind != Envelope::Correspondence)
        list.append(param(representative ? "Tytuł przedstawiciela" : "Tytuł kontrahenta", "COMBO", "TEXT",
                          QStringLiteral("LIST P;Sz.P.|W;W.P."), {}, true, "(brak)"));
    return list;
}

// Fills the members by position, so the order must stay name, paper, description.
TemplateEntry t(const char *name, const char *paper, const char *columns)
{
    return {s(name), s(paper), s(columns)};
}

const char *const kA4 = "A4";
const char *const kLandscape = "A4<->";

// Builds the printout of one correspondence register. The register is fixed by the context, so
// there is no row for choosing it, unlike in rpkor(). The kind decides the wording of the
// templates, and a postal register adds both parameters and templates.
CatalogueEntry kvkor(const CatalogueContext &c)
{
    const bool incoming = c.correspondenceKind == u"O";
    // Both parts are needed: the postal flag alone changes nothing for a register of another kind.
    const bool postal = c.correspondenceKind == u"W" && c.correspondencePostal;
    // Without a register the id becomes 0, so the condition on the numbers still has a value to
    // bind. Text that is not a number also converts to 0.
    const QVariant registerId = c.parRap1.isValid() ? QVariant(c.parRap1.toLongLong()) : QVariant(0);
    CatalogueEntry e;
    e.params = {
        printScope("LIST W;Z kartoteki|Z;Wskazany wiersz/wiersze", "W", false),
        numberRange("Od numeru", ">=", registerId, "kvkor", "Indrko", "swrko", true),
        numberRange("Do numeru", "<=", registerId, "kvkor", "Indrko", "swrko", true),
    };
    // Appended after the three common rows, so "Od numeru" and "Do numeru" keep positions 2 and 3
    // whether or not the register is postal.
    if (postal) {
        e.params.append(shipmentKind());
        e.params.append(param("Sumuj książkę nadawczą", "COMBO", "TEXT", s(kNT), QStringLiteral("N"), true));
        e.params.append(param("Minimalna wysokość wiersza", "COMBO", "TEXT",
                              s("LIST 0;(dostosuj automatycznie)|2;2 linie|3;3 linie|4;4 linie|5;5 linii"),
                              QStringLiteral("0"), true));
    }
    // Template, paper, the description under an incoming register, under any other.
    const struct {
        const char *name;
        const char *paper;
        const char *in;
        const char *other;
    } rows[] = {
        {"rapKVKOR1", kA4, "Lp, Data rej., Kontrahent, Przekazano do, Podpis",
         "Lp, Data rej., Kontrahent, Otrzymano od, Podpis"},
        {"rapKVKOR14", kA4, "Lp, Data rej., Kontrahent, Dotyczy, Przekazano do, Podpis",
         "Lp, Data rej., Kontrahent, Dotyczy, Otrzymano do, Podpis"},
        {"rapKVKOR7", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Uwagi, Podpis", nullptr},
        {"rapKVKOR6", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Przekaz., Podpis",
         "Lp, Data, Kontrahent, Dotyczy, Nr dok., Otrzym, Podpis"},
        {"rapKVKOR11", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Przekaz., Podpis, Pusta", nullptr},
        {"rapKVKOR12", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Rodzaj, Podpis, Pusta", nullptr},
        {"rapKVKOR8", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Uwagi, Nr dok., Przekaz., Podpis", nullptr},
        {"rapKVKOR16", kLandscape, "Lp, Data, Nr, data, Kontrahent, Dotyczy, Przekazano, Podpis", nullptr},
        {"rapKVKOR18", kLandscape, "Lp, Data, Nr, Kontrahent, Dotyczy, Wym.Odp, Odp.na,w, Uwagi, Przekaz", nullptr},
        {"rapKVKOR13", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Rodzaj, Przek., Nr dok., Podpis",
         "Lp, Data, Kontrahent, Dotyczy, Rodzaj, Przekaz., Nr dok, Podpis"},
        {"rapKVKOR2", kA4, "Lp, Data rej., Kontrahent, Dokument, Przekazano do",
         "Lp, Data rej., Kontrahent, Dokument, Otrzymano od"},
        {"rapKVKOR5", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Dokument, Uwagi", nullptr},
    };
    // A null second description means that the first serves any register. For an outgoing register
    // "rapKVKOR1" takes "Otrzymano od", while "rapKVKOR7" has no second text and keeps its first.
    // Testing for null is needed, since s() would otherwise turn it into an empty description.
    for (const auto &row : rows)
        e.templates.append(t(row.name, row.paper, incoming || row.other == nullptr ? row.in : row.other));
    // A separate test from the one for the parameters, so that the postal templates come after the
    // common ones in the list.
    if (postal) {
        e.templates += {
            t("rapKVKOR17", kA4, "Lp, Data rej., Kontrahent, Nr dokumentu, Rodz. przesyłki"),
            t("rapKVKOR4", kLandscape, "Dane nadawcze, Lp., Data rej., Numer+Dotyczy"),
            t("rapKVKOR15", kA4, "Pocztowa książka nadawcza - wzór PP"),
            t("rapKVKOR3", kA4, "Pocztowa książka nadawcza"),
            t("rapKVKOR9", kLandscape, "Pocztowa książka nadawcza - poziomo - naklejki"),
            t("rapKVKOR10", kLandscape, "Dokument nadawczy - listy polecone, paczki"),
        };
    }
    return e;
}

// The report over correspondence registers: here the register is a parameter, preset to the active
// one, and leaving it empty means all that are offered. Most rows are conditions on "kvkor"; the
// postal summing and "Odpowiedziano" are settings.
CatalogueEntry rpkor(const CatalogueContext &c)
{
    CatalogueEntry e;
    e.params = {
        offeredRegisters("kvkor.Indrko", "Indrko", "swrko", c.userSymbol, c.correspondenceRegister),
        dateFrom("kvkor.data"),
        dateTo("kvkor.data"),
        where("Przekazano do / Otrzymano od", "COMBO", "NUMBER", "kvkor.Indkom", "=",
              QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa "), "...", true),
        contractor("kvkor.indkon"),
        where("Wymaga wyjaśnień", "COMBO", "NUMBER", "kvkor.Wymwyj", "=", s(kYesNo), "...", true),
        shipmentKind(),
        where("Wprowadził", "COMBO", "TEXT", "kvkor.Indoso", "=",
              QStringLiteral("SELECT Indoso, IFNULL(Nazwisko, '') || ' ' || IFNULL(Imie, '') FROM dboso "
                             "ORDER BY Nazwisko, Imie "),
              "...", true),
        param("Sumuj książkę nadawczą", "COMBO", "TEXT", s(kNT), QStringLiteral("N"), true),
        where("Wymagana odpowiedź", "COMBO", "NUMBER", "kvkor.Wymodp", "=", s(kYesNo), "...", true),
        param("Odpowiedziano", "COMBO", "TEXT", s(kNT), {}, true, "..."),
        order(s("LIST 2;L.p. rejestru|3;Data rejestracji|9,2;Kontrahent|11;Nr dokumentu|12;Data dokumentu|"
                "23;Nr nadawczy"),
              "2"),
        sortDirection(),
    };
    // The wording is the same whatever the active register's kind, as the user can pick another
    // register or all of them in the first row.
    e.templates = {
        t("rapRPKOR1", kA4, "Lp, Data rej, Kontrahent, Przekazano do, Podpis"),
        t("rapRPKOR14", kA4, "Lp, Data rej., Kontrahent, Dotyczy, Przekazano do, Podpis"),
        t("rapRPKOR7", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Uwagi, Podpis"),
        t("rapRPKOR6", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Przek., Podpis"),
        t("rapRPKOR11", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Przek., Podpis, Pusta"),
        t("rapRPKOR12", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Nr dok., Rodzaj, Podpis, Pusta"),
        t("rapRPKOR8", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Uwagi, Nr dok., Przek., Podpis"),
        t("rapRPKOR16", kLandscape, "Lp, Data, Nr, data dok, Kontrahent, Dotyczy, Przekaz., Podpis"),
        t("rapRPKOR13", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Rodzaj, Przek., Nr dok, Podpis"),
        t("rapRPKOR2", kA4, "Lp, Data rej, Kontrahent, Dokument, Przekazano do"),
        t("rapRPKOR5", kLandscape, "Lp, Data, Kontrahent, Dotyczy, Dokument, Uwagi"),
    };
    // The postal printouts follow the active register, whichever register parameter 1 names.
    if (c.correspondenceKind == u"W" && c.correspondencePostal) {
        e.templates += {
            t("rapRPKOR17", kA4, "Lp, Data rej., Kontrahent, Nr dokumentu, Rodz. przesyłki"),
            t("rapRPKOR4", kLandscape, "Dane nadawcze, Nr, Data rej., Dotyczy"),
            t("rapRPKOR15", kA4, "Pocztowa książka nadawcza - wzór PP"),
            t("rapRPKOR3", kA4, "Pocztowa książka nadawcza"),
            t("rapRPKOR9", kLandscape, "Pocztowa książka nadawcza - poziomo"),
            t("rapRPKOR10", kLandscape, "Dokument nadawczy - listy polecone, paczki"),
        };
    }
    return e;
}

// Shared by rpzak() and zakon(), so both offer the same registers and start from the active
// purchase register.
ReportParam purchaseRegister(const CatalogueContext &c)
{
    return offeredRegisters("zadok.Indrza", "Indrza", "swrza", c.userSymbol, c.purchaseRegister);
}

// The condition is on the contractor's table and not on the document's, so a report using this row
// must have "swkon" in its statement.
ReportParam contractorGroup()
{
    return where("Grupa kontrahentów", "COMBO", "NUMBER", "swkon.Indgko", "=",
                 QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa "), "...", true);
}

// The report over purchase registers. In the "Dokument" row the same column is both key and label,
// because a list needs the pair even where the symbol is all there is to show.
CatalogueEntry rpzak(const CatalogueContext &c)
{
    CatalogueEntry e;
    e.params = {
        purchaseRegister(c),
        dateFrom("zadok.data"),
        dateTo("zadok.data"),
        where("Dokument", "COMBO", "TEXT", "zadok.inddok", "=",
              QStringLiteral("SELECT inddok, inddok FROM swdza ORDER BY nazwa"), "...", true),
        where("Wymaga wyjaśnień", "COMBO", "NUMBER", "zadok.Wymwyj", "=", s(kYesNo), "...", true),
        contractorGroup(),
        contractor("zadok.indkon"),
        where("Forma płatności", "COMBO", "NUMBER", "zadok.Indfpl", "=",
              QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa "), "...", true),
        where("Przekazano do", "COMBO", "NUMBER", "zadok.Indkom", "=",
              QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa "), "...", true),
        where("Wyróżnik księgowy", "COMBO", "TEXT", "zadok.Indwks", "=",
              QStringLiteral("SELECT Indwks, Nazwa FROM swwks ORDER BY Nazwa "), "...", true),
        // The twelfth entry sorts by the amount left to pay, as in "ZAKON".
        order(s("LIST 2;L.p. rejestru|3;Data rejestracji|7;Wyróżnik księgowy|9;Dokument|10;Numer dokumentu|"
                "11;Data dokumentu|14;Wartość netto|15;Kwota VAT|16;Wartość brutto|20;Kontrahent|21;Zapłacono|"
                "22;Do zapłaty|23;Termin płatności|25;Forma płatności|26;Data zapłaty"),
              "2"),
        sortDirection(),
    };
    // The numbers at the end of the names match those in zadok(), template for template and in the
    // same order; keep the two lists in step when adding one.
    e.templates = {
        t("rapRPZAK1", kA4, "Dokument, Wartość netto, VAT, brutto"),
        t("rapRPZAK7", kA4, "Lp, Data, Dok., Kontrahent, Brutto, Przekazano do, podpis"),
        t("rapRPZAK4", kA4, "Lp, Data, Dok., Dotyczy, Brutto, Przekazano do, podpis"),
        t("rapRPZAK14", kA4, "Karty przelewów, dane kontrahenta, rachunek bankowy, wartość"),
        t("rapRPZAK15", kLandscape, "Dokument, Kontrahent, Dotyczy, Brutto, Termin, Forma płatności"),
        t("rapRPZAK8", kLandscape, "Dokument, Kontrahent, Dotyczy, Brutto, Przekaz., Podpis"),
        t("rapRPZAK10", kLandscape, "Dokument, Kontrahent, Uwagi, Brutto, Podpis"),
        t("rapRPZAK9", kLandscape, "Dokument, Termin, Kontrahent, Dotyczy, Przekaz., Podpisy"),
        t("rapRPZAK2", kLandscape, "Dokument, Kontrahent, Wart.netto, VAT, brutto"),
        t("rapRPZAK3", kLandscape, "Dokument, Dotyczy, Kontrahent, Netto, VAT, brutto"),
        t("rapRPZAK11", kLandscape, "Dokument, Kontrahent, Netto, VAT, brutto, Zapłacono"),
        t("rapRPZAK13", kLandscape, "Dokument, Kontrahent, Dotyczy, Brutto, Załączniki"),
    };
    return e;
}

// The payments report. Its sort keys are its own and must not be copied from rpzak(): the amount
// left to pay is 20 here and 22 there, and the starting key "10" means the date here but the
// document number there.
CatalogueEntry zakon(const CatalogueContext &c)
{
    // Made before the list because two of its members are set by hand and the list takes a
    // finished copy.
    ReportParam payment = param("Płatność", "COMBO", "NUMBER", QStringLiteral("LIST 0;Niezapłacone|1;Zapłacone"), {},
                                true, "...");
    // The expression is the amount left to pay: 100 gross with 40 paid gives 60, which is above 0,
    // while a fully paid document gives 0 and is not. The kind stays "PARAM" although the row now
    // has a field and an operator, which sets it apart from the rows made by where().
    payment.Field = QStringLiteral("zadok.WartBrutto - zadok.Zaplacono");
    payment.Operator = QStringLiteral(">");
    CatalogueEntry e;
    e.params = {
        purchaseRegister(c),
        dateFrom("zadok.data"),
        dateTo("zadok.data"),
        where("Dokument", "COMBO", "TEXT", "zadok.inddok", "=",
              QStringLiteral("SELECT Inddok, Inddok FROM swdza ORDER BY Inddok"), "...", true),
        payment,
        where("Termin płatności do", "DATE", "DATE", "zadok.terplat", "<=", {}, "", true),
        contractorGroup(),
        contractor("zadok.indkon"),
        order(s("LIST 8;Rodzaj dokumentu|9;Numer dokumentu|10;Data|18;Nazwa kontrahenta|13;Wartość Netto|"
                "15;Wartość brutto|19;Zapłacono|20;Do zapłaty|23;Data zapłaty"),
              "10"),
        sortDirection(),
    };
    e.templates = {
        t("rapZAKON1", kA4, "Dokument, Wartość netto, VAT, brutto"),
        t("rapZAKON2", kLandscape, "Dokument, Kontrahent, Brutto, Zapłacono, Do zapłaty"),
        t("rapZAKON4", kLandscape, "Dokument, Kontrahent, Dotyczy, Brutto, Zapłacono, Do zapłaty"),
        t("rapZAKON3", kLandscape, "Dokument, Kontrahent, Zapłacono, Do zapłaty, Zatwierdzam"),
    };
    return e;
}

// The only entry here that filters on typed text: the contractor's name is compared with LIKE,
// since these documents hold it in a column of their own. The sort key "10,11" again stands for
// two columns under one label.
CatalogueEntry rpupo(const CatalogueContext &c)
{
    CatalogueEntry e;
    e.params = {
        offeredRegisters("kvupo.Indrup", "Indrup", "swrup", c.userSymbol, c.otherRegister),
        dateFrom("kvupo.data"),
        dateTo("kvupo.data"),
        where("Nazwa dokumentu", "COMBO", "NUMBER", "kvupo.Indszu", "=",
              QStringLiteral("SELECT Indszu, Nazwa FROM swszu ORDER BY Nazwa "), "...", true),
        where("Nazwa kontrahenta", "TEXT", "TEXT", "kvupo.nazkon", "LIKE", {}, "", false),
        order(s("LIST 2;Numer|3;Data wystawienia|7;Data ważności|5;Szablon|10,11;osoba - kontrahent"), "2"),
        sortDirection(),
    };
    e.templates = {
        t("rapRPUPO1", kA4, "Nr, Data, Dokument, Kontrahent"),
        t("rapRPUPO2", kLandscape, "Nr, Data, Dokument, Dotyczy, Kontrahent, Uwagi"),
        t("rapRPUPO3", kLandscape, "Nr, Data, Dokument, Dotyczy, Kontrahent, Przekaz., Podpis"),
    };
    return e;
}

// A LIKE pattern matching a symbol written among others, each followed by ";".
QString listedSymbolPattern(const QString &symbol)
{
    // Spaces around the symbol are dropped, because the statement it is compared in removes spaces
    // from the stored list.
    QString escaped = symbol.trimmed();
    // The backslash has to be doubled first; done last, it would also double the ones just put
    // before "%" and "_". The symbol "A_B" becomes "A\_B", so the underscore matches only itself
    // and not any character.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    // The semicolons keep one symbol from matching inside another: the pattern for "JAN" does not
    // match ";JANEK;", but it does match ";EWA;JAN;".
    return QStringLiteral("%;") + escaped + QStringLiteral(";%");
}

// The report over scheduler registers. It does not use offeredRegisters(), because access is
// decided here by columns of the register's own row and not by a stored list of ids.
CatalogueEntry rpter(const CatalogueContext &c)
{
    // The public registers and those that list the user among their owners.
    ReportParam registerParam =
        where("Rejestr", "COMBO", "NUMBER", "kvter.Indrte", "=",
              QStringLiteral("SELECT indrte, nazwa FROM swrte WHERE TRIM(IFNULL(Rodzaj, '')) = 'P' OR "
                             "';' || REPLACE(IFNULL(indoso, ''), ' ', '') || ';' LIKE ? ESCAPE '\\'"),
              "... (wszystkie)", false, registerDefault(c.schedulerRegister));
    // The statement adds a semicolon at both ends of the stored owners, so the first and the last
    // of them match the pattern too. The escape sign named in the statement must be the backslash
    // that listedSymbolPattern() writes.
    registerParam.ListParams = {listedSymbolPattern(c.userSymbol)};
    CatalogueEntry e;
    e.params = {
        registerParam,
        dateFrom("kvter.data"),
        dateTo("kvter.data"),
        where("Status notatki", "COMBO", "NUMBER", "kvter.Indstt", "=",
              QStringLiteral("SELECT Indstt, Nazwa FROM swstt ORDER BY Nazwa "), "...", true),
        where("Rodzaj notatki", "COMBO", "NUMBER", "kvter.Indrnt", "=",
              QStringLiteral("SELECT Indrnt, Nazwa FROM swrnt ORDER BY Nazwa "), "...", true),
        order(s("LIST 2;Numer|3;Status notatki|4;Data|5;Dzień|6;Godzina"), "2"),
        sortDirection(),
    };
    e.templates = {
        t("rapRPTER1", kA4, "Data, Godzina, Treść notatki, Uwagi"),
        t("rapRPTER2", kA4, "Data, Godzina, Status, Treść notatki, Uwagi"),
    };
    return e;
}

// The printout of one purchase register, taken from the context, with 0 when there is none. Its
// numbers are offered oldest first, the reverse of kvkor(), and there is no print scope row.
CatalogueEntry zadok(const CatalogueContext &c)
{
    const QVariant registerId = c.parRap1.isValid() ? QVariant(c.parRap1.toLongLong()) : QVariant(0);
    CatalogueEntry e;
    e.params = {
        numberRange("Od numeru", ">=", registerId, "zadok", "Indrza", "swrza", false),
        numberRange("Do numeru", "<=", registerId, "zadok", "Indrza", "swrza", false),
    };
    e.templates = {
        t("rapZADOK1", kA4, "Dokument, Wartość netto, VAT, brutto"),
        t("rapZADOK7", kA4, "Lp, Data, Nr, Kontrahent, Brutto, Przekazano do, podpis"),
        t("rapZADOK4", kA4, "Lp, Data, Nr, Dotyczy, Brutto, Przekazano do, podpis"),
        t("rapZADOK14", kA4, "Karty przelewów, dane kontrahenta, rachunek bankowy, wartość"),
        t("rapZADOK15", kLandscape, "Dokument, Kontrahent, Dotyczy, Brutto, Termin, Forma płatności"),
        t("rapZADOK8", kLandscape, "Dokument, Kontrahent, Dotyczy, Brutto, Przekaz., Podpis"),
        t("rapZADOK10", kLandscape, "Dokument, Kontrahent, Uwagi, Brutto, Podpis"),
        t("rapZADOK9", kLandscape, "Dokument, Termin, Kontrahent, Dotyczy, Przekaz., Podpisy"),
        t("rapZADOK2", kLandscape, "Dokument, Kontrahent, Wart.netto, VAT, brutto"),
        t("rapZADOK3", kLandscape, "Dokument, Dotyczy, Kontrahent, Netto, VAT, brutto"),
        t("rapZADOK11", kLandscape, "Dokument, Kontrahent, Netto, VAT, brutto, Zapłacono"),
        t("rapZADOK13", kLandscape, "Dokument, Kontrahent, Dotyczy, Brutto, Załączniki"),
    };
    return e;
}

}  // namespace

// The code is compared exactly, capitals included, and the first match returns. To add a report,
// add its code here; a builder is worthwhile only where the entry is long or depends on the
// context.
CatalogueEntry RepCatalogue(const QString &code, const CatalogueContext &context)
{
    if (code == u"KVKOR")
        return kvkor(context);
    // The same template stands here twice, once for each paper, so a template's name alone does
    // not identify a row; the name and the paper together do.
    if (code == u"KVDOK")
        return {envelopeParams(Envelope::Correspondence),
                {t("rapKVDOK1", kLandscape, "Adres na kopercie"), t("rapKVDOK1", kA4, "Adres na kopercie")}};
    if (code == u"KVTER")
        return {{},
                {t("rapKVTER1", kA4, "Data, Godzina, Treść notatki, Uwagi"),
                 t("rapKVTER2", kA4, "Data, Godzina, Status, Treść notatki, Uwagi")}};
    if (code == u"PRTED")
        return {{}, {t("rapPRTED1", kA4, "Rejestr, Notatki z dnia")}};
    if (code == u"PRTER")
        return {{}, {t("rapPRTER1", kLandscape, "Rejestr, Notatki z tygodnia")}};
    // Mixes two groups of templates: the envelope parameters are given for the whole entry,
    // although the first two templates print contractor cards.
    if (code == u"WIKON")
        return {envelopeParams(Envelope::Contractor),
                {t("rapWIKON1", kA4, "Wizytówka - Dane podstawowe"), t("rapWIKON2", kA4, "Wizytówka - Pełna"),
                 t("rapKOKON1", kLandscape, "Adres na kopercie"), t("rapKOKON1", kA4, "Adres na kopercie")}};
    if (code == u"SWKON")
        return {{},
                {t("rapSWKON1", kA4, "NIP, Nazwa, Adres"), t("rapSWKON2", kLandscape, "NIP, Nazwa, Adres, Telefon, Faks"),
                 t("rapSWKON3", kA4, "NIP, Nazwa, Adres, Telefon, E-Mail"),
                 t("rapSWKON4", kLandscape, "NIP, Nazwa, Adres, Telefon, E-Mail, Bank")}};
    if (code == u"WIPKO")
        return {envelopeParams(Envelope::Representative), {t("rapKOPKO1", kLandscape, "Adres na kopercie")}};
    if (code == u"SWPKO")
        return {{},
                {t("rapSWPKO1", kA4, "Stanowisko, Nazwisko, Imię, Telefon, E-Mail"),
                 t("rapSWPKO2", kA4, "Nazwisko, Imię, Kontrahent, Adres, Telefon, E-Mail"),
                 t("rapSWPKO3", kA4, "Wizytówki - 4 x 9 cm")}};
    if (code == u"ZADOK")
        return zadok(context);
    // The template's name does not follow from the code here, as it mostly does elsewhere, so
    // names must not be put together from "rap" and the code.
    if (code == u"DOUPO")
        return {{}, {t("rapKVUPD1", kA4, "Dokument")}};
    if (code == u"KVUPO")
        return {{},
                {t("rapKVUPO1", kA4, "Nr, Data, Dokument, Kontrahent"),
                 t("rapKVUPO2", kLandscape, "Nr, Data, Dokument, Dotyczy, Kontrahent, Uwagi"),
                 t("rapKVUPO3", kLandscape, "Nr, Data, Dokument, Dotyczy, Kontrahent, Przekaz., Podpis")}};
    if (code == u"RPKOR")
        return rpkor(context);
    if (code == u"RPZAK")
        return rpzak(context);
    if (code == u"ZAKON")
        return zakon(context);
    if (code == u"RPUPO")
        return rpupo(context);
    if (code == u"RPTER")
        return rpter(context);
    // An unknown code gives an entry without parameters or templates. Each known code has at least
    // one template, so an empty template list tells the two apart, while empty parameters do not:
    // "SWKON", for one, has none.
    return {};
}

}  // namespace kv::reports
