/*
 * Pins down the report catalogue: which parameters and templates a code offers in a given context,
 * and that the queries behind its lists run on a real company database. It also checks how
 * remembered parameter texts turn back into typed values and how a calendar grid is stored in
 * rptmp for printing. Tests that need SQL use CatalogueOnDatabase, which creates and opens a new
 * database file per test; CalendarTable builds on it with a reader for rptmp.
 */
#include "platform/db/database.h"
#include "reports/catalogue.h"
#include "reports/report_helpers.h"
#include "reports/report_params.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::reports;

namespace {

// correspondenceRegister and parRap1 are both 3, the register whose entries the database test
// expects. With the kind "" the number stays 3 all the same.
CatalogueContext correspondence(const char *kind, bool postal)
{
    CatalogueContext c;
    c.correspondenceKind = QString::fromUtf8(kind);
    c.correspondencePostal = postal;
    c.correspondenceRegister = 3;
    c.parRap1 = 3;
    return c;
}

TEST(Catalogue, EachCodeOffersItsParametersAndTemplatesInOrder)
{
    const struct {
        const char *name;
        const char *code;
        CatalogueContext context;
        int params;
        int templates;
        const char *firstColumns;  // the first template's description; null: not checked
    } cases[] = {
        {"incoming register", "KVKOR", correspondence("O", false), 3, 12, "Lp, Data rej., Kontrahent, Przekazano do, Podpis"},
        {"incoming register with postal data", "KVKOR", correspondence("O", true), 3, 12, nullptr},
        {"outgoing register", "KVKOR", correspondence("W", false), 3, 12, "Lp, Data rej., Kontrahent, Otrzymano od, Podpis"},
        {"postal register", "KVKOR", correspondence("W", true), 6, 18, nullptr},
        {"no register", "KVKOR", correspondence("", false), 3, 12, "Lp, Data rej., Kontrahent, Otrzymano od, Podpis"},
        {"envelopes", "KVDOK", {}, 10, 2, "Adres na kopercie"},
        {"contractor documents", "WIKON", {}, 11, 4, "Wizytówka - Dane podstawowe"},
        {"representative envelope", "WIPKO", {}, 11, 1, "Adres na kopercie"},
        {"contractor list", "SWKON", {}, 0, 4, "NIP, Nazwa, Adres"},
        {"representative list", "SWPKO", {}, 0, 3, nullptr},
        {"purchase list", "ZADOK", {}, 2, 12, nullptr},
        {"correspondence report", "RPKOR", correspondence("O", false), 13, 11, nullptr},
        {"correspondence report, postal", "RPKOR", correspondence("W", true), 13, 17, nullptr},
        {"purchase report", "RPZAK", {}, 12, 12, nullptr},
        {"purchases by contractor", "ZAKON", {}, 10, 4, nullptr},
        {"other documents report", "RPUPO", {}, 7, 3, nullptr},
        {"scheduler report", "RPTER", {}, 7, 2, nullptr},
        {"scheduler list", "KVTER", {}, 0, 2, nullptr},
        {"calendar registers view", "PRTED", {}, 0, 1, nullptr},
        {"calendar week", "PRTER", {}, 0, 1, nullptr},
        {"other document", "DOUPO", {}, 0, 1, nullptr},
        {"other documents list", "KVUPO", {}, 0, 3, nullptr},
        {"empty code", "", correspondence("W", true), 0, 0, nullptr},
        {"codes are exact", "kvkor", correspondence("W", true), 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        const CatalogueEntry e = RepCatalogue(QString::fromUtf8(c.code), c.context);
        EXPECT_EQ(e.params.size(), c.params) << c.name;
        EXPECT_EQ(e.templates.size(), c.templates) << c.name;
        if (c.firstColumns) {
            // value(0) gives a default entry when the list is empty, so a code without templates
            // fails this check instead of reading past the end.
            EXPECT_EQ(e.templates.value(0).columns, QString::fromUtf8(c.firstColumns)) << c.name;
        }
    }

    const CatalogueEntry postal = RepCatalogue(QStringLiteral("KVKOR"), correspondence("W", true));
    // Indexes 3 and 12 are the first beyond the 3 parameters and 12 templates of the other
    // registers, so these belong to what the postal register adds. The template at 12 is
    // rapKVKOR17: position and number in the name differ.
    EXPECT_EQ(postal.params.at(3).Title, QStringLiteral("Rodzaj przesyłki"));
    EXPECT_EQ(postal.templates.at(12).name, QStringLiteral("rapKVKOR17"));

    // The envelope is offered in landscape first; the row's position selects the paper.
    const CatalogueEntry envelope = RepCatalogue(QStringLiteral("KVDOK"), {});
    EXPECT_EQ(envelope.templates.at(0).name, QStringLiteral("rapKVDOK1"));
    EXPECT_EQ(envelope.templates.at(0).paper, QStringLiteral("A4<->"));
    EXPECT_EQ(envelope.templates.at(1).paper, QStringLiteral("A4"));
    EXPECT_EQ(envelope.params.at(1).Title, QStringLiteral("Format koperty"));
    EXPECT_EQ(envelope.params.at(5).DataType, QStringLiteral("NUMER"));

    // The purchase report's twelfth sort entry is the amount left to pay.
    const CatalogueEntry purchases = RepCatalogue(QStringLiteral("RPZAK"), {});
    // Both bars belong to the searched text, so code 22 must stand as a whole entry between two
    // others.
    EXPECT_TRUE(purchases.params.at(10).ListSql.contains(QStringLiteral("|22;Do zapłaty|")));
}

// The catalogue's lists run on a company database with their values bound.
class CatalogueOnDatabase : public ::testing::Test {
protected:
    CatalogueOnDatabase()
    {
        // path stays a member because a test opens a second connection to the same file.
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
    }

    // Collects a parameter's codes in the order offered. ListPages wins when it is set; otherwise
    // ListSql runs with ListParams bound and the first column is the code.
    QStringList listCodes(const ReportParam &p)
    {
        QStringList codes;
        if (p.ListPages) {
            // One page from the top with room for 1000 entries, far more than the tests insert, so
            // there is no loop over pages.
            for (const grid::PagedEntry &e : grid::QueryPages(db, *p.ListPages).read(std::nullopt, false, 1000))
                codes.append(e.code.toString());
            return codes;
        }
        db.forEachRow(p.ListSql, p.ListParams, [&codes](const QList<QVariant> &row) {
            codes.append(row.at(0).toString());
            return true;
        });
        return codes;
    }

    test::TempDir dir;
    QString path;
    db::Database db;
};

TEST_F(CatalogueOnDatabase, ListsBindTheRegisterAndTheUsersSymbol)
{
    db.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    db.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (3, 'Pisma', 'O'), (4, 'Inne', 'O')"));
    const auto addEntry = [this](int reg, const QString &number, int month) {
        db.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap) "
                                  "VALUES (?, ?, '2024-01-05', 2024, ?, 1, 'AD', '2024-01-05 10:00:00')"),
                   {reg, number, month});
    };
    // Numbers are text: sorted as such they come out as 1, 10, 9, where numeric order would be 1,
    // 9, 10. The February entry 1 comes first, so the month neither filters nor leads the order.
    addEntry(3, QStringLiteral("9"), 1);
    addEntry(3, QStringLiteral("10"), 1);
    addEntry(3, QStringLiteral("1"), 2);
    addEntry(4, QStringLiteral("7"), 1);
    const CatalogueEntry kor = RepCatalogue(QStringLiteral("KVKOR"), correspondence("O", false));
    EXPECT_EQ(listCodes(kor.params.at(1)), (QStringList{"1", "10", "9"}));
    EXPECT_EQ(kor.params.at(1).Register.toInt(), 3);
    EXPECT_EQ(kor.params.at(1).DocTable, QStringLiteral("kvkor"));

    // Kind P with a Null Indoso is expected for each user tried, kind W just for users whose
    // symbol stands in Indoso, a list closed by semicolons.
    db.execute(QStringLiteral("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES "
                              "(1, 'Firma', 'P', NULL), (2, 'Moje', 'W', 'AB;CD;'), (3, 'Obce', 'W', 'XAB;'), "
                              "(4, 'Inne', 'W', 'A%;')"));
    CatalogueContext c;
    // AB must match a whole symbol, so 'XAB;' is not found. A% must not act as a pattern, or it
    // would also find 'AB;CD;'. O' would break a statement that had the symbol pasted in as text.
    for (const auto &[symbol, expected] : {std::pair{"AB", QStringList{"1", "2"}}, std::pair{"A%", QStringList{"1", "4"}},
                                           std::pair{"O'", QStringList{"1"}}}) {
        c.userSymbol = QString::fromUtf8(symbol);
        EXPECT_EQ(listCodes(RepCatalogue(QStringLiteral("RPTER"), c).params.at(0)), expected) << symbol;
    }

    // Every query list of every code runs on the company database.
    for (const char *code : {"KVKOR", "RPKOR", "RPZAK", "ZAKON", "RPUPO", "RPTER", "ZADOK"}) {
        for (const ReportParam &p : RepCatalogue(QString::fromUtf8(code), correspondence("W", true)).params) {
            // Text starting with "LIST " carries its codes and labels inline, as in "LIST
            // N;Nie|T;Tak", and is not SQL, so it is passed over.
            if (p.ListPages || (!p.ListSql.isEmpty() && !p.ListSql.startsWith(u"LIST "))) {
                EXPECT_NO_THROW(listCodes(p)) << code << " " << p.Title.toStdString();
            }
        }
    }
}

// A stored text is read back by the parameter's list of codes, its DataType and its current Value,
// which is the fallback for an empty text or a code that is not in the list.
TEST(ReportParams, RememberedValuesComeBackAsTheirKindAsks)
{
    ReportParam number;
    number.DataType = QStringLiteral("NUMBER");
    number.Editor = QStringLiteral("NUMBER");
    number.Value = 5;
    ReportParam shift;
    shift.DataType = QStringLiteral("NUMER");
    shift.Value = 0;
    ReportParam list;
    list.Editor = QStringLiteral("COMBO");
    list.DataType = QStringLiteral("TEXT");
    list.ListSql = QStringLiteral("LIST N;Nie|T;Tak");
    list.Value = QStringLiteral("N");
    // The type is NUMBER but the codes are words: a stored "True" has to come back as that code,
    // not be parsed as a number, which would give 0.
    ReportParam yesNo = list;
    yesNo.DataType = QStringLiteral("NUMBER");
    yesNo.ListSql = QStringLiteral("LIST False;Nie|True;Tak");
    yesNo.Value = QVariant();

    const struct {
        const char *name;
        const ReportParam &param;
        const char *stored;
        QVariant expected;
    } cases[] = {
        {"number with a decimal comma", number, "12,5", 12.5},
        {"text that is no number", number, "abc", 0.0},
        {"empty keeps the default", number, "", 5},
        {"envelope shift stays text", shift, "10,5", QStringLiteral("10,5")},
        {"a code of the list", list, "T", QStringLiteral("T")},
        {"none of the list's codes", list, "X", QStringLiteral("N")},
        {"a Yes/No code", yesNo, "True", QStringLiteral("True")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(restoredValue(c.param, QString::fromUtf8(c.stored)), c.expected) << c.name;

    // The opposite direction: 12.5 is written with a decimal comma, which restoredValue reads back
    // as 12.5, and a null value becomes empty text, which restores to the default.
    EXPECT_EQ(rememberedText(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(rememberedText(QDate(2024, 3, 7)), QStringLiteral("07.03.2024"));
    EXPECT_EQ(rememberedText(QVariant()), QString());
    EXPECT_EQ(rememberedText(QStringLiteral("DESC")), QStringLiteral("DESC"));
}

// The calendar printouts: the grid's rows in the connection's own table.
class CalendarTable : public CatalogueOnDatabase {
protected:
    // Takes the connection as an argument because rptmp differs from one to the next. Rows come by
    // lp, and Null is shown as "<null>" so that it can't be mistaken for empty text.
    QList<QStringList> read(db::Database &d)
    {
        QList<QStringList> rows;
        d.forEachRow(QStringLiteral("SELECT lp, rejestr, nazwa, Pn, Wt, Sr, Cz, Pt, So, Nd FROM rptmp ORDER BY lp"), {},
                     [&rows](const QList<QVariant> &row) {
                         QStringList cells;
                         for (const QVariant &v : row)
                             cells.append(v.isNull() ? QStringLiteral("<null>") : v.toString());
                         rows.append(cells);
                         return true;
                     });
        return rows;
    }
};

// Row 0 is the heading and does not count in rows, so gridOf(8, 2) has three lists. Cells name
// their place: r2c0 is row 2, first column.
QList<QStringList> gridOf(int columns, int rows)
{
    QList<QStringList> grid;
    for (int r = 0; r <= rows; ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells.append(r == 0 ? QStringLiteral("h%1").arg(c) : QStringLiteral("r%1c%2").arg(r).arg(c));
        grid.append(cells);
    }
    return grid;
}

TEST_F(CalendarTable, GridRowsBecomeTheDayFields)
{
    // Grid column 0 goes to nazwa and columns 1 to 7 to Pn to Nd; the heading is dropped, lp
    // counts from 1 and rejestr stays Null.
    GridPRTERToTab(db, gridOf(8, 2));
    QList<QStringList> rows = read(db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1), (QStringList{"2", "<null>", "r2c0", "r2c1", "r2c2", "r2c3", "r2c4", "r2c5", "r2c6", "r2c7"}));

    // The day view: Pn alone. A second printout replaces the first.
    GridPRTERToTab(db, gridOf(2, 1));
    rows = read(db);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0), (QStringList{"1", "<null>", "r1c0", "r1c1", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>"}));

    // Nine registers: the first seven columns.
    GridPRTERToTab(db, gridOf(10, 1));
    EXPECT_EQ(read(db).at(0).last(), QStringLiteral("r1c7"));

    // A heading without rows still clears what the previous printout left.
    GridPRTERToTab(db, gridOf(8, 0));
    EXPECT_TRUE(read(db).isEmpty());
}

TEST_F(CalendarTable, EachConnectionReadsItsOwnRowsAlsoOnAReadOnlyDatabase)
{
    db::Database other;
    other.open(path);
    GridPRTERToTab(db, gridOf(8, 3));
    GridPRTERToTab(other, gridOf(2, 1));
    EXPECT_EQ(read(db).size(), 3);
    EXPECT_EQ(read(other).size(), 1);
    // The database's own table stays untouched.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM main.rptmp")).toInt(), 0);

    // The grid must be stored without writing to the file, since this connection can't change it.
    db::Database archive;
    db::OpenOptions options;
    options.readOnly = true;
    archive.open(dir.file(QStringLiteral("firma.kvb")), options);
    GridPRTERToTab(archive, gridOf(8, 2));
    EXPECT_EQ(read(archive).size(), 2);
}

TEST_F(CalendarTable, ShipmentKindFoundForANumberWithAnApostrophe)
{
    db.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat')"));
    db.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (2, 'Wysłane', 'W')"));
    db.execute(QStringLiteral("INSERT INTO swrpp (Indrpp, nazwa) VALUES (5, 'Polecony')"));
    db.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, Indrpp) "
                              "VALUES (2, ?, '2024-01-05', 2024, 1, 1, 'AD', '2024-01-05 10:00:00', 5)"),
               {QStringLiteral("12'A")});
    // The entry is looked up by register and number, and its Indrpp leads to the name in swrpp.
    // The apostrophe must reach the query as data. A number that is not there gives empty text.
    EXPECT_EQ(RepShipmentKind(db, QStringLiteral("2"), QStringLiteral("12'A")), QStringLiteral("Polecony"));
    EXPECT_EQ(RepShipmentKind(db, QStringLiteral("2"), QStringLiteral("13")), QString());
}

}  // namespace
