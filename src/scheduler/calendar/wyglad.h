#pragma once

// What a note's cell says and how it looks: its text, the weekend and holiday colours of a new
// row, and the colours and font styles of a note by its status, kind, register and owner.

#include "scheduler/calendar/uklad.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <array>
#include <optional>

namespace kv::scheduler {

struct TerminarzUstawienia;

// A colour as the settings number it: 0x00BBGGRR, or a system colour (0x80000000 + its index,
// negative as a 32-bit number). The window turns it into a colour of its palette.
using KodKoloru = qint64;
constexpr KodKoloru kolorSystemowy(int indeks) { return KodKoloru(qint32(0x80000000u | quint32(indeks))); }
inline constexpr KodKoloru kKolorOkna = kolorSystemowy(5);
inline constexpr KodKoloru kKolorTekstuOkna = kolorSystemowy(8);
inline constexpr KodKoloru kKolorZaznaczenia = kolorSystemowy(13);
inline constexpr KodKoloru kKolorTekstuZaznaczenia = kolorSystemowy(14);
inline constexpr KodKoloru kKolorPrzycisku = kolorSystemowy(15);
inline constexpr KodKoloru kKolorCieniaPrzycisku = kolorSystemowy(16);
inline constexpr KodKoloru kKolorTekstuPrzycisku = kolorSystemowy(18);

// The look of one cell. A colour left unset is the grid's own: window text on the window
// background.
struct WygladKomorki {
    std::optional<KodKoloru> tekst;
    std::optional<KodKoloru> tlo;
    bool pogrubienie = false;
    bool kursywa = false;
    bool podkreslenie = false;
    bool przekreslenie = false;
    bool doLewej = false;  // left-aligned and vertically centred

    bool operator==(const WygladKomorki &) const = default;
};

// The look of a label or header cell, of today's header and of the current hour's label.
inline WygladKomorki wygladPrzycisku() { return {kKolorTekstuPrzycisku, kKolorPrzycisku}; }
inline WygladKomorki wygladDzisiaj() { return {kKolorTekstuZaznaczenia, kKolorCieniaPrzycisku}; }
// A cell marked by "Zaznacz wiersze", and the test of it.
inline WygladKomorki wygladZaznaczenia() { return {kKolorTekstuZaznaczenia, kKolorZaznaczenia}; }
inline bool zaznaczona(const WygladKomorki &w)
{
    return w.tekst == kKolorTekstuZaznaczenia && w.tlo == kKolorZaznaczenia;
}

// One row of a note query, in the query's column order. Null fields are null variants.
struct NotatkaKalendarza {
    qint32 indrte = 0;
    QString numer;
    QDate data;
    QVariant godz;         // "HH:MM:SS"
    QVariant tresc;
    QVariant uwagi;
    qint32 indstt = 0;
    QVariant statusNazwa;
    QVariant indrnt;
    QVariant rodzajNazwa;
    QVariant indoso;
    QVariant czasTrw;

    // The seconds of the day of the note's time; nothing without a time.
    std::optional<int> sekundy() const;
};

// The select list and joins every note query of the calendar shares; notes whose status is not in
// the dictionary never show.
QString zapytanieNotatek();
NotatkaKalendarza notatkaZWiersza(const QList<QVariant> &wiersz);

// The cell text: the time "hh:mm " unless the row's label says it already (always with
// "Zawsze godzina"), the content, " - " and the remarks, " [" status "] ".
QString NoteCellText(const NotatkaKalendarza &n, const QString &etykieta, const TerminarzUstawienia &u);

// A colour setting as a number, when it names a colour: not "0" or "1" and a number at all.
std::optional<KodKoloru> kolorUstawienia(const QString &tekst);

// The day cells of a new row (columns 1 to the last): left-aligned; in the week view Saturday
// and Sunday in their colours and every holiday (flag k for column k + 1) in Sunday's.
void ColourDayColumns(QList<WygladKomorki> &dni, Widok widok, const TerminarzUstawienia &u,
                      const std::array<bool, 7> &swieta);

// Who looks at the notes and which background register is shown with the active one.
struct KontekstWygladu {
    const TerminarzUstawienia *ustawienia = nullptr;
    qint32 podRejestr = 0;   // TerPodRejestr
    qint32 podKolor = 1;     // TerPodKolor
    QString uzytkownik;      // CurrentUser.Indoso
};

// The look of a note's cell: text colour and styles by status, back colour by kind, over it the
// background register's and over that another user's. Gives the duration the cell spreads over
// the following bands: the note's own when its kind coloured the cell, otherwise 0.
float FormatNoteCell(WygladKomorki &w, const NotatkaKalendarza &n, const KontekstWygladu &k);

}  // namespace kv::scheduler
