// Tables of the suite's other programs that this program reads (and, in the cash link of
// purchase documents, writes): the cash program (swrka, swopk, kadok), the sales program (swrsp, fadok,
// fapoz), the bank program's statement rows (bapoz) and umrch. Only the fields that this
// program uses are defined; the owning programs define the rest. No foreign keys and no unique keys: their rules are the
// owning programs'.

#include "schema/schema.h"

namespace kv::schema {

namespace {

namespace col = db::col;
using db::IndexDef;
using db::TableDef;

TableDef suiteTable(const QString &name)
{
    TableDef t;
    t.name = name;
    t.foreign = true;
    return t;
}

// Cash registers: the parameters dialog's combo and the numbering of kadok.
TableDef swrka()
{
    TableDef t = suiteTable(QStringLiteral("swrka"));
    t.columns = {
        col::counter(QStringLiteral("indrka")),
        col::text(QStringLiteral("nazwa"), 20),
        col::yesNo(QStringLiteral("NumAuto")),
        col::yesNo(QStringLiteral("NumEdycja")),
        col::withDefault(col::text(QStringLiteral("NumSzablon"), 30), QStringLiteral("Numer")),
        col::yesNo(QStringLiteral("NumMiesieczna")),
    };
    return t;
}

// Cash operations: the KP and KW combos of the parameters dialog.
TableDef swopk()
{
    TableDef t = suiteTable(QStringLiteral("swopk"));
    t.columns = {
        col::counter(QStringLiteral("indopk")),
        col::text(QStringLiteral("nazwa"), 50),
        col::text(QStringLiteral("rodzaj"), 2),  // "KP" or "KW"
    };
    return t;
}

// Cash documents, numbered within their cash register.
TableDef kadok()
{
    TableDef t = suiteTable(QStringLiteral("kadok"));
    t.columns = {
        col::longInt(QStringLiteral("indrka"), true),
        col::text(QStringLiteral("numer"), 20, true, false),
        col::date(QStringLiteral("data")),
        col::byte(QStringLiteral("Miesiac")),
        col::integer(QStringLiteral("Rok")),
        col::text(QStringLiteral("Inddok"), 5),  // "KP" or "KW"
        col::longInt(QStringLiteral("Indopk")),
        col::text(QStringLiteral("Dotyczy"), 255),
        col::longInt(QStringLiteral("Indkon")),
        col::text(QStringLiteral("Nazkon"), 255),
        col::currency(QStringLiteral("SaldoPocz")),
        col::currency(QStringLiteral("Wn")),
        col::currency(QStringLiteral("Ma")),
        col::currency(QStringLiteral("SaldoKonc")),
        col::text(QStringLiteral("Indoso"), 2),
        col::dateTime(QStringLiteral("Datazap")),
        col::text(QStringLiteral("ZRodzaj"), 3),  // "ZAK", "SPR", "RUM"
        col::longInt(QStringLiteral("ZRejestr")),
        col::text(QStringLiteral("ZNumer"), 20),
        col::text(QStringLiteral("Uwagi"), 255),
        col::text(QStringLiteral("Numrap"), 20),
        col::yesNo(QStringLiteral("Wskzam")),
    };
    t.primaryKey = {QStringLiteral("indrka"), QStringLiteral("numer")};
    t.indexes = {
        IndexDef{.name = QStringLiteral("kadok_num"),
                 .columns = {QStringLiteral("indrka"), QStringLiteral("Rok"),
                             QStringLiteral("Miesiac"), QStringLiteral("val(numer) DESC")}},
        // The last number of a year, for numbering that restarts every year.
        IndexDef{.name = QStringLiteral("kadok_rok"),
                 .columns = {QStringLiteral("indrka"), QStringLiteral("Rok"), QStringLiteral("val(numer) DESC")}},
        // The cash documents that settle a given document.
        IndexDef{.name = QStringLiteral("kadok_zdok"),
                 .columns = {QStringLiteral("ZRejestr"), QStringLiteral("ZNumer")}},
    };
    return t;
}

// Bank statement rows: summed by the paid-amount recomputation when the bank program is on.
// Their key is the bank program's; none of its fields is used here, so the table has none.
TableDef bapoz()
{
    TableDef t = suiteTable(QStringLiteral("bapoz"));
    t.columns = {
        col::currency(QStringLiteral("Wn")),
        col::currency(QStringLiteral("Ma")),
        col::text(QStringLiteral("ZRodzaj"), 3),
        col::longInt(QStringLiteral("ZRejestr")),
        col::text(QStringLiteral("ZNumer"), 20),
    };
    return t;
}

// Documents whose paid amount the cash link recomputes for the kind "RUM".
TableDef umrch()
{
    TableDef t = suiteTable(QStringLiteral("umrch"));
    t.columns = {
        col::longInt(QStringLiteral("indrum"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::currency(QStringLiteral("Zaplacono")),
        col::dateTime(QStringLiteral("datazap")),
    };
    t.primaryKey = {QStringLiteral("indrum"), QStringLiteral("Numer")};
    return t;
}

// Sales registers: the sales picker's register combo and its column layout.
TableDef swrsp()
{
    TableDef t = suiteTable(QStringLiteral("swrsp"));
    t.columns = {
        col::counter(QStringLiteral("indrsp")),
        col::text(QStringLiteral("nazwa"), 20),
        col::text(QStringLiteral("PodstawaVAT"), 10),  // "NETTO" for net prices
        col::text(QStringLiteral("SposobVAT"), 10),    // "STOPKA": VAT on the total
    };
    return t;
}

// Sales documents, keyed by register and number.
TableDef fadok()
{
    TableDef t = suiteTable(QStringLiteral("fadok"));
    t.columns = {
        col::longInt(QStringLiteral("Indrsp"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::text(QStringLiteral("Inddok"), 5),
        col::date(QStringLiteral("Datawyst")),
        col::longInt(QStringLiteral("indkon")),
        col::currency(QStringLiteral("WartNetto")),
        col::currency(QStringLiteral("WartBrutto")),
        col::currency(QStringLiteral("Zaplacono")),
        col::date(QStringLiteral("terplat")),
        col::text(QStringLiteral("Podstawa"), 255),
        col::text(QStringLiteral("Wydane"), 50),
        col::byte(QStringLiteral("miesiac")),
        col::integer(QStringLiteral("rok")),
        col::dateTime(QStringLiteral("datazap")),
    };
    t.primaryKey = {QStringLiteral("Indrsp"), QStringLiteral("Numer")};
    t.indexes = {
        // The sales picker's list of a register and its default order.
        IndexDef{.name = QStringLiteral("fadok_num"),
                 .columns = {QStringLiteral("Indrsp"), QStringLiteral("rok"),
                             QStringLiteral("miesiac"), QStringLiteral("val(Numer) DESC")}},
    };
    return t;
}

// Sales document lines; a correction document ("KF") holds a line as it was (Wskkor) and as it
// is under the same position.
TableDef fapoz()
{
    TableDef t = suiteTable(QStringLiteral("fapoz"));
    t.columns = {
        col::longInt(QStringLiteral("indrsp"), true),
        col::text(QStringLiteral("Numer"), 20, true, false),
        col::integer(QStringLiteral("Pozycja"), true),
        col::yesNo(QStringLiteral("Wskkor")),
        col::longInt(QStringLiteral("Indpro")),
        col::text(QStringLiteral("Symbol"), 20),
        col::text(QStringLiteral("Nazwa"), 255),
        col::dbl(QStringLiteral("Ilosc")),
        col::text(QStringLiteral("Indjed"), 10),
        col::currency(QStringLiteral("Cenanet")),
        col::currency(QStringLiteral("WartNetto")),
        col::currency(QStringLiteral("Cenabr")),
        col::text(QStringLiteral("Indvat"), 5),
        col::currency(QStringLiteral("WartBrutto")),
        col::currency(QStringLiteral("WartVAT")),
        col::text(QStringLiteral("Indksp"), 10),
        col::text(QStringLiteral("Symksp"), 20),
    };
    t.primaryKey = {QStringLiteral("indrsp"), QStringLiteral("Numer"), QStringLiteral("Pozycja"),
                    QStringLiteral("Wskkor")};
    return t;
}

}  // namespace

QList<db::TableDef> suiteTables()
{
    return {swrka(), swopk(), kadok(), bapoz(), umrch(), swrsp(), fadok(), fapoz()};
}

}  // namespace kv::schema
