#pragma once

// The calendar's note commands as rules: deleting the note under the cursor, a new status, moving
// a note by drag and drop, the one-note clipboard with its copy and paste. Each takes the note's
// key read by the window before any question was asked, and leaves messages to the window.

#include "scheduler/calendar/siatka.h"
#include "scheduler/notes/notatka_zapis.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// A message for the user.
struct Komunikat {
    enum class Ikona { Informacja, Ostrzezenie, Wykrzyknik };
    QString tekst;
    QString tytul;   // empty: the program's title
    Ikona ikona = Ikona::Informacja;
};

// Why the note may not be deleted from the calendar: another user's note (also one that is no
// longer stored) or a note of a closed month. Nothing when it may go.
std::optional<Komunikat> odmowaUsunieciaZKalendarza(db::Database &baza, const KluczNotatki &klucz, const QString &uzytkownik);

// The note's new status, stamped with the moment; false when no such note is stored.
bool zmienStatusZKalendarza(db::Database &baza, const KluczNotatki &klucz, qint32 indstt, const QDateTime &teraz);

// A note moved to another day (and band, and register). `etykieta` is the band's label, empty to
// keep the hour; `rejestr` above 0 moves the note into that register under its number.
struct Przeniesienie {
    KluczNotatki klucz;
    QDate data;
    QString etykieta;
    qint32 rejestr = 0;
};
struct WynikPrzeniesienia {
    bool przeniesiono = false;
    std::optional<Komunikat> komunikat;
};
// Writes the date with its month and year, the hour and the register. Refused, writing nothing:
// no such note, a note of a closed month, a date outside the accounting periods, a closed month
// of the target register, a number the target register holds already.
WynikPrzeniesienia MoveNote(db::Database &baza, const Przeniesienie &p, const GodzinyKalendarza &godziny);

// The program's one-note clipboard of the calendar; a register id above 0 means it holds a note.
struct TerSchowek {
    qint32 Indrte = 0;
    QVariant CzasTrw;
    qint32 Indstt = 0;
    QVariant Indrnt;
    QString Tresc;
    QString Uwagi;
};

// Copies the note into the clipboard; a key of no note leaves it as it was, a note no longer
// stored empties it.
void RTKopiuj(db::Database &baza, const KluczNotatki &klucz, TerSchowek &schowek);

// Where a paste goes and who pastes.
struct Wklejenie {
    QDate data;
    QString godzina;     // "h:mm" of the band
    qint32 rejestr = 0;
    QString uzytkownik;
};
struct WynikWklejenia {
    bool wklejono = false;
    QString numer;
    std::optional<Komunikat> komunikat;
};
// Adds the clipboard's note as a new note of the register under its next number, in one
// transaction. Refused: a date outside the accounting periods, a closed month of the register, no
// number to give, a row the table's definition refuses. A database failure is thrown.
WynikWklejenia RTWklej(db::Database &baza, const TerSchowek &schowek, const Wklejenie &w, const SprawdzWiersz &sprawdz = {});

// "hh:mm:ss" of an hour text ("7:30"), clamped into the day; null for no time.
QVariant godzinaDoZapisu(const QString &godzina);

}  // namespace kv::scheduler
