// The purchase documents register: registers (swrza), documents (zadok) and their amounts per
// VAT rate (zapoz). Other writers: the move and copy between registers and period closing.

#include "schema/schema.h"
#include "schema/table_builders.h"

namespace kv::schema {

namespace {

namespace col = db::col;
using db::ForeignKeyDef;
using db::IndexDef;
using db::TableDef;

// The register wizard writes nazwa, rodzaj, the options, the numbering and StartDok,
// Startfpl, StartDotLinie, Indwal; the rest takes the defaults below. The start values, the
// cash-link ids and Indwal accept Null.
TableDef swrza()
{
    TableDef t;
    t.name = QStringLiteral("swrza");
    t.columns = {
        col::counter(QStringLiteral("Indrza")),
        col::text(QStringLiteral("nazwa"), 20, true, false),
        col::text(QStringLiteral("rodzaj"), 1, true, false),  // "V", "R" or "O"
        col::yesNo(QStringLiteral("Roboczy")),
        col::memo(QStringLiteral("Dokumenty")),  // swdza codes, each followed by ";"
        col::yesNo(QStringLiteral("StawkiVAT")),
        col::yesNo(QStringLiteral("termin")),
        col::yesNo(QStringLiteral("wyroznik")),
        col::yesNo(QStringLiteral("wyroznik2")),
        col::yesNo(QStringLiteral("Zatwierdzanie")),
        col::text(QStringLiteral("Indwal"), 3),  // swwal code, "..." any currency, Null none
        col::yesNo(QStringLiteral("NumAuto")),
        col::yesNo(QStringLiteral("NumEdycja")),
        col::withDefault(col::text(QStringLiteral("NumSzablon"), 30), QStringLiteral("Numer")),
        col::yesNo(QStringLiteral("NumMiesieczna")),
        col::text(QStringLiteral("StartDok"), 5),
        col::longInt(QStringLiteral("Startfpl")),
        col::longInt(QStringLiteral("Startkom")),
        col::text(QStringLiteral("Startwal"), 3),
        col::text(QStringLiteral("Startwks"), 3),
        col::withDefault(col::longInt(QStringLiteral("StartDotLinie")), 0),
        col::longInt(QStringLiteral("KasaIndrka")),
        col::longInt(QStringLiteral("KasaKPIndopk")),
        col::longInt(QStringLiteral("KasaKWIndopk")),
        col::yesNo(QStringLiteral("KasaAutoMod")),
    };
    t.indexes = {uniqueRegisterName(t.name)};
    return t;
}

// Keyed by register and number. A correction deletes the row and inserts it again; the rate rows go with a deleted document through the cascade of zapoz.
TableDef zadok()
{
    TableDef t;
    t.name = QStringLiteral("zadok");
    t.columns = {
        col::longInt(QStringLiteral("Indrza"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::date(QStringLiteral("Data"), true),
        col::byte(QStringLiteral("Miesiac"), true),
        col::integer(QStringLiteral("Rok"), true),
        col::text(QStringLiteral("Inddok"), 5, true, false),
        col::text(QStringLiteral("Numdok"), 30, true, false),
        col::date(QStringLiteral("Datawyst"), true),
        col::date(QStringLiteral("Datasprz")),
        col::text(QStringLiteral("Dotyczy"), 255),
        col::yesNo(QStringLiteral("Wymwyj")),
        col::longInt(QStringLiteral("Zalacznik")),  // Null when no file is attached
        col::withDefault(col::currency(QStringLiteral("WartNetto")), 0),
        col::withDefault(col::currency(QStringLiteral("WartVAT")), 0),
        col::withDefault(col::currency(QStringLiteral("WartBrutto")), 0),
        col::text(QStringLiteral("Indwal"), 3),  // Null in older rows reads as "PLN"
        col::withDefault(col::currency(QStringLiteral("Zaplacono")), 0),
        col::date(QStringLiteral("Datazaplaty")),
        col::longInt(QStringLiteral("Indfpl")),
        col::date(QStringLiteral("TerPlat")),
        col::text(QStringLiteral("Indwks"), 3),
        col::yesNo(QStringLiteral("Ksiega")),
        col::yesNo(QStringLiteral("RejVAT")),
        col::withDefault(col::byte(QStringLiteral("MiesVAT")), 0),
        col::withDefault(col::integer(QStringLiteral("RokVAT")), 0),
        col::text(QStringLiteral("Indwks2"), 3),
        col::withDefault(col::longInt(QStringLiteral("Indkon"), true), 0),  // 0: no contractor
        col::text(QStringLiteral("Nazkon"), 255),
        col::text(QStringLiteral("Adrkon"), 255),
        col::text(QStringLiteral("Idekon"), 30),
        col::longInt(QStringLiteral("Indkom")),
        col::text(QStringLiteral("Uwagi"), 255),
        col::text(QStringLiteral("ZatwMer"), 50),
        col::text(QStringLiteral("ZatwZap"), 50),
        col::text(QStringLiteral("Indoso"), 2),
        col::dateTime(QStringLiteral("Datazap")),
        col::yesNo(QStringLiteral("wskzam")),
        numberValue(),
        rowIdentity(),
        rowVersion(),
    };
    t.primaryKey = {QStringLiteral("Indrza"), QStringLiteral("Numer")};
    t.unversioned = {QStringLiteral("wskzam")};
    t.indexes = documentIndexes(t.name, QStringLiteral("Indrza"));
    t.indexes << identityIndex(t.name);
    t.indexes << numberOrderIndex(t.name, QStringLiteral("Indrza"));
    t.indexes += dateOrderIndexes(t.name, QStringLiteral("Indrza"));
    // The contractor join and reports, the check for the same seller's document; payment lists
    // by due date.
    t.indexes << IndexDef{.name = QStringLiteral("zadok_kon"), .columns = {QStringLiteral("Indkon"), QStringLiteral("Numdok")}}
              << IndexDef{.name = QStringLiteral("zadok_ter"), .columns = {QStringLiteral("TerPlat")}};
    t.foreignKeys = {registerReference(QStringLiteral("Indrza"), QStringLiteral("swrza"))};
    return t;
}

// One row per VAT rate used on a document.
TableDef zapoz()
{
    TableDef t;
    t.name = QStringLiteral("zapoz");
    t.columns = {
        col::longInt(QStringLiteral("Indrza"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::text(QStringLiteral("Indvat"), 5, true, false),
        col::text(QStringLiteral("Inddok"), 5, true, false),
        col::date(QStringLiteral("Data"), true),
        col::byte(QStringLiteral("Miesiac"), true),
        col::integer(QStringLiteral("Rok"), true),
        col::withDefault(col::currency(QStringLiteral("WartNetto")), 0),
        col::withDefault(col::currency(QStringLiteral("WartVAT")), 0),
        col::withDefault(col::currency(QStringLiteral("WartBrutto")), 0),
        col::text(QStringLiteral("Uwagi"), 255),
        col::yesNo(QStringLiteral("RejVAT")),
        col::withDefault(col::byte(QStringLiteral("MiesVAT")), 0),
        col::withDefault(col::integer(QStringLiteral("RokVAT")), 0),
    };
    t.primaryKey = {QStringLiteral("Indrza"), QStringLiteral("Numer"), QStringLiteral("Indvat")};
    // The save deletes the zadok row before the rate rows: a cascade keeps
    // that order working; the list and the wizard delete the rate rows themselves as well.
    t.foreignKeys = {
        ForeignKeyDef{.columns = {QStringLiteral("Indrza"), QStringLiteral("Numer")},
                      .refTable = QStringLiteral("zadok"),
                      .refColumns = {QStringLiteral("Indrza"), QStringLiteral("Numer")},
                      .onDelete = ForeignKeyDef::OnDelete::Cascade},
    };
    return t;
}

}  // namespace

QList<db::TableDef> purchaseTables()
{
    return {swrza(), zadok(), zapoz()};
}

}  // namespace kv::schema
