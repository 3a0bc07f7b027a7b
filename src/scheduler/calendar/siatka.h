#pragma once

// The calendar grid built from the database: row 0 the headers, then the first group "...<", one
// group of rows per band and the last group ">...", each group as many rows as its busiest column
// needs; every cell with its text, its look and the key of the note it shows. The window only
// paints what this gives.
//
// All shown days (and registers) come from one note query; each group then takes the notes that
// fall in its hours, so a note may stand in more than one group, or in none.

#include "scheduler/calendar/uklad.h"
#include "scheduler/calendar/wyglad.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The note a cell or a row shows: register id 0 or an empty number mean none.
struct KluczNotatki {
    qint32 indrte = 0;
    QString numer;
    bool pusty() const { return indrte == 0 || numer.isEmpty(); }
};

struct KomorkaKalendarza {
    QString tekst;
    WygladKomorki wyglad;
    KluczNotatki klucz;
    QString status;      // the note's status name
    float czasTrw = 0;   // the duration spread over the following bands
};

// A scheduler register as a column of the registers view.
struct RejestrKolumny {
    qint32 indrte = 0;
    QString nazwa;
};

struct SiatkaKalendarza {
    int kolumn = 0;
    QList<QList<KomorkaKalendarza>> wiersze;   // [row][column], row 0 the headers
    QList<qint32> rejestryKolumn;              // registers view: the register of each column (0 for column 0)
    int zapytanNotatek = 0;                    // note queries the build ran

    int wierszy() const { return int(wiersze.size()); }
    const KomorkaKalendarza &at(int wiersz, int kolumna) const { return wiersze.at(wiersz).at(kolumna); }
    KomorkaKalendarza &at(int wiersz, int kolumna) { return wiersze[wiersz][kolumna]; }
    QString etykieta(int wiersz) const { return wiersz >= 0 && wiersz < wierszy() ? at(wiersz, 0).tekst : QString(); }
};

// What the calendar shows and for whom.
struct ParametryKalendarza {
    Widok widok = Widok::Tydzien;
    QDate pierwsza;                       // aktDatapocz
    QList<RejestrKolumny> rejestry;       // the registers view's columns
    GodzinyKalendarza godziny;
    qint32 indrte = 0;                    // the active register; 0 shows no notes
    KontekstWygladu wyglad;               // the background register and the looks
    std::array<bool, 7> swieta{};         // holiday flags from the first date on
    QDateTime teraz;                      // for today's header and the current hour's mark
};

// The registers the user is offered, by name: the public ones and those that list the user.
QList<RejestrKolumny> rejestryKalendarza(db::Database &baza, const QString &uzytkownik);
// The holiday flags of the days from `pierwsza` to `ostatnia` (at most seven).
std::array<bool, 7> swietaOkresu(db::Database &baza, const QDate &pierwsza, const QDate &ostatnia);

// Builds the grid. A failing query is thrown to the caller as db::Error.
SiatkaKalendarza KarRefreshCalendar(db::Database &baza, const ParametryKalendarza &p);

// The grid's text as the clipboard takes it: every cell followed by TAB (CR turned into a blank,
// LF dropped), every row by CR LF.
QString tekstSiatki(const QList<QList<QString>> &komorki);

}  // namespace kv::scheduler
