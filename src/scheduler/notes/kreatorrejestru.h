#pragma once

// The rules of the scheduler register wizard: its hour checks, the example numbers, the two
// summaries, the new register's row and the deletion of a register with its notes. No widgets.

#include "scheduler/notes/notatka_zapis.h"
#include "scheduler/notes/parametryrejestru.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The checks of the page "Godziny" on the texts of its three boxes: a grid that starts at 0:00
// is refused here (the parameters dialog accepts it).
std::optional<OdmowaRejestru> sprawdzGodzinyKreatora(const QString &od, const QString &do_, const QString &krok);

// "Przykładowe numery:", a line break and four numbers of the template joined by "; ": 1 and 2
// for today, then 1 and 2 (monthly numbering) or 3 and 4 (yearly) for today plus 28 days.
QString przykladoweNumery(const QString &szablon, bool miesieczna, const QDate &dzis);

// What the summary of a creation shows, as the wizard's controls show it.
struct PodsumowanieKreatora {
    QString nazwa;
    QString rodzajTekst;  // the kind's shown text
    QString indoso;       // the users' list as it will be stored
    QString godzOd, godzDo, godzKrok;
    bool numAuto = true;
    bool numEdycja = false;
    QString czesc2Kod, czesc2Tekst;  // the second number part's code and shown text
    QString czesc3Kod, czesc3Tekst;
    QString tekstNumeru;              // the free text of the number
    QString statusTekst;              // the start status's shown text
};
QString podsumowanieTworzenia(const PodsumowanieKreatora &p);
QString podsumowanieUsuwania(const QString &nazwa, qint32 liczbaNotatek);

enum class Utworzenie { Utworzono, NazwaZajeta, Odmowa };
struct WynikUtworzenia {
    Utworzenie wynik = Utworzenie::Odmowa;
    QString tekst;     // the row check's message
    qint32 indrte = 0;  // the new register's id
};

// Creates the register from the wizard's choices (wierszRejestruTer); a name used by another register (in any case) is refused. A database
// error is thrown.
WynikUtworzenia utworzRejestrTer(db::Database &baza, const ParametryRejestruTer &p, const SprawdzWiersz &sprawdz = {});

// Why the register may not be deleted now: a note of a closed month (which the card list does
// not delete either); nothing when it may.
std::optional<QString> odmowaUsunieciaRejestru(db::Database &baza, qint32 indrte);

// Deletes the register's notes and its row together, in one transaction. A database error is
// thrown and nothing is deleted.
void usunRejestrTer(db::Database &baza, qint32 indrte);

}  // namespace kv::scheduler
