#pragma once

// The field lists of the report layouts, in the short form of parseFields: the report queries
// return exactly these columns in this order.

#include <QString>

namespace kv::reports::fieldlists {

inline const QString correspondence = QStringLiteral(
    "Indrko:L, Numer:T20, Data:D, Dotyczy:T255, Termspr:D, Dospr:N, Dataspr:D, Indkon:L, Nazkon:T255, "
    "Adrkon:T255, numdok:T50, datadok:D, swkom.Nazwa:T20, Akceptacja:T255, Kopie:T255, OdpNumer:T20, "
    "WymOdp:Y, WymNumer:T20, Uwagi:T255, Wartosc:C, Waga:N, Pobranie:C, NumNad:T20, Oplata:C, "
    "swrpp.Nazwa:T20, Indoso:T2, wskzam:Y, Orgikop:T255");

inline const QString purchase = QStringLiteral(
    "Indrza:L, Numer:T20, Data:D, Ksiega:Y, RejVAT:Y, okresVAT:T255, Indwks:T3, Indwks2:T3, Inddok:T5, "
    "Numdok:T50, Datawyst:D, Datasprz:D, Dotyczy:T255, WartNetto:C, WartVAT:C, WartBrutto:C, Indwal:T3, "
    "Indkon:L, Symbol:T20, Nazkon:T255, Zaplacono:C, DoZaplaty:C, TerPlat:D, Poter:N, swfpl.Nazwa:T30, "
    "Datazaplaty:D, swkom.Nazwa:T20, ZatwMer:T255, ZatwZap:T255, Uwagi:T255, Miesiac:B, Rok:I, Indoso:T2, "
    "Wskzam:B");

inline const QString purchasesByContractor = QStringLiteral(
    "Indrza:L, Numer:T20, Data:D, Ksiega:Y, RejVAT:Y, okresVAT:T255, Indwks:T3, Inddok:T5, Numdok:T50, "
    "Datawyst:D, Datasprz:D, Dotyczy:T50, WartNetto:C, WartVAT:C, WartBrutto:C, Indkon:L, Symbol:T20, "
    "Nazkon:T255, Zaplacono:C, DoZaplaty:C, TerPlat:D, Nazwa:T30, Datazaplaty:D, ZatwMer:T255, "
    "ZatwZap:T255, Uwagi:T255, Miesiac:B, Rok:I, Indoso:T2, Wskzam:B, Indwal:T3");

// The other-documents list delivers these 20 columns to all three list layouts.
inline const QString otherDocuments = QStringLiteral(
    "Indrup:L, Numer:T20, Data:D, indszu:L, swszu.Nazwa:T30, Numdok:T50, Datawaz:D, Dotyczy:T255, "
    "Indkon:L, Osokon:T50, Nazkon:T255, Adrkon:T255, Indkom:L, swkom.Nazwa:T20, ZatwMer:T255, "
    "ZatwZap:T255, Uwagi:T255, Indoso:T2, wskzam:Y, Edycja:Y");

inline const QString otherDocument = QStringLiteral(
    "Indrup:L, Numer:T20, Data:D, Datawaz:D, indszu:L, Nazwa:T30, Numdok:T50, Indkon:L, Osokon:T50, "
    "Idekon:T30, Nazkon:T255, Adrkon:T255, Uwagi:T255, Indoso:T2, Tresc:M");

// The duration is in hours and may hold a fraction (1.5 is an hour and a half).
inline QString schedulerNote(const QString &durationName)
{
    return QStringLiteral("Indrte:L, Numer:T20, Nazwa:T20, Data:D, Dzien:D, Godz:D, %1:N, Tresc:T255, "
                          "Indoso:T2, Uwagi:T255, Wskzam:Y")
        .arg(durationName);
}

inline const QString calendar = QStringLiteral("rejestr:L, Nazwa:T60, Pn:M, Wt:M, Sr:M, Cz:M, Pt:M, So:M, Nd:M");

inline const QString contractor = QStringLiteral(
    "indkon:L, Aktywny:Y, swgko.Nazwa:T20, SymIde:T5, NumIde:T20, Symbol:T20, swkon.Nazwa:T255, Kod:T10, "
    "Miejscowosc:T40, Ulica:T40, NrDomu:T15, Telefon:T150, Faks:T50, Email:T255, Www:T255, Uwagi:T255, "
    "Bank:T60, Rachunek:T255");

inline const QString representative = QStringLiteral(
    "Indpko:L, swgpk.nazwa:T20, Stanowisko:T50, NazwiskoImie:T255, swpko.telefon:T50, swpko.Email:T50, "
    "Indkon:L, symbol:T20, swkon.nazwa:T255, Kod:T10, Miejscowosc:T40, Ulica:T40, Nrdomu:T15, "
    "swkon.telefon:T150, swkon.Email:T255, Uwagi:T255");

inline const QString businessCard = QStringLiteral(
    "indkon:L, Aktywny:Y, swgko.Nazwa:T20, SymIde:T5, NumIde:T13, Symbol:T20, swkon.Nazwa:T255, Kod:T10, "
    "Miejscowosc:T40, Ulica:T40, NrDomu:T15, swkon.Telefon:T150, Faks:T50, swkon.Email:T255, Www:T255, "
    "Bank:T60, Rachunek:T60, Uwagi:M, Stanowisko:T50, Imie:T20, Nazwisko:T30, swpko.Telefon:T50, "
    "swpko.Email:T50");

// The business card fields without Uwagi, and the shipment kind and subject of a correspondence
// entry, which only the correspondence envelope query delivers.
inline const QString envelope = QStringLiteral(
    "indkon:L, Aktywny:Y, swgko.Nazwa:T20, SymIde:T5, NumIde:T13, Symbol:T20, swkon.Nazwa:T255, Kod:T10, "
    "Miejscowosc:T40, Ulica:T40, NrDomu:T15, swkon.Telefon:T150, Faks:T50, swkon.Email:T255, Www:T255, "
    "Bank:T60, Rachunek:T60, Stanowisko:T50, Imie:T20, Nazwisko:T30, swpko.Telefon:T50, swpko.Email:T50, "
    "RodzajPrzesylki:T50?, Dotyczy:T255?");

}  // namespace kv::reports::fieldlists
