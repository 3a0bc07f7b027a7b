// Tables of the whole database: parameters, programs, users and rights,
// attached files, company data and tax offices, and the calendar
// printout table.

#include "schema/schema.h"
#include "schema/table_builders.h"

namespace kv::schema {

using namespace kv::db;

namespace {

// Named parameters of the database: one row per name; the name is the key, so
// a second row of the same name is refused (names compare without regard to case).
TableDef dbpar()
{
    TableDef t;
    t.name = QStringLiteral("dbpar");
    t.columns = {
        col::text(QStringLiteral("Indpar"), 50, true, false),
        // An empty value is a valid value ("USERED" + symbol read with an empty default).
        col::text(QStringLiteral("wartosc"), 255),
    };
    t.primaryKey = {QStringLiteral("Indpar")};
    return t;
}

// Programs of the suite that use the database; the row "KV" holds the structure
// version, written by the database wizard.
TableDef dbprg()
{
    TableDef t;
    t.name = QStringLiteral("dbprg");
    t.columns = {
        col::text(QStringLiteral("Indprg"), 2, true, false),
        col::text(QStringLiteral("Nazwa"), 50),
        col::withDefault(col::integer(QStringLiteral("VerMajor"), true), 0),
        col::withDefault(col::integer(QStringLiteral("VerMinor"), true), 0),
    };
    t.primaryKey = {QStringLiteral("Indprg")};
    return t;
}

// Users of the database. The users window shows the department only when the
// record has more than eight fields: Indkom is the ninth column with haslo, so the order
// below keeps nine fields.
TableDef dboso()
{
    TableDef t;
    t.name = QStringLiteral("dboso");
    t.columns = {
        col::text(QStringLiteral("Indoso"), 2, true, false),
        col::text(QStringLiteral("Imie"), 30),
        col::text(QStringLiteral("Nazwisko"), 20),
        col::text(QStringLiteral("Telefon"), 50),
        col::text(QStringLiteral("Email"), 50),
        col::withDefault(col::yesNo(QStringLiteral("Aktywny")), -1),
        col::yesNo(QStringLiteral("Admin")),
        // Department (swkom); 0 or Null = none, so no foreign key.
        col::longInt(QStringLiteral("Indkom")),
        // The salted password hash of platform/db/password.h, Null = no password.
        col::text(QStringLiteral("haslo"), 255),
        // A user deleted and made again under his symbol may take his rowid again: a window that
        // showed the user tells the new one apart by this.
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Indoso")};
    return t;
}

// Users of programs: at most one row per user and program. No foreign key to
// dboso: deleting a database user leaves his dbupr rows in place, and the
// built-in "AD" may have a row without a dboso row.
TableDef dbupr()
{
    TableDef t;
    t.name = QStringLiteral("dbupr");
    t.columns = {
        col::text(QStringLiteral("Indoso"), 2, true, false),
        col::text(QStringLiteral("Indprg"), 2, true, false),
        col::withDefault(col::text(QStringLiteral("Poziom"), 10), QStringLiteral("E+W")),
    };
    t.primaryKey = {QStringLiteral("Indoso"), QStringLiteral("Indprg")};
    return t;
}

// Attached files of documents. The document is named by its table code, register
// id, number and position: a polymorphic reference, so no foreign key.
TableDef dblnk()
{
    TableDef t;
    t.name = QStringLiteral("dblnk");
    t.columns = {
        col::counter(QStringLiteral("serial")),
        col::text(QStringLiteral("Kartoteka"), 20),  // a register's nazwa (20 characters)
        col::text(QStringLiteral("tablica"), 5, true, false),
        col::longInt(QStringLiteral("rejestr"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::withDefault(col::longInt(QStringLiteral("Pozycja"), true), 0),
        col::text(QStringLiteral("nazwa"), 255),
        col::memo(QStringLiteral("plik")),  // a full path may be longer than 255 characters
    };
    t.indexes = {
        {QStringLiteral("dblnk_dok"),
         {QStringLiteral("tablica"), QStringLiteral("rejestr"), QStringLiteral("Numer"),
          QStringLiteral("Pozycja")},
         false},
    };
    return t;
}

// Tax offices: read only here, kept by another program of the suite.
TableDef swusk()
{
    TableDef t;
    t.name = QStringLiteral("swusk");
    t.columns = {
        col::counter(QStringLiteral("indusk")),
        col::text(QStringLiteral("nazwa"), 100),
    };
    t.foreign = true;
    return t;
}

// Company data: one row per database, read and edited as the first row. It has no
// key.
TableDef dbfir()
{
    TableDef t;
    t.name = QStringLiteral("dbfir");
    t.columns = {
        col::yesNo(QStringLiteral("OsobaFizyczna")),
        col::text(QStringLiteral("nazwa"), 255),
        col::text(QStringLiteral("Skrot"), 60),
        col::text(QStringLiteral("NIP"), 13),
        col::text(QStringLiteral("NIPU"), 13),
        col::text(QStringLiteral("Regon"), 20),
        col::text(QStringLiteral("PESEL"), 11),
        col::date(QStringLiteral("Dataur")),
        col::text(QStringLiteral("DokRodzaj"), 20),
        col::text(QStringLiteral("DokNumer"), 20),
        col::text(QStringLiteral("Kraj"), 20),
        col::text(QStringLiteral("Wojewodztwo"), 40),
        col::text(QStringLiteral("Powiat"), 40),
        col::text(QStringLiteral("Gmina"), 40),
        col::text(QStringLiteral("Ulica"), 40),
        col::text(QStringLiteral("Nrdomu"), 10),
        col::text(QStringLiteral("Nrlokalu"), 10),
        col::text(QStringLiteral("Kod"), 10),
        col::text(QStringLiteral("Miejscowosc"), 40),
        col::text(QStringLiteral("Poczta"), 40),
        col::longInt(QStringLiteral("Indusk")),  // swusk; Null = none
        col::text(QStringLiteral("Telefon"), 150),
        col::text(QStringLiteral("Faks"), 50),
        col::text(QStringLiteral("Www"), 255),
        col::text(QStringLiteral("Email"), 255),
        col::text(QStringLiteral("Naglowek1"), 255),
        col::text(QStringLiteral("Naglowek2"), 255),
        col::text(QStringLiteral("Naglowek3"), 255),
        col::binary(QStringLiteral("Logo")),
    };
    return t;
}

// Rows of one calendar printout, in no key order.
TableDef rptmp()
{
    TableDef t;
    t.name = QStringLiteral("rptmp");
    t.columns = {
        col::integer(QStringLiteral("lp")),
        col::longInt(QStringLiteral("rejestr")),
        col::text(QStringLiteral("nazwa"), 60),
        col::memo(QStringLiteral("Pn")),
        col::memo(QStringLiteral("Wt")),
        col::memo(QStringLiteral("Sr")),
        col::memo(QStringLiteral("Cz")),
        col::memo(QStringLiteral("Pt")),
        col::memo(QStringLiteral("So")),
        col::memo(QStringLiteral("Nd")),
    };
    return t;
}

}  // namespace

QList<TableDef> systemTables()
{
    return {dbpar(), dbprg(), dboso(), dbupr(), dblnk(), swusk(), dbfir(), rptmp()};
}

}  // namespace kv::schema
