// Contractors and their representatives, read also by the correspondence serial
// entry, the contractor import and the reports.

#include "schema/addressees.h"
#include "schema/schema.h"

namespace kv::schema {

using namespace kv::db;

namespace {

// Contractors, in the order in which the contractor editor writes the fields. The group is
// required (the editor and the import insist on it) and the lists join on it, so deleting a
// group in use is refused rather than hiding its contractors.
TableDef swkon()
{
    TableDef t;
    t.name = QStringLiteral("swkon");
    t.columns = {
        col::counter(QStringLiteral("indkon")),
        col::text(QStringLiteral("symbol"), 20),
        col::withDefault(col::yesNo(QStringLiteral("Aktywny")), -1),
        col::longInt(QStringLiteral("Indgko"), true),
        // Sales price level 0 to 3; the import leaves it to this default.
        col::withDefault(col::byte(QStringLiteral("Poziom")), 0),
        col::longInt(QStringLiteral("Indfpl")),  // swfpl; Null = none
        col::text(QStringLiteral("SymIde"), 10),  // "NIP", "REGON"/"Regon", "PESEL" or Null
        col::text(QStringLiteral("NumIde"), 20),
        // Required: the import's column A "must hold data" and the name is what every list
        // and document shows.
        col::text(QStringLiteral("nazwa"), 255, true, false),
        col::text(QStringLiteral("Skrot"), 60),
        col::text(QStringLiteral("Kod"), 10),
        col::text(QStringLiteral("Miejscowosc"), 40),
        col::text(QStringLiteral("Ulica"), 40),
        col::text(QStringLiteral("Nrdomu"), 15),
        col::text(QStringLiteral("Bank"), 60),
        col::text(QStringLiteral("RachLk"), 2),
        col::text(QStringLiteral("RachBank"), 8),
        col::text(QStringLiteral("Rachunek"), 60),
        col::withDefault(col::integer(QStringLiteral("TerDni"), true), 0),  // never Null
        // An empty text stays empty (not Null).
        col::withDefault(col::text(QStringLiteral("TerPlat"), 30), QStringLiteral("[data]")),
        col::text(QStringLiteral("NumZew"), 20),
        col::text(QStringLiteral("Telefon"), 150),
        col::text(QStringLiteral("Faks"), 50),
        col::text(QStringLiteral("Www"), 255),
        col::text(QStringLiteral("Email"), 255),
        col::text(QStringLiteral("Uwagi"), 255),
        col::text(QStringLiteral("Indoso"), 2, true, false),
        col::dateTime(QStringLiteral("Datazap"), true),
    };
    t.indexes = {
        {QStringLiteral("swkon_gko"), {QStringLiteral("Indgko")}, false},
        // The duplicate questions of a new contractor (by name, by identification number) and
        // the import's difference test (by external number).
        {QStringLiteral("swkon_nazwa"), {QStringLiteral("nazwa")}, false},
        {QStringLiteral("swkon_numide"), {QStringLiteral("NumIde")}, false},
        {QStringLiteral("swkon_numzew"), {QStringLiteral("NumZew")}, false},
        // The export dialog's addressees.
        addresseeIndex(t.name, kContractorAddressee),
    };
    t.foreignKeys = {
        {{QStringLiteral("Indgko")}, QStringLiteral("swgko"), {QStringLiteral("Indgko")},
         ForeignKeyDef::OnDelete::Restrict},
    };
    return t;
}

// Representatives. Indkon may hold 0 (no contractor) and a deleted contractor's
// representatives keep its id, so there is no foreign key to swkon; the group is
// optional. The address columns are read by the correspondence serial entry to
// representatives.
TableDef swpko()
{
    TableDef t;
    t.name = QStringLiteral("swpko");
    t.columns = {
        col::counter(QStringLiteral("Indpko")),
        col::longInt(QStringLiteral("Indkon")),
        col::longInt(QStringLiteral("Indgpk")),
        col::text(QStringLiteral("Imie"), 255),
        col::text(QStringLiteral("nazwisko"), 255),
        col::text(QStringLiteral("Stanowisko"), 24),
        col::text(QStringLiteral("Telefon"), 255),
        col::text(QStringLiteral("Email"), 255),
        col::memo(QStringLiteral("Uwagi")),
        col::text(QStringLiteral("Indoso"), 2, true, false),
        col::dateTime(QStringLiteral("Datazap"), true),
        col::text(QStringLiteral("Kod"), 10),
        col::text(QStringLiteral("Miejscowosc"), 40),
        col::text(QStringLiteral("Ulica"), 40),
        col::text(QStringLiteral("Nrdomu"), 15),
    };
    t.indexes = {
        // The contractor editor's list of its representatives, by surname.
        {QStringLiteral("swpko_kon"), {QStringLiteral("Indkon"), QStringLiteral("nazwisko")}, false},
        {QStringLiteral("swpko_gpk"), {QStringLiteral("Indgpk")}, false},
        addresseeIndex(t.name, kRepresentativeAddressee),
    };
    return t;
}

}  // namespace

QList<TableDef> contractorTables()
{
    return {swkon(), swpko()};
}

}  // namespace kv::schema
