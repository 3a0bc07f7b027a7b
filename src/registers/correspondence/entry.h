#pragma once

// One correspondence entry, a row of kvkor, as the list, the editor and the save share it, and
// the row's values as they are written: optional texts Null when empty, the texts the list shows
// empty rather than Null, the dispatch and reply fields only for a register recording them.

#include "lists/records.h"
#include "lists/row_version.h"
#include "platform/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace kv::db {
class Database;
}

namespace kv::registers {

struct KorEntry {
    qint32 Indrko = 0;
    QString Numer;
    QDate Data;  // Rok and Miesiac follow it
    QString Numdok;
    QDate Datadok;
    QString Dotyczy;
    bool Wymwyj = false;
    qint32 Indkom = 0;
    QString Kopie;  // department ids, each followed by ";"
    QDate Termspr;
    QDate Dataspr;
    std::optional<qint32> Indkon;
    QString Nazkon;
    QString Adrkon;
    QString Uwagi;
    std::optional<Money> Wartosc;
    std::optional<double> Waga;
    std::optional<Money> Pobranie;
    QString NumNad;
    std::optional<Money> Oplata;
    std::optional<qint32> Indrpp;
    std::optional<qint32> OdpIndrko;
    QString OdpNumer;
    std::optional<qint32> WymIndrko;
    QString WymNumer;
    bool WymOdp = false;
    QString Indoso;
    QString Akceptacja;
    QDateTime Datazap;
    int Zalacznik = 0;  // attached files
    bool wskzam = false;
};

// The register options that decide which fields are written.
struct KorEntryOptions {
    bool Poczta = false;
    bool Odpowiedz = false;
};

// The fields of the row as they are written, in the table's order (wskzam is left to the
// table's default).
lists::FieldValues korEntryFields(const KorEntry &entry, const KorEntryOptions &options);

// The entry of that key; nothing when there is none. Fails (db::Error) on a database error.
std::optional<KorEntry> readKorEntry(db::Database &database, qint32 indrko, const QString &number);

// How the versions of stored entries are told apart (what the editor's save and the list's
// commands read of them).
const lists::VersionedTable &korEntryVersions();

}  // namespace kv::registers
