// The other-documents register: registers (swrup) and documents (kvupo). Other writers: the
// move and copy between registers and period closing.

#include "schema/schema.h"
#include "schema/table_builders.h"

namespace kv::schema {

namespace {

namespace col = db::col;
using db::ForeignKeyDef;
using db::IndexDef;
using db::TableDef;

// The register wizard writes neither Zatwierdzanie nor StartDotLinie (read as False and 0).
TableDef swrup()
{
    TableDef t;
    t.name = QStringLiteral("swrup");
    t.columns = {
        col::counter(QStringLiteral("Indrup")),
        col::text(QStringLiteral("nazwa"), 20, true, false),
        col::text(QStringLiteral("rodzaj"), 1, true, false),  // "O", "W", "U" or "I"
        col::yesNo(QStringLiteral("Roboczy")),
        col::yesNo(QStringLiteral("Przekaz")),
        col::memo(QStringLiteral("Dokumenty")),  // swszu ids, each followed by ";"
        col::yesNo(QStringLiteral("Zatwierdzanie")),
        col::yesNo(QStringLiteral("NumAuto")),
        col::yesNo(QStringLiteral("NumEdycja")),
        col::withDefault(col::text(QStringLiteral("NumSzablon"), 30), QStringLiteral("Numer")),
        col::yesNo(QStringLiteral("NumMiesieczna")),
        col::withDefault(col::longInt(QStringLiteral("Startszu")), 0),  // 0: none
        col::withDefault(col::longInt(QStringLiteral("StartDotLinie")), 0),
    };
    t.indexes = {uniqueRegisterName(t.name)};
    return t;
}

// Keyed by register and number; a correction deletes the row and inserts it again.
TableDef kvupo()
{
    TableDef t;
    t.name = QStringLiteral("kvupo");
    t.columns = {
        col::longInt(QStringLiteral("Indrup"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::date(QStringLiteral("Data"), true),
        col::byte(QStringLiteral("Miesiac"), true),
        col::integer(QStringLiteral("Rok"), true),
        col::text(QStringLiteral("Numdok"), 50),
        col::date(QStringLiteral("Datawaz")),
        col::text(QStringLiteral("Dotyczy"), 255),
        col::longInt(QStringLiteral("Indkom")),
        col::longInt(QStringLiteral("Indszu"), true),
        col::longInt(QStringLiteral("Indkon")),  // Null when no contractor was chosen
        col::text(QStringLiteral("Osokon"), 50),
        col::text(QStringLiteral("Idekon"), 30),
        col::text(QStringLiteral("Nazkon"), 255),
        col::text(QStringLiteral("Adrkon"), 255),
        col::memo(QStringLiteral("Tresc")),  // RTF source
        col::yesNo(QStringLiteral("Edycja")),
        col::text(QStringLiteral("ZatwMer"), 255),
        col::text(QStringLiteral("ZatwZap"), 255),
        col::text(QStringLiteral("Uwagi"), 255),
        col::text(QStringLiteral("Indoso"), 2),
        col::dateTime(QStringLiteral("Datazap")),
        col::longInt(QStringLiteral("Zalacznik")),  // Null when no file is attached
        col::yesNo(QStringLiteral("wskzam")),
        numberValue(),
        rowIdentity(),
        rowVersion(),
    };
    t.primaryKey = {QStringLiteral("Indrup"), QStringLiteral("Numer")};
    t.unversioned = {QStringLiteral("wskzam")};
    t.indexes = documentIndexes(t.name, QStringLiteral("Indrup"));
    t.indexes << identityIndex(t.name);
    t.indexes << numberOrderIndex(t.name, QStringLiteral("Indrup"));
    t.indexes += dateOrderIndexes(t.name, QStringLiteral("Indrup"));
    // The list of one month in the order of its numbers: the month sought at once, its documents
    // read in order, never the register's other months.
    t.indexes << IndexDef{.name = QStringLiteral("kvupo_miesiac"),
                          .columns = {QStringLiteral("Indrup"), QStringLiteral("Rok"), QStringLiteral("Miesiac"),
                                      QStringLiteral("Numer")}};
    t.foreignKeys = {registerReference(QStringLiteral("Indrup"), QStringLiteral("swrup"))};
    return t;
}

}  // namespace

QList<db::TableDef> otherDocumentTables()
{
    return {swrup(), kvupo()};
}

}  // namespace kv::schema
