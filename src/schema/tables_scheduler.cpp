// The scheduler: registers (swrte) and notes (kvter). Other writers: the note
// commands, the reminders, the calendar and period closing. Hours and durations are GodzinyMinuty numbers (8.30 means 8:30).

#include "schema/schema.h"
#include "schema/table_builders.h"

namespace kv::schema {

namespace {

namespace col = db::col;
using db::ForeignKeyDef;
using db::IndexDef;
using db::TableDef;

// The register wizard writes every field; the defaults are those it proposes.
TableDef swrte()
{
    TableDef t;
    t.name = QStringLiteral("swrte");
    t.columns = {
        col::counter(QStringLiteral("Indrte")),
        col::text(QStringLiteral("nazwa"), 20, true, false),
        col::text(QStringLiteral("rodzaj"), 1, true, false),  // "P" public, "U" a user's
        col::memo(QStringLiteral("Indoso")),  // user symbols, each followed by ";"; "--;" for "P"
        col::withDefault(col::dbl(QStringLiteral("Godzod")), 8.0),
        col::withDefault(col::dbl(QStringLiteral("Godzdo")), 16.0),
        col::withDefault(col::dbl(QStringLiteral("Godzodstep")), 1.0),
        col::withDefault(col::longInt(QStringLiteral("WysWiersza")), 5),  // millimetres
        col::withDefault(col::yesNo(QStringLiteral("NumAuto")), -1),
        col::yesNo(QStringLiteral("NumEdycja")),
        col::withDefault(col::text(QStringLiteral("NumSzablon"), 30), QStringLiteral("Numer")),
        col::yesNo(QStringLiteral("NumMiesieczna")),
        col::longInt(QStringLiteral("Startstt")),
        col::longInt(QStringLiteral("Startrnt")),
        col::withDefault(col::dbl(QStringLiteral("Startctn")), 0.0),  // 0: no duration
    };
    t.indexes = {uniqueRegisterName(t.name)};
    return t;
}

// Keyed by register and number; a correction deletes the row and inserts it again; the
// calendar moves a note to another register under the same number.
TableDef kvter()
{
    TableDef t;
    t.name = QStringLiteral("kvter");
    t.columns = {
        col::longInt(QStringLiteral("Indrte"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::date(QStringLiteral("Data"), true),
        col::time(QStringLiteral("Godz")),
        col::dbl(QStringLiteral("CzasTrw")),
        col::longInt(QStringLiteral("Indstt"), true),
        col::longInt(QStringLiteral("Indrnt")),
        col::text(QStringLiteral("Tresc"), 255),
        col::text(QStringLiteral("Uwagi"), 255),
        col::memo(QStringLiteral("Opis")),
        col::byte(QStringLiteral("Miesiac"), true),
        col::integer(QStringLiteral("Rok"), true),
        col::text(QStringLiteral("Indoso"), 2),  // owner; Null counts as everyone's own
        col::dateTime(QStringLiteral("Datazap")),
        col::yesNo(QStringLiteral("wskzam")),
        numberValue(),
        rowIdentity(),
        rowVersion(),
    };
    t.primaryKey = {QStringLiteral("Indrte"), QStringLiteral("Numer")};
    t.unversioned = {QStringLiteral("wskzam")};
    t.indexes = documentIndexes(t.name, QStringLiteral("Indrte"));
    t.indexes << identityIndex(t.name);
    // The calendar's days and bands, the overdue list, the reminders and date ranges.
    t.indexes << IndexDef{.name = QStringLiteral("kvter_kal"),
                          .columns = {QStringLiteral("Indrte"), QStringLiteral("Data"), QStringLiteral("Godz")}};
    // The card list of one month in the order of its numbers: the month sought at once, its
    // notes read in order, never the register's other months.
    t.indexes << IndexDef{.name = QStringLiteral("kvter_miesiac"),
                          .columns = {QStringLiteral("Indrte"), QStringLiteral("Rok"), QStringLiteral("Miesiac"),
                                      QStringLiteral("Numer")}};
    t.foreignKeys = {registerReference(QStringLiteral("Indrte"), QStringLiteral("swrte"))};
    return t;
}

}  // namespace

QList<db::TableDef> schedulerTables()
{
    return {swrte(), kvter()};
}

}  // namespace kv::schema
