#pragma once

// What the two document pickers list and hand over, without widgets: "Wczytaj dokument zakupu"
// (dajZADOK) over this program's purchase documents and "Wczytaj z dokumentu sprzedaży"
// (dajFADOK) over the sales documents the suite's sales program keeps in the same database.
// Their upper lists, the conditions of their filter bars, the rows of one document, which columns
// a register shows, and the document with its rows as the asking window receives them.

#include "lists/shown_row_check.h"
#include "platform/db/recordset.h"
#include "platform/grid/list_query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::registers {

enum class DocumentPickerKind { Purchase, Sales };

// Columns of the purchase picker's upper list by position.
enum PurchasePickerColumn {
    PpIndrza, PpNumer, PpData, PpKsiega, PpRejVAT, PpOkresVAT, PpIndwks, PpInddok, PpNumdok, PpDatawyst, PpDatasprz,
    PpDotyczy, PpWartBrutto, PpWartVAT, PpWartNetto, PpIndkon, PpSymbol, PpNazkon, PpZaplacono, PpDoZaplaty, PpTerPlat,
    PpForma, PpDatazaplaty, PpUwagi, PpMiesiac, PpRok, PpIndoso, PpWskzam,
    PurchasePickerColumnCount
};

// Columns of the sales picker's upper list and of its lower list by position.
enum SalesPickerColumn {
    SpIndrsp, SpInddok, SpNumer, SpDatawyst, SpIndkon, SpNazwa, SpWartNetto, SpWartBrutto, SpZaplacono, SpTerplat,
    SpPodstawa, SpWydane, SpMiesiac, SpRok,
    SalesPickerColumnCount
};
enum SalesLineColumn {
    SlPozycja, SlKorekta, SlIndpro, SlSymbol, SlNazwa, SlIlosc, SlIndjed, SlCenanet, SlWartNetto, SlCenabr, SlIndvat,
    SlWartBrutto, SlWartVAT, SlIndksp, SlSymksp,
    SalesLineColumnCount
};

// What the filter bar holds. An empty register lists every register's documents.
struct DocumentPickerFilter {
    QVariant registerId;  // the register combo's value
    QString number;       // the number typed: its beginning ("*" and "?" as wildcards)
    QString contractor;   // the contractor's name typed: its beginning
    QVariant kind;        // the document kind chosen
    QDate issued;         // the issue date, matched exactly
};

// The picker's upper list without the filter bar: its columns, tables, key and default order
// (newest first by year, month and the number's value).
grid::ListQuery documentPickerQuery(DocumentPickerKind kind);
// The filter bar's conditions, in the order of the bar; the sales picker's register too.
QList<grid::Condition> documentPickerConditions(DocumentPickerKind kind, const DocumentPickerFilter &filter);
// Whether a filter bar's change reads the list again: the sales picker skips a register that is
// not above 0 (an empty one goes on).
bool documentPickerRequeries(DocumentPickerKind kind, const QVariant &registerId);
// The column that stands for the default order, and the order a reset of the layout sets.
int documentPickerNumberColumn(DocumentPickerKind kind);
QString documentPickerStandardOrder(DocumentPickerKind kind);

// The rows of one document in the lower list: the purchase document's amounts per VAT rate by
// rate, the sales document's lines by position, the line as it is ("Jest") before the line as it
// was ("Było").
grid::ListQuery documentPickerRows(DocumentPickerKind kind, qint32 registerId, const QString &number);

// The document kinds used in a register, each shown by its code. Throws db::Error.
QString documentPickerKindsSql(DocumentPickerKind kind);

// Which columns a purchase register shows in the picker; a field left empty stays as it was.
struct PurchasePickerLayout {
    std::optional<bool> ratesShown;    // the lower list
    std::optional<bool> valueColumns;  // "Data sprz.", "Kwota VAT", "Wartość netto"
    bool terms = false;                // the five payment columns
    bool markers = false;              // "Księga", "Rej.VAT", "Mies.VAT", "Wyróżnik"
};
// By the register's row: kind "V" shows the lower list as its "StawkiVAT" says and the value
// columns, "R" hides both, "O" hides the lower list and shows the value columns, any other kind
// (or no register, or none such) leaves them; "termin" and "wyroznik" decide their columns.
// Throws db::Error.
PurchasePickerLayout purchasePickerLayout(db::Database &database, const QVariant &registerId);

// Which columns of the sales lines a sales register shows: net prices ("NETTO") show the net
// price and value and hide the gross price; "STOPKA" (VAT on the total) shows the gross value
// unless prices are net and hides the VAT amount; otherwise both are shown. Throws db::Error.
struct SalesPickerLayout {
    bool netPrice = false;    // "Cena netto", "Wartość netto"
    bool grossPrice = true;   // "Cena brutto"
    bool grossValue = true;   // "Wartość brutto"
    bool vatAmount = true;    // "Kwota VAT"
};
SalesPickerLayout salesPickerLayout(db::Database &database, qint32 registerId);
// The sales lines' "Korekta" column is shown for a correction document ("KF...") alone.
bool salesCorrectionShown(const QString &documentKind);

// A chosen document as the asking window receives it: its row and its rows (the purchase
// document's rows per VAT rate by rate, or the sales document's lines by "Wskkor" descending,
// then by position), both read-only snapshots with every field. Nothing when the document is
// gone; a purchase document, when the one stored under its number is not of the identity given
// (the one the picker's list showed). Throws db::Error.
struct PickedDocument {
    db::Recordset document;
    db::Recordset items;
};
std::optional<PickedDocument> readPickedDocument(db::Database &database, DocumentPickerKind kind, qint32 registerId,
                                                 const QString &number, std::optional<qint64> identity = {});

}  // namespace kv::registers
