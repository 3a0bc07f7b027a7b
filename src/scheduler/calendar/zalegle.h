#pragma once

// The overdue list beside the calendar: the notes of the active register (and of its background
// register) dated before today whose status and kind the settings "Zalegle - status" and
// "Zalegle - rodzaj" name; latest date first, by hour within a date. With both settings empty the
// list stays empty.

#include "scheduler/calendar/siatka.h"

#include <QDate>
#include <QList>
#include <QString>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

struct WierszZaleglych {
    QString dni;      // days overdue
    QString tekst;    // the date, a blank and the note's cell text
    WygladKomorki wyglad;
    KluczNotatki klucz;
    QString status;
    QDate data;
};

struct ListaZaleglych {
    bool wylaczona = false;          // both settings empty: nothing was asked
    QList<WierszZaleglych> wiersze;  // one per note; the window adds the filler row
};

// The ids of a setting's list ("3;7;"), read as integers; other pieces are passed over.
QList<qint32> identyfikatoryUstawienia(const QString &lista);

ListaZaleglych KarRefreshZal(db::Database &baza, qint32 indrte, const KontekstWygladu &k, const QDate &dzis);

}  // namespace kv::scheduler
