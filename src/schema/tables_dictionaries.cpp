// The seventeen dictionaries. Dictionary names are not unique: two entries of one name may
// stand. A deletion is refused
// only where a register's foreign key names the dictionary (see the register tables).
// An entry whose code the user types may be deleted and made again under its code, and take the
// old entry's rowid: such a table carries a row identity, by which a window that showed the old
// entry tells the new one apart. A counter is never given again.

#include "schema/schema.h"
#include "schema/table_builders.h"

namespace kv::schema {

using namespace kv::db;

namespace {

// A dictionary of a counter key and a name.
// Names of the entries that lists and combos show alone are required.
TableDef nameDictionary(const QString &table, const QString &key, int nameSize)
{
    TableDef t;
    t.name = table;
    t.columns = {
        col::counter(key),
        col::text(QStringLiteral("nazwa"), nameSize, true, false),
    };
    return t;
}

// Accounting periods: one row per month and year. The key is listed year first
// so that the newest-first lists (ORDER BY rok DESC, miesiac DESC) read it in order.
TableDef dboko()
{
    TableDef t;
    t.name = QStringLiteral("dboko");
    t.columns = {
        col::byte(QStringLiteral("Miesiac"), true),
        col::integer(QStringLiteral("Rok"), true),
        col::text(QStringLiteral("nazwa"), 20),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Rok"), QStringLiteral("Miesiac")};
    return t;
}

// Holidays: at most one row per date.
TableDef swdns()
{
    TableDef t;
    t.name = QStringLiteral("swdns");
    t.columns = {
        col::date(QStringLiteral("data"), true),
        col::text(QStringLiteral("nazwa"), 30),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("data")};
    return t;
}

// Payment methods.
TableDef swfpl()
{
    TableDef t = nameDictionary(QStringLiteral("swfpl"), QStringLiteral("Indfpl"), 30);
    t.columns << col::yesNo(QStringLiteral("AutoRozlicz")) << col::yesNo(QStringLiteral("BezTerminu"));
    return t;
}

// Payment terms: the number of days is the key, typed by the user.
TableDef swdni()
{
    TableDef t;
    t.name = QStringLiteral("swdni");
    t.columns = {
        col::longInt(QStringLiteral("Inddni"), true),
        col::text(QStringLiteral("nazwa"), 30),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Inddni")};
    return t;
}

// VAT rates: the symbol is the key; the rate is needed for every VAT line.
TableDef swvat()
{
    TableDef t;
    t.name = QStringLiteral("swvat");
    t.columns = {
        col::text(QStringLiteral("Indvat"), 5, true, false),
        col::text(QStringLiteral("nazwa"), 30),
        col::dbl(QStringLiteral("wartosc"), true),
        col::yesNo(QStringLiteral("Wymksp")),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Indvat")};
    return t;
}

// Currencies.
TableDef swwal()
{
    TableDef t;
    t.name = QStringLiteral("swwal");
    t.columns = {
        col::text(QStringLiteral("Indwal"), 3, true, false),
        col::text(QStringLiteral("nazwa"), 20),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Indwal")};
    return t;
}

// Departments.
TableDef swkom()
{
    TableDef t = nameDictionary(QStringLiteral("swkom"), QStringLiteral("Indkom"), 20);
    t.columns << col::text(QStringLiteral("Email"), 255);
    return t;
}

// Accounting markers: one set per program code; a code is unique within a set.
TableDef swwks()
{
    TableDef t;
    t.name = QStringLiteral("swwks");
    t.columns = {
        col::text(QStringLiteral("Indprg"), 2, true, false),
        col::text(QStringLiteral("Indwks"), 3, true, false),
        col::text(QStringLiteral("nazwa"), 30),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Indprg"), QStringLiteral("Indwks")};
    return t;
}

// Purchase document kinds.
TableDef swdza()
{
    TableDef t;
    t.name = QStringLiteral("swdza");
    t.columns = {
        col::text(QStringLiteral("Inddok"), 5, true, false),
        col::text(QStringLiteral("nazwa"), 30, true, false),
        col::yesNo(QStringLiteral("DokVAT")),
        col::yesNo(QStringLiteral("Ksiega")),
        col::yesNo(QStringLiteral("RejVAT")),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Inddok")};
    return t;
}

// Other-document templates: the content is RTF of any length.
TableDef swszu()
{
    TableDef t = nameDictionary(QStringLiteral("swszu"), QStringLiteral("Indszu"), 20);
    t.columns << col::memo(QStringLiteral("Tresc"));
    return t;
}

// Statistical classifications.
TableDef swksp()
{
    TableDef t;
    t.name = QStringLiteral("swksp");
    t.columns = {
        col::text(QStringLiteral("Indksp"), 10, true, false),
        col::text(QStringLiteral("nazwa"), 50),
        rowIdentity(),
    };
    t.primaryKey = {QStringLiteral("Indksp")};
    return t;
}

// Own bank accounts; RachLk and RachBank as in swkon.
TableDef swrch()
{
    TableDef t = nameDictionary(QStringLiteral("swrch"), QStringLiteral("Indrch"), 30);
    t.columns << col::text(QStringLiteral("Bank"), 50) << col::text(QStringLiteral("Rachunek"), 50)
              << col::text(QStringLiteral("RachLk"), 2) << col::text(QStringLiteral("RachBank"), 8);
    return t;
}

}  // namespace

QList<TableDef> dictionaryTables()
{
    return {
        nameDictionary(QStringLiteral("swgpk"), QStringLiteral("Indgpk"), 20),
        nameDictionary(QStringLiteral("swrpp"), QStringLiteral("Indrpp"), 20),
        nameDictionary(QStringLiteral("swstt"), QStringLiteral("Indstt"), 20),
        nameDictionary(QStringLiteral("swrnt"), QStringLiteral("Indrnt"), 30),
        nameDictionary(QStringLiteral("swgko"), QStringLiteral("Indgko"), 20),
        dboko(),
        swdns(),
        swfpl(),
        swdni(),
        swvat(),
        swwal(),
        swkom(),
        swwks(),
        swdza(),
        swszu(),
        swksp(),
        swrch(),
    };
}

}  // namespace kv::schema
