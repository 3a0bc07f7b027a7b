#pragma once

// Saving a scheduler note: the checks of what the user entered, then one transaction that
// deletes the corrected note and writes the note, or one note per date of a recurring entry,
// each under the next free number of its date. Nothing of the save remains unless all of it
// was written.

#include "scheduler/notes/notatka.h"
#include "shell/numbering.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The field of the editor that takes the focus after a refusal.
enum class PoleNotatki { Brak, Numer, Data, DataOd, DataDo, Dzien };

// Why a note was not saved, and what the user is told.
struct Odmowa {
    enum class Rodzaj {
        Informacja,      // a message with the information icon
        Ostrzezenie,     // a message with the warning icon
        BrakOkresu,      // `data` lies in no accounting period: the period check warns, then `tekst` when set
        PytanieOStatus,  // no status: ask whether to define the statuses now
        BezKomunikatu,   // a series without a date between its dates: nothing is said
    };
    Rodzaj rodzaj = Rodzaj::Informacja;
    QString tekst;
    QDate data;
    PoleNotatki pole = PoleNotatki::Brak;
};

// The texts of the checks.
QString komunikatZamknietyMiesiac();
QString pytanieOStatus();

// True when the month of the date has an accounting period (dboko).
bool okresZdefiniowany(db::Database &baza, const QDate &data);

// The checks before anything is written, in their order: the number, the date and its period,
// the register's closed month, the series fields, the status. Nothing when the note may be saved.
std::optional<Odmowa> sprawdzNotatke(db::Database &baza, const Notatka &n,
                                     const shell::NumberingReport &raport = {});

// A row about to be written: its fields in the table's order.
using Wiersz = QList<std::pair<QString, QVariant>>;
// Checks a row against the table's definition: the refusal's message, or nothing.
using SprawdzWiersz = std::function<std::optional<QString>(const QString &tabela, const Wiersz &wiersz)>;

struct WynikZapisu {
    bool zapisano = false;
    std::optional<Odmowa> odmowa;
    // After a save: "Nowy" for a note that had no stored row, "Popraw" for a correction, and the
    // number of the (first) note written, for the list to move to.
    QString tryb;
    QString numer;
    int wierszy = 0;
    // The number the box shows afterwards: a new note's box takes the number the save took, also
    // when a later step refused.
    QString numerWPolu;
};

// Writes the note in one transaction that takes the write lock first (BEGIN IMMEDIATE). `teraz`
// is the moment of the save (Datazap). A database failure rolls everything back and is thrown to
// the caller as db::Error.
WynikZapisu zapiszNotatke(db::Database &baza, const Notatka &n, const QDateTime &teraz,
                          const SprawdzWiersz &sprawdz = {}, const shell::NumberingReport &raport = {});

}  // namespace kv::scheduler
