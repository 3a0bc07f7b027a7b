#pragma once

// What the purchase documents list shows and how its filter bar narrows it: the 34 columns over
// the documents, their sellers, payment forms and departments; the fixed conditions of the
// active register and month; the filter bar's conditions with their descriptions; which columns
// and which parts of the window the active register's kind and options show; the amounts per
// VAT rate of one document. No widgets here.

#include "platform/grid/list_query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace kv::db {
class Database;
}

namespace kv::registers {

// Columns of the list by position.
enum ZakColumn {
    ZakIndrza, ZakNumer, ZakData, ZakKsiega, ZakRejVAT, ZakOkresVAT, ZakIndwks, ZakIndwks2, ZakInddok, ZakNumdok,
    ZakDatawyst, ZakDatasprz, ZakDotyczy, ZakWartNetto, ZakWartVAT, ZakWartBrutto, ZakIndwal, ZakIndkon, ZakSymbol,
    ZakNazkon, ZakZaplacono, ZakDoZaplaty, ZakTerPlat, ZakPoter, ZakForma, ZakDatazaplaty, ZakKomorka, ZakZatwMer,
    ZakZatwZap, ZakUwagi, ZakMiesiac, ZakRok, ZakIndoso, ZakWskzam,
    ZakColumnCount
};

// The options of the active register the list follows.
struct ZakListRegister {
    qint32 Indrza = 0;
    QString rodzaj;
    bool StawkiVAT = false;
    bool termin = false;
    bool wyroznik = false;
    bool wyroznik2 = false;
};

// Which columns and parts of the window the register shows.
struct ZakListLayout {
    bool ratesShown = false;    // the grid of the amounts per VAT rate
    bool valueColumns = true;   // "Data sprz.", "Wartość netto" and "Kwota VAT"
    bool terms = false;         // the six payment columns
    bool marker1 = false;
    bool marker2 = false;
    bool book = false;          // "Ksiega", "Rej.VAT", "Mies.VAT": the suite's book program is present
    bool sumsOff = false;       // the sums row is to be switched off first
    qint32 registerId = 0;      // the register the layout was made for
    bool wrongKind = false;     // the register's kind is none of the three
};

// The layout for the register. A kind that is none of the three keeps the rates grid and the
// value columns of `previous` and, while a register is active, asks for the warning. The sums row
// gives way to the rates grid when the rates come into view: for another register, or when the
// register's option to keep them was just turned on; the same register read again (its
// parameters saved) keeps the sums row the user chose.
ZakListLayout zakListLayout(const ZakListRegister &reg, bool programKP, const ZakListLayout &previous);

// "Błędny rodzaj rejestru zakupów. Progam może działać niepoprawnie"
QString zakWrongKindMessage();

// The default order of the list: newest first by year, month and the number's value.
QString zakDefaultOrder();

// The documents of the register for the month (`month` and `year` both above 0; otherwise every
// month), without the filter bar, laid out by `layout`. `today` is the day "Po terminie" counts to.
grid::ListQuery zakListQuery(const ZakListRegister &reg, int month, int year, const ZakListLayout &layout, const QDate &today);

// What the user typed into the filter bar and chose in its combos.
struct ZakFilterBar {
    QString numdok;
    QString nazwa;
    QString subject;
    QString uwagi;
    QVariant inddok;  // a kind code, or Null/empty
    QString inddokText;
    QVariant indfpl;  // a payment form id, or Null
    QString indfplText;
    QVariant indkom;  // a department id, or Null
    QString departmentText;
};

struct ZakFilterPart {
    QString label;
    QString value;
    grid::Condition condition;
};

// The filled fields in the order of the description, then the period (whose condition is the
// list's own). Texts match as a prefix with "*" and "?" as the user's wildcards; a contractor text
// beginning with a digit matches the tax number; a subject of exactly "?" or "(?)" lists the
// documents needing explanation.
QList<ZakFilterPart> zakFilterParts(const ZakFilterBar &bar, int month, int year);

// The amounts per VAT rate of one document: net, rate, VAT, gross, remarks, by rate.
grid::ListQuery zakRatesQuery(qint32 indrza, const QString &number);

// The documents with no currency get "PLN", once per database: true when the fix ran now. The
// parameter "AktWaluty" records it; a failure leaves it at "0".
bool zakCurrencyFix(db::Database &database);

}  // namespace kv::registers
