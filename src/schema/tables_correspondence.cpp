// Correspondence registers and entries, with the queries of the list,
// the editor, the numbering service and the period closing.

#include "schema/schema.h"
#include "schema/table_builders.h"

namespace kv::schema {

using namespace kv::db;

namespace {

// Registers of correspondence. The flags are never Null; the wizard leaves Sprawa to the
// default (off: for an outgoing register the parameters dialog cannot clear it).
TableDef swrko()
{
    TableDef t;
    t.name = QStringLiteral("swrko");
    t.columns = {
        col::counter(QStringLiteral("Indrko")),
        col::text(QStringLiteral("nazwa"), 20, true, false),
        col::text(QStringLiteral("rodzaj"), 1, true, false),
        col::yesNo(QStringLiteral("Roboczy")),
        col::yesNo(QStringLiteral("Poczta")),
        col::yesNo(QStringLiteral("Akceptacja")),
        col::yesNo(QStringLiteral("Sprawa")),
        col::yesNo(QStringLiteral("Odpowiedz")),
        col::yesNo(QStringLiteral("NumAuto")),
        col::yesNo(QStringLiteral("NumEdycja")),
        col::withDefault(col::text(QStringLiteral("NumSzablon"), 50), QStringLiteral("Numer")),
        col::yesNo(QStringLiteral("NumMiesieczna")),
        col::longInt(QStringLiteral("Startkom")),  // swkom; Null = none
        col::longInt(QStringLiteral("StartDotLinie")),
    };
    t.indexes = {uniqueRegisterName(t.name)};
    return t;
}

// Correspondence entries, keyed by register and number. Fields that the save writes as an
// empty text (Dotyczy, Nazkon, Adrkon, Kopie, Akceptacja) accept one and are not required.
TableDef kvkor()
{
    TableDef t;
    t.name = QStringLiteral("kvkor");
    t.columns = {
        col::longInt(QStringLiteral("Indrko"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::date(QStringLiteral("Data"), true),
        col::integer(QStringLiteral("Rok"), true),
        col::byte(QStringLiteral("Miesiac"), true),
        col::text(QStringLiteral("Numdok"), 50),
        col::date(QStringLiteral("Datadok")),
        col::text(QStringLiteral("Dotyczy"), 255),
        col::yesNo(QStringLiteral("Wymwyj")),
        col::longInt(QStringLiteral("Indkom"), true),
        col::memo(QStringLiteral("Kopie")),  // department ids, each followed by ";"
        col::date(QStringLiteral("Termspr")),
        col::date(QStringLiteral("Dataspr")),
        col::longInt(QStringLiteral("Indkon")),  // swkon; Null when typed, not chosen
        col::text(QStringLiteral("Nazkon"), 255),
        col::text(QStringLiteral("Adrkon"), 255),
        col::text(QStringLiteral("Uwagi"), 255),
        col::currency(QStringLiteral("Wartosc")),
        col::dbl(QStringLiteral("Waga")),
        col::currency(QStringLiteral("Pobranie")),
        col::text(QStringLiteral("NumNad"), 20),
        col::currency(QStringLiteral("Oplata")),
        col::longInt(QStringLiteral("Indrpp")),  // swrpp; Null = none
        col::longInt(QStringLiteral("OdpIndrko")),
        col::text(QStringLiteral("OdpNumer"), 20),
        col::longInt(QStringLiteral("WymIndrko")),
        col::text(QStringLiteral("WymNumer"), 20),
        col::yesNo(QStringLiteral("WymOdp")),
        col::text(QStringLiteral("Indoso"), 2, true, false),
        col::text(QStringLiteral("Akceptacja"), 30),  // symbol, short date, short time
        col::dateTime(QStringLiteral("Datazap"), true),
        col::integer(QStringLiteral("Zalacznik")),  // Null when no attachment
        col::yesNo(QStringLiteral("wskzam")),
        numberValue(),
        rowIdentity(),
        rowVersion(),
    };
    t.primaryKey = {QStringLiteral("Indrko"), QStringLiteral("Numer")};
    // The links of replies and answered entries follow the entries they name.
    t.unversioned = {QStringLiteral("OdpIndrko"), QStringLiteral("OdpNumer"), QStringLiteral("WymIndrko"), QStringLiteral("WymNumer"),
                     QStringLiteral("wskzam")};
    // The list of a register, newest first, the last number of a month or a year, the date
    // (closing and reopening a day).
    t.indexes = documentIndexes(t.name, QStringLiteral("Indrko"));
    t.indexes << identityIndex(t.name);
    t.indexes << numberOrderIndex(t.name, QStringLiteral("Indrko"));
    t.indexes += dateOrderIndexes(t.name, QStringLiteral("Indrko"));
    t.indexes += {
        // The register's most frequent subjects offered by the editor.
        {QStringLiteral("kvkor_dot"), {QStringLiteral("Indrko"), QStringLiteral("Dotyczy")}, false},
        {QStringLiteral("kvkor_kom"), {QStringLiteral("Indkom")}, false},
        {QStringLiteral("kvkor_kon"), {QStringLiteral("Indkon")}, false},
        // Clearing the reply links when an entry is deleted.
        {QStringLiteral("kvkor_odp"), {QStringLiteral("OdpIndrko"), QStringLiteral("OdpNumer")}, false},
        {QStringLiteral("kvkor_wym"), {QStringLiteral("WymIndrko"), QStringLiteral("WymNumer")}, false},
    };
    t.foreignKeys = {
        // A register is deleted only after its entries.
        {{QStringLiteral("Indrko")}, QStringLiteral("swrko"), {QStringLiteral("Indrko")},
         ForeignKeyDef::OnDelete::Restrict},
        // Every entry has a department and the list joins on it: deleting a department in use
        // would hide its entries.
        {{QStringLiteral("Indkom")}, QStringLiteral("swkom"), {QStringLiteral("Indkom")},
         ForeignKeyDef::OnDelete::Restrict},
    };
    return t;
}

}  // namespace

QList<TableDef> correspondenceTables()
{
    return {swrko(), kvkor()};
}

}  // namespace kv::schema
