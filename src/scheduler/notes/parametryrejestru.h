#pragma once

// A scheduler register (a row of swrte) as its parameters dialog edits it, the checks of its
// save, the row's reading and writing and the per-user background register parameters.

#include "scheduler/notes/notatka_zapis.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::scheduler {

// The register's fields as the dialog holds them; hours are the "hh:mm" texts of its boxes.
struct ParametryRejestruTer {
    QString nazwa;
    QString rodzaj;         // "P" public, "U" only the listed users
    QString indoso;         // the users' symbols, each followed by ";"; "--;" for a public register
    QString godzOd;
    QString godzDo;
    QString godzKrok;
    qint32 wysWiersza = 0;  // millimetres
    bool numAuto = true;
    bool numEdycja = false;
    QString numSzablon;
    bool numMiesieczna = false;
    std::optional<qint32> startStt;
    std::optional<qint32> startRnt;
    QString startCtn;       // the duration's text: "1:30", or "(brak)"
};

// The list of users of a public register.
inline constexpr const char16_t *kWszyscy = u"--;";

// The register's row; nothing when there is none.
std::optional<ParametryRejestruTer> wczytajRejestrTer(db::Database &baza, qint32 indrte);

// Where a refused register save puts the focus.
enum class PoleRejestru { Brak, NumS2, GodzOd, GodzDo, GodzKrok };

struct OdmowaRejestru {
    QString tekst;
    PoleRejestru pole = PoleRejestru::Brak;
};

// The checks of the save in their order: monthly numbering needs a month in the number; the
// grid's start, end and step.
std::optional<OdmowaRejestru> sprawdzRejestrTer(const ParametryRejestruTer &p);
// Whether the grid would have so many bands that the dialog warns (the save goes on).
bool duzoOczekSiatki(const ParametryRejestruTer &p);
QString komunikatDuzoOczek();

// The register's fields as they are written (without its id): the hours and the start duration
// as the numbers of their texts ("(brak)" gives 0), "--;" as the users of a public register.
Wiersz wierszRejestruTer(const ParametryRejestruTer &p);

enum class ZapisRejestru { Zapisano, BrakWiersza, Odmowa };
struct WynikZapisuRejestru {
    ZapisRejestru wynik = ZapisRejestru::BrakWiersza;
    QString tekst;  // the row check's message
};

// Writes the register's row. A register without a row writes nothing.
WynikZapisuRejestru zapiszRejestrTer(db::Database &baza, qint32 indrte, const ParametryRejestruTer &p,
                                     const SprawdzWiersz &sprawdz = {});

// The per-user background parameters: "TerPodRejestr" or "TerPodKolor", the register's id and
// the user's symbol ("TerPodRejestr3AD").
QString kluczTerPodRejestr(qint32 indrte, const QString &symbol);
QString kluczTerPodKolor(qint32 indrte, const QString &symbol);

// The registers a user may take as a background: every other register that is public or lists
// the user.
struct RejestrNaLiscie {
    qint32 id = 0;
    QString nazwa;
};
QList<RejestrNaLiscie> rejestryPodkladowe(db::Database &baza, qint32 bezRejestru, const QString &symbol);

// Whether a register's list of users holds the symbol as one of its entries.
bool uzytkownikNaLiscie(const QString &lista, const QString &symbol);

}  // namespace kv::scheduler
