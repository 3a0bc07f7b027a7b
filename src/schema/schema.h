#pragma once

#include "platform/db/table_def.h"

#include <QList>

namespace kv::db {
class Database;
}

namespace kv::schema {

// The structure version of the company database that this program works with; written to
// the row "KV" of dbprg.
constexpr int kStructureMajor = KORVELIN_VERSION_MAJOR;
constexpr int kStructureMinor = KORVELIN_VERSION_MINOR;
// The structure changes made within that version, numbered; a database records the last one it
// has (see storedVersion), and one that lacks a later step is older than the program and is
// brought up to it by the structure update:
//   1  the date order of the register lists: indexes on register, date, number value and
//      number, over every month and within a month.
//   2  the row identity (kRowIdentity) of correspondence entries, purchase documents, other
//      documents and notes, given to every row the tables hold.
//   3  an index on that identity in each of those tables.
//   4  an index of the representatives and of the contractors with an e-mail address in the order
//      of the export dialog's list of addressees (addressees.h).
//   5  the row identity of the database's users (dboso), given to every user stored.
//   6  the row identity of the entries of the dictionaries whose codes are typed (VAT rates,
//      payment terms, currencies, statistical classes, purchase document kinds, accounting
//      markers, holidays, periods), given to every entry stored.
//   7  the row version (kRowVersion) of the documents' and notes' tables (kvkor, zadok, kvupo,
//      kvter), and the triggers that give a row a new one at its insert and at every write of it.
constexpr int kStructureStep = 7;

// The tables, by owner (each group in its own source file).
QList<db::TableDef> systemTables();        // dbpar, dbprg, dboso, dbupr, dblnk, dbfir, swusk, rptmp
QList<db::TableDef> correspondenceTables(); // swrko, kvkor
QList<db::TableDef> contractorTables();     // swkon, swpko
QList<db::TableDef> dictionaryTables();     // the dictionaries, dboko among them
QList<db::TableDef> purchaseTables();       // swrza, zadok, zapoz
QList<db::TableDef> suiteTables();          // tables of the suite's cash and sales programs
QList<db::TableDef> otherDocumentTables();  // swrup, kvupo
QList<db::TableDef> schedulerTables();      // swrte, kvter

// Every table above, in an order in which referenced tables come first.
const db::Catalog &catalog();

}  // namespace kv::schema
