/*
 * Builds the descriptions from which one general window can edit many small code tables. Short
 * helpers make the key and property fields, dictionary() joins them with a table, a caption and a
 * list query, and special rules such as a delete guard or a save check are set on the result
 * before it goes into the list. The list queries written here return the key first and the display
 * text second, the order in which DictionaryStore reads them. Nothing is cached: findDictionary()
 * builds the whole list again on a call and hands back a copy of the match.
 */
#include "dictionaries/dictionary.h"

#include "dictionaries/holidays.h"
#include "dictionaries/periods.h"

#include "platform/db/database.h"

namespace kv::dictionaries {

namespace {

// The kind stays FieldKind::Text here, so a caller that wants a number, a check box or rich text
// changes it on the returned copy.
DictionaryField textField(const QString &field, const QString &control, const QString &label, int maxLength,
                          int widthTwips = 3255)
{
    DictionaryField f;
    f.field = field;
    f.control = control;
    f.label = label;
    f.maxLength = maxLength;
    f.widthTwips = widthTwips;
    return f;
}

// The control's name comes from the column's, so the spelling of the column matters: "Indgko"
// gives "txtIndgko".
DictionaryField counterKey(const QString &field, const QString &label)
{
    return textField(field, QStringLiteral("txt") + field, label, 0, 1065);
}

// Differs from counterKey() in taking a length limit and a wider box, because the user types this
// key for a new entry.
DictionaryField typedKey(const QString &field, const QString &label, int maxLength, int widthTwips = 1275)
{
    return textField(field, QStringLiteral("txt") + field, label, maxLength, widthTwips);
}

// Column and control are both written out, since the "txt" prefix put before the lower-case column
// would give "txtnazwa" and not "txtNazwa".
DictionaryField nameField(const QString &label, int maxLength, int widthTwips = 3255)
{
    return textField(QStringLiteral("nazwa"), QStringLiteral("txtNazwa"), label, maxLength, widthTwips);
}

// The kind must be set after textField(), which leaves it at Text; the store would then save the
// box as a text and not as a Yes/No.
DictionaryField checkField(const QString &field, const QString &label, int widthTwips)
{
    DictionaryField f = textField(field, QStringLiteral("cb") + field, label, 0, widthTwips);
    f.kind = FieldKind::Check;
    return f;
}

// Fills only what every table here needs. Guards, save checks and set fields keep their empty
// defaults, which the store takes as "no such rule", until the caller sets them on the result.
DictionaryDescription dictionary(const QString &table, const QString &caption, KeyKind keyKind,
                                 const DictionaryField &key, const QList<DictionaryField> &fields,
                                 const QString &listSql)
{
    DictionaryDescription d;
    d.table = table;
    d.caption = caption;
    d.keyKind = keyKind;
    d.key = key;
    d.fields = fields;
    d.listSql = listSql;
    return d;
}

// A dictionary of a counter key and a name alone, listed by name.
DictionaryDescription nameDictionary(const QString &table, const QString &key, const QString &caption,
                                     const QString &keyLabel, const QString &nameLabel, int nameSize)
{
    // For swgko with the key Indgko the query comes out as "SELECT indgko, nazwa FROM swgko ORDER
    // BY nazwa". Table and key are joined into the SQL as text, so they must be names fixed in the
    // code and not input.
    return dictionary(table, caption, KeyKind::Counter, counterKey(key, keyLabel), {nameField(nameLabel, nameSize)},
                      QStringLiteral("SELECT ") + key.toLower() + QStringLiteral(", nazwa FROM ") + table
                          + QStringLiteral(" ORDER BY nazwa"));
}

// A VAT rate that purchase documents use keeps them readable: their amounts are kept under it.
std::optional<QString> vatRateInUse(db::Database &database, const QVariant &key)
{
    // One matching document is enough to refuse, hence LIMIT 1. A Null result means no row was
    // found, and the empty optional lets the deletion go on.
    if (database.scalar(QStringLiteral("SELECT 1 FROM zapoz WHERE Indvat = ? LIMIT 1"), {key}).isNull())
        return std::nullopt;
    return QStringLiteral("Stawka VAT: ") + key.toString()
           + QStringLiteral(" występuje w dokumentach zakupu i nie może zostać usunięta.");
}

}  // namespace

// The order of the list is the order in which the descriptions are added below.
QList<DictionaryDescription> dictionaryDescriptions()
{
    QList<DictionaryDescription> list;
    list << nameDictionary(QStringLiteral("swgko"), QStringLiteral("Indgko"), QStringLiteral("Grupy kontrahentów"),
                           QStringLiteral("Numer grupy"), QStringLiteral("Nazwa grupy kontrahentów"), 20);
    list << nameDictionary(QStringLiteral("swgpk"), QStringLiteral("Indgpk"), QStringLiteral("Grupy przedstawicieli"),
                           QStringLiteral("Numer grupy"), QStringLiteral("Nazwa grupy przedstawicieli"), 20);

    // The rate has an upper limit of 100 and no lower one set, and an empty box stays Null and
    // does not turn into 0.
    DictionaryField rate = textField(QStringLiteral("wartosc"), QStringLiteral("txtWartosc"),
                                     QStringLiteral("Wartość [%]"), 0, 1275);
    rate.kind = FieldKind::Number;
    rate.mask = QStringLiteral("General Number");
    rate.maxValue = Money::fromUnits(100);
    // In SQL a text joined with Null is Null, so without IFNULL a rate with no name would lose its
    // symbol from the list as well. char(9) is the TAB that splits the display text into two
    // columns. Rates are sorted by value, not by symbol.
    DictionaryDescription vat = dictionary(
        QStringLiteral("swvat"), QStringLiteral("Stawki podatku VAT"), KeyKind::Text,
        typedKey(QStringLiteral("Indvat"), QStringLiteral("Symbol stawki"), 5),
        {nameField(QStringLiteral("Nazwa stawki podatku VAT"), 30, 3450), rate,
         checkField(QStringLiteral("Wymksp"), QStringLiteral("Wymagany symbol klasyfikacji statystycznej produktu"),
                    3255)},
        QStringLiteral("SELECT indvat, indvat || char(9) || IFNULL(nazwa, '') FROM swvat ORDER BY wartosc"));
    // The store calls this inside the transaction of the deletion, so the check and the DELETE see
    // the same data.
    vat.deleteGuard = vatRateInUse;
    list << vat;

    list << dictionary(QStringLiteral("swfpl"), QStringLiteral("Formy płatności"), KeyKind::Counter,
                       counterKey(QStringLiteral("Indfpl"), QStringLiteral("Numer")),
                       {nameField(QStringLiteral("Nazwa formy płatności"), 30, 3435),
                        checkField(QStringLiteral("AutoRozlicz"), QStringLiteral("Automatycznie rozlicz"), 3045),
                        checkField(QStringLiteral("BezTerminu"), QStringLiteral("Nie określaj terminu zapłaty"), 3210)},
                       QStringLiteral("SELECT indfpl, nazwa FROM swfpl ORDER BY nazwa"));

    // The key is a number typed by the user: " 14 " is taken as 14, while "14 dni" is refused
    // before anything is read. Sorting by the key lists the terms from the shortest up.
    list << dictionary(
        QStringLiteral("swdni"), QStringLiteral("Terminy płatności"), KeyKind::WholeNumber,
        typedKey(QStringLiteral("Inddni"), QStringLiteral("Dni płatności"), 10),
        {nameField(QStringLiteral("Nazwa terminu płatności"), 30)},
        QStringLiteral("SELECT inddni, inddni || char(9) || IFNULL(nazwa, '') FROM swdni ORDER BY inddni"));

    // With upperCase set, "eur" typed for a new entry is saved as "EUR". The store changes the key
    // only for a new entry, so a symbol already stored keeps its case.
    DictionaryField symbol = typedKey(QStringLiteral("Indwal"), QStringLiteral("Symbol waluty"), 3);
    symbol.upperCase = true;
    list << dictionary(
        QStringLiteral("swwal"), QStringLiteral("Waluty"), KeyKind::Text, symbol,
        {nameField(QStringLiteral("Nazwa waluty"), 20)},
        QStringLiteral("SELECT indwal, indwal || char(9) || IFNULL(nazwa, '') FROM swwal ORDER BY indwal"));

    list << nameDictionary(QStringLiteral("swstt"), QStringLiteral("Indstt"),
                           QStringLiteral("Statusy notatek terminarza"), QStringLiteral("Numer"),
                           QStringLiteral("Nazwa statusu"), 20);
    list << nameDictionary(QStringLiteral("swrnt"), QStringLiteral("Indrnt"),
                           QStringLiteral("Rodzaje notatek terminarza"), QStringLiteral("Numer"),
                           QStringLiteral("Nazwa rodzaju notatki"), 30);

    // The address box is named "txtMail" although its column is "Email", so the control's name is
    // passed in and not made from the column.
    list << dictionary(QStringLiteral("swkom"), QStringLiteral("Działy firmy (komórki organizacyjne)"),
                       KeyKind::Counter, counterKey(QStringLiteral("Indkom"), QStringLiteral("Numer")),
                       {nameField(QStringLiteral("Nazwa działu firmy"), 20, 3450),
                        textField(QStringLiteral("Email"), QStringLiteral("txtMail"),
                                  QStringLiteral("Adres elektroniczny (E-Mail)"), 255, 3450)},
                       QStringLiteral("SELECT indkom, nazwa FROM swkom ORDER BY nazwa"));

    list << nameDictionary(QStringLiteral("swrpp"), QStringLiteral("Indrpp"),
                           QStringLiteral("Rodzaje przesyłek pocztowych"), QStringLiteral("Numer rodzaju"),
                           QStringLiteral("Nazwa rodzaju przesyłki"), 20);

    // The key is selected twice, so the list shows the symbol alone and the name is seen only
    // among the properties.
    list << dictionary(QStringLiteral("swksp"), QStringLiteral("Klasyfikacje statystyczne"), KeyKind::Text,
                       typedKey(QStringLiteral("Indksp"), QStringLiteral("Symbol klasyfikacji"), 10, 1425),
                       {nameField(QStringLiteral("Nazwa klasyfikacji statystycznej produktu"), 50)},
                       QStringLiteral("SELECT indksp, indksp FROM swksp ORDER BY indksp"));

    list << dictionary(QStringLiteral("swrch"), QStringLiteral("Rachunki bankowe [własne]"), KeyKind::Counter,
                       counterKey(QStringLiteral("Indrch"), QStringLiteral("L.p. rachunku")),
                       {nameField(QStringLiteral("Nazwa rachunku bankowego"), 30),
                        textField(QStringLiteral("Bank"), QStringLiteral("txtBank"), QStringLiteral("Nazwa banku"), 50),
                        textField(QStringLiteral("Rachunek"), QStringLiteral("txtRachunek"),
                                  QStringLiteral("Numer rachunku bankowego"), 50)},
                       QStringLiteral("SELECT indrch, nazwa FROM swrch ORDER BY nazwa"));
    // The three Yes/No fields follow the name, which must stay first because the save check below
    // reads it by position.
    DictionaryDescription kinds = dictionary(
        QStringLiteral("swdza"), QStringLiteral("Dokumenty zakupu"), KeyKind::Text,
        typedKey(QStringLiteral("Inddok"), QStringLiteral("Symbol dokumentu"), 5),
        {nameField(QStringLiteral("Nazwa dokumentu"), 30),
         checkField(QStringLiteral("DokVAT"), QStringLiteral("Dokument VAT"), 3255),
         checkField(QStringLiteral("Ksiega"), QStringLiteral("Wpis do Księgi przychodów i rozchodów"), 3255),
         checkField(QStringLiteral("RejVAT"), QStringLiteral("Wpis do Rejestru zakupów VAT"), 3255)},
        QStringLiteral("SELECT inddok, inddok || char(9) || IFNULL(nazwa, '') FROM swdza ORDER BY inddok"));
    // A kind needs a name; a name of blanks is one.
    kinds.saveCheck = [](const QList<QVariant> &fields) -> std::optional<QString> {
        // The list passed in holds the property fields without the key, so index 0 is the name.
        // value(0) gives an empty QVariant if the list is empty, which is refused like an empty
        // name.
        if (!fields.value(0).toString().isEmpty())
            return std::nullopt;
        return QStringLiteral("Wprowdź nazwę dokumentu i spróbuj ponownie.");
    };
    list << kinds;
    // The question mark in the query takes the current set. The store binds a parameter to it only
    // when setField is filled, so the two must be changed together.
    DictionaryDescription markers = dictionary(
        QStringLiteral("swwks"), QStringLiteral("Wyrózniki księgowe"), KeyKind::Text,
        typedKey(QStringLiteral("Indwks"), QStringLiteral("Symbol"), 3), {nameField(QStringLiteral("Nazwa"), 30)},
        QStringLiteral("SELECT indwks, indwks || char(9) || IFNULL(nazwa, '') FROM swwks WHERE Indprg = ? "
                       "ORDER BY indwks"));
    // Besides filtering the list, this column is added to the condition that finds an entry by its
    // key and is filled in for a new entry. The same symbol can therefore be looked up separately
    // in two sets.
    markers.setField = QStringLiteral("Indprg");
    markers.defaultSet = QStringLiteral("KV");
    // A user without set-up rights is refused a switch to this set, while the default "KV" stays
    // open to them.
    markers.setupSets = {QStringLiteral("ZA")};
    list << markers;
    DictionaryField content = textField(QStringLiteral("Tresc"), QStringLiteral("txtTresc"),
                                        QStringLiteral("Szablon - treść dokumentu"), 0, 2700);
    content.kind = FieldKind::RichText;
    // The entries numbered 0 name three groups, and the numbers 1 to 3 follow the order of those
    // groups: "2,KontrahentNIP" goes with the second, "Kontrahent". Moving a group means
    // renumbering its entries.
    content.fieldMenu = QStringLiteral("0,Upoważnienie;0,Kontrahent;0,Inne;")
                        + QStringLiteral("1,UpowaznienieData;1,UpowaznienieDataWaznosci;1,UpowaznienieNumer;")
                        + QStringLiteral("2,KontrahentPrzedstawiciel;2,KontrahentNIP;2,KontrahentNazwa;2,KontrahentAdres;")
                        + QStringLiteral("3,DataAktualna;3,UzytkownikNazwa");
    list << dictionary(QStringLiteral("swszu"), QStringLiteral("Dokumenty inne"), KeyKind::Counter,
                       counterKey(QStringLiteral("Indszu"), QStringLiteral("Numer")),
                       {nameField(QStringLiteral("Nazwa dokumentu"), 20, 3390), content},
                       QStringLiteral("SELECT indszu, nazwa FROM swszu ORDER BY nazwa"));
    // The last two descriptions are made by functions of their own and take their place at the end
    // of the list.
    list << holidaysDictionary();
    list << periodsDictionary();
    return list;
}

// The name compared is "slo" with the table in upper case, so "sloSWGPK" and "sloswgpk" both find
// swgpk, while the bare table name finds nothing.
std::optional<DictionaryDescription> findDictionary(const QString &windowName)
{
    // The temporary list lives until the loop ends, and returning d copies it into the optional,
    // so no reference to the list outlives the call.
    for (const DictionaryDescription &d : dictionaryDescriptions()) {
        if (d.windowName().compare(windowName, Qt::CaseInsensitive) == 0)
            return d;
    }
    return std::nullopt;
}

}  // namespace kv::dictionaries
