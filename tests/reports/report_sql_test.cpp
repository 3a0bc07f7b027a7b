#include "contractors/contractor_store.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "registers/correspondence/entry_list.h"
#include "registers/other/document_list.h"
#include "registers/purchase/document_list.h"
#include "reports/catalogue.h"
#include "reports/designer.h"
#include "reports/layouts.h"
#include "reports/report_sql.h"
#include "scheduler/notes/card_list.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/kartoteka.h"
#include "support/test_dirs.h"

#include <QDate>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::reports;

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

CatalogueContext firstRegister()
{
    CatalogueContext c;
    c.parRap1 = 1;
    return c;
}

// A company with an incoming register (1) and an outgoing one (2), departments 1 and 11, and a
// few entries, contractors, documents and notes.
class ReportSqlTest : public ::testing::Test {
protected:
    ReportSqlTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        run("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Przychodząca', 'O'), (2, 'Wychodząca', 'W')");
        run("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (11, 'Kadry')");
        run("INSERT INTO swrpp (Indrpp, nazwa) VALUES (3, 'Polecony')");
        run("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')");
        run("INSERT INTO swkon (indkon, symbol, nazwa, Indgko, Ulica, Kod, Miejscowosc, Indoso, Datazap) VALUES "
            "(5, 'ACME', 'Acme', 1, 'Długa 1', '00-001', 'Warszawa', 'AD', '2024-01-01 10:00:00'), "
            "(6, 'OBR', 'O''Brien', 1, 'Krótka 2', '00-002', 'Kraków', 'AD', '2024-01-01 10:00:00')");
        run("INSERT INTO swgpk (Indgpk, nazwa) VALUES (1, 'Zarząd')");
        run("INSERT INTO swpko (Indpko, Indkon, Indgpk, Imie, nazwisko, Indoso, Datazap) VALUES "
            "(1, 5, 1, 'Jan', 'Kowalski', 'AD', '2024-01-01 10:00:00'), (2, 5, 1, 'Anna', 'Nowak', 'AD', '2024-01-01 10:00:00')");
        // Register 1, March 2024: 9 under Sekretariat with a copy for Kadry ("11;"), 10 under Kadry
        // with its own department among its copies, 11 answered, 12 with an empty reply number.
        entry(1, "9", 1, "11;", 5, "Acme", nullptr, QVariant());
        entry(1, "10", 11, "11;", 6, "O'Brien", "", 3);
        entry(1, "11", 1, nullptr, 0, "Zenon", "2/2024", QVariant());
        entry(1, "12", 1, nullptr, 0, "Basia", "", QVariant());
        entry(2, "1", 1, "11;", 5, "Acme", nullptr, 3);
    }

    void run(const char *sql, const db::Params &values = {}) { db.execute(QString::fromUtf8(sql), values); }

    void entry(int reg, const char *number, int department, const char *copies, int contractor, const char *name,
               const char *reply, const QVariant &shipment)
    {
        run("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Kopie, Indkon, Nazkon, Adrkon, OdpNumer, Indrpp, "
            "Dotyczy, Indoso, Datazap) VALUES (?, ?, '2024-03-05', 2024, 3, ?, ?, ?, ?, 'ul. Polna 3', ?, ?, 'Oferta', 'AD', "
            "'2024-03-05 10:00:00')",
            {reg, QString::fromUtf8(number), department, copies ? QVariant(QString::fromUtf8(copies)) : QVariant(),
             contractor > 0 ? QVariant(contractor) : QVariant(), QString::fromUtf8(name),
             reply ? QVariant(QString::fromUtf8(reply)) : QVariant(), shipment});
    }

    void useCatalogue(const char *code, const CatalogueContext &context = {})
    {
        params.clear();
        for (const ReportParam &p : RepCatalogue(QString::fromUtf8(code), context).params)
            params.add(p);
    }
    void set(int position, const QVariant &value, const QString &text = {})
    {
        params.at(position).Value = value;
        params.at(position).ValueText = text.isEmpty() ? value.toString() : text;
    }

    ReportQuery build(const QString &templateName)
    {
        ReportInput input;
        input.database = &db;
        input.params = &params;
        input.parRap = [this](int n) { return parRap.value(n); };
        input.currentIdentity = currentIdentity;
        input.list = [this](const QString &name) -> std::optional<ListSource> {
            if (!lists.contains(name))
                return std::nullopt;
            return lists.value(name);
        };
        input.today = QDate(2024, 4, 1);
        return RepStatement(input, templateName);
    }

    // The rows of the template's statement read in steps as a report reads them, a row or two a
    // statement, which are those of the statement read whole, in its order; each as the texts of the
    // given columns (1-based).
    QStringList rows(const QString &templateName, const QList<int> &columns)
    {
        const ReportQuery q = build(templateName);
        EXPECT_FALSE(q.sql.isEmpty()) << templateName.toStdString();
        QList<QList<QVariant>> whole;
        db.forEachRow(q.sql, q.values, [&](const QList<QVariant> &row) {
            whole.append(row);
            return true;
        });
        SteppedRows stepped(db, q.rows);
        stepped.setStepRows(1);
        QList<QList<QVariant>> read;
        for (QList<QList<QVariant>> run = stepped.next(2); !run.isEmpty(); run = stepped.next(2))
            read += run;
        EXPECT_EQ(read, whole) << templateName.toStdString();
        QStringList out;
        for (const QList<QVariant> &row : read) {
            QStringList cells;
            for (int c : columns)
                cells << row.at(c - 1).toString();
            out << cells.join(u'|');
        }
        return out;
    }

    // The template's layout bound to its rows as the print run binds them, read in steps.
    std::unique_ptr<ReportLayout> bound(const QString &templateName)
    {
        const ReportQuery q = build(templateName);
        EXPECT_FALSE(q.sql.isEmpty()) << templateName.toStdString();
        std::unique_ptr<ReportLayout> layout = RepCreateDesigner(templateName, {&db, [this](int p) { return params.value(p); }});
        if (!layout)
            return nullptr;
        auto source = std::make_unique<SteppedRows>(db, q.rows);
        source->setStepRows(1);
        layout->SetDataSource(std::move(source));
        return layout;
    }

    // Entries 100 to 219 of March, five to a day, listed by the date (an index serves the order):
    // the statement of their list report.
    ReportQuery datedEntries()
    {
        db::Transaction t(db);
        for (int i = 0; i < 120; ++i)
            run("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Nazkon, Dotyczy, Indoso, Datazap) "
                "VALUES (1, ?, ?, 2024, 3, 1, 'Acme', 'Oferta', 'AD', '2024-03-05 10:00:00')",
                {QString::number(100 + i), QDate(2024, 3, 1 + i / 5).toString(Qt::ISODate)});
        t.commit();
        openCorrespondenceList(1, QStringLiteral("O"));
        lists[QStringLiteral("karKVKOR")].query.order = QStringLiteral("3");
        useCatalogue("KVKOR", firstRegister());
        set(1, QStringLiteral("W"));
        return build(QStringLiteral("rapKVKOR7"));
    }

    // The correspondence list of register 1 or 2 as its window would keep it.
    void openCorrespondenceList(qint32 reg, const QString &rodzaj, const QString &filterDescription = {})
    {
        registers::KorListRegister r;
        r.Indrko = reg;
        r.rodzaj = rodzaj;
        grid::ListQuery q = registers::korListQuery(r, 3, 2024, QDate(2024, 4, 1));
        q.order = q.defaultOrder;
        lists[QStringLiteral("karKVKOR")] = {q, filterDescription};
        parRap[1] = reg;
    }

    test::TempDir dir;
    db::Database db;
    ReportParams params;
    QHash<int, QVariant> parRap;
    std::optional<qint64> currentIdentity;  // the current row's, as its list read it
    QHash<QString, ListSource> lists;
};

TEST_F(ReportSqlTest, CorrespondenceReportListsCopiesKindsAndAnswers)
{
    useCatalogue("RPKOR");
    // Over every register: the department with "Otrz. " or "Wysł. ", each copy as a row "Kopia";
    // a copies list "11;" never puts an entry under department 1.
    EXPECT_EQ(sorted(rows(QStringLiteral("rapRPKOR1"), {1, 2, 13, 28})),
              sorted({"1|9|Otrz. Sekretariat|Oryginał", "1|9|Otrz. Kadry|Kopia", "1|10|Otrz. Kadry|Oryginał",
                      "1|11|Otrz. Sekretariat|Oryginał", "1|12|Otrz. Sekretariat|Oryginał",
                      "2|1|Wysł. Sekretariat|Oryginał", "2|1|Wysł. Kadry|Kopia"}));
    // A template without copy rows names the original only.
    EXPECT_EQ(rows(QStringLiteral("rapRPKOR7"), {2}).size(), 5);

    // One outgoing register: each entry once, no original or copy.
    set(1, 2);
    EXPECT_EQ(rows(QStringLiteral("rapRPKOR1"), {2, 13, 28}), (QStringList{"1|Sekretariat|"}));

    // "Odpowiedziano": a reply number or none (Null or empty).
    set(1, 1);
    const struct {
        const char *answered;
        QStringList numbers;
        const char *filter;
    } answers[] = {
        {"N", {"9", "10", "12"}, "Rejestr = 1, Odpowiedzano = Nie"},
        {"T", {"11"}, "Rejestr = 1, Odpowiedzano = Tak"},
    };
    for (const auto &a : answers) {
        set(11, QString::fromUtf8(a.answered));
        EXPECT_EQ(rows(QStringLiteral("rapRPKOR7"), {2}), a.numbers) << a.answered;
        EXPECT_EQ(build(QStringLiteral("rapRPKOR7")).filterText, QString::fromUtf8(a.filter));
    }
    set(11, QVariant());

    // The order: 2 by the number's value within its month, other codes by their columns, anything
    // else the default.
    const struct {
        const char *order;
        const char *direction;
        QStringList numbers;
    } orders[] = {
        {"2", "DESC", {"12", "11", "10", "9"}},
        {"2", "ASC", {"9", "10", "11", "12"}},
        {"9,2", "ASC", {"9", "12", "10", "11"}},
        {"2; DROP TABLE kvkor", "DESC", {"12", "11", "10", "9"}},
    };
    for (const auto &o : orders) {
        set(12, QString::fromUtf8(o.order));
        set(13, QString::fromUtf8(o.direction));
        EXPECT_EQ(rows(QStringLiteral("rapRPKOR7"), {2}), o.numbers) << o.order << ' ' << o.direction;
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM kvkor")).toInt(), 5);
}

TEST_F(ReportSqlTest, CorrespondenceListExtendsTheWindowsQuery)
{
    openCorrespondenceList(1, QStringLiteral("O"), QStringLiteral("Nazwa kontrahenta = A; "));
    useCatalogue("KVKOR", firstRegister());
    // "Z kartoteki": the list's rows in its order with the parameters' conditions, each copy too.
    set(1, QStringLiteral("W"));
    set(2, QStringLiteral("10"));
    EXPECT_EQ(rows(QStringLiteral("rapKVKOR1"), {2, 13, 28}),
              (QStringList{"12|Sekretariat|Oryginał", "11|Sekretariat|Oryginał", "10|Kadry|Oryginał"}));
    EXPECT_EQ(rows(QStringLiteral("rapKVKOR7"), {2}), (QStringList{"12", "11", "10"}));
    EXPECT_EQ(build(QStringLiteral("rapKVKOR7")).filterText, QStringLiteral("Od numeru >= 10 Nazwa kontrahenta = A; "));

    // "Wskazany wiersz/wiersze": exactly the marked rows, whatever the number range says; those
    // marked with their identities are checked as printed, and an entry stored under a marked
    // number since is not taken for it.
    set(1, QStringLiteral("Z"));
    parRap[2] = QStringLiteral("11");
    parRap[7] = QVariant::fromValue(shell::MarkedRows{false, {{QStringLiteral("9"), {}}, {QStringLiteral("12"), {}}, {QStringLiteral("10"), {}}}});
    EXPECT_EQ(rows(QStringLiteral("rapKVKOR7"), {2}), (QStringList{"12", "10", "9"}));
    EXPECT_FALSE(build(QStringLiteral("rapKVKOR7")).marked);
    const qint64 ten = db.scalar(QStringLiteral("SELECT Ident FROM kvkor WHERE Indrko = 1 AND Numer = '10'")).toLongLong();
    parRap[7] = QVariant::fromValue(shell::MarkedRows{false, {{QStringLiteral("9"), {}}, {QStringLiteral("10"), ten}, {QStringLiteral("12"), ten}}});
    EXPECT_EQ(rows(QStringLiteral("rapKVKOR7"), {2}), (QStringList{"10", "9"}));
    const std::optional<MarkedCheck> check = build(QStringLiteral("rapKVKOR7")).marked;
    ASSERT_TRUE(check);
    EXPECT_EQ(check->identityColumn, QStringLiteral("kvkor.Ident"));
    EXPECT_EQ(check->window, QStringLiteral("karKVKOR"));
    EXPECT_EQ(check->rows.size(), 2);
    // Every row marked: the list's rows, read as the list's statement gives them.
    parRap[7] = QVariant::fromValue(shell::MarkedRows{true, {}});
    const QStringList everyRow = rows(QStringLiteral("rapKVKOR7"), {2});
    set(1, QStringLiteral("W"));
    set(2, QVariant());
    EXPECT_EQ(everyRow, rows(QStringLiteral("rapKVKOR7"), {2}));
    EXPECT_FALSE(build(QStringLiteral("rapKVKOR7")).marked);
    set(1, QStringLiteral("Z"));
    // Nothing marked: the current row; no current row: no rows.
    parRap[7] = QVariant::fromValue(shell::MarkedRows{});
    EXPECT_EQ(rows(QStringLiteral("rapKVKOR7"), {2}), (QStringList{"11"}));
    parRap.remove(2);
    EXPECT_TRUE(rows(QStringLiteral("rapKVKOR7"), {2}).isEmpty());

    // An outgoing register's list has no copy rows.
    openCorrespondenceList(2, QStringLiteral("W"));
    set(1, QStringLiteral("W"));
    set(2, QVariant());
    EXPECT_EQ(rows(QStringLiteral("rapKVKOR1"), {2, 28}), (QStringList{"1|"}));
}

TEST_F(ReportSqlTest, CorrespondenceEnvelopeAddressesEntriesContractorsOrTypedNames)
{
    openCorrespondenceList(1, QStringLiteral("O"));
    useCatalogue("KVDOK");
    const QList<int> address{1, 7, 10, 23, 24};
    set(1, QStringLiteral("W"));
    EXPECT_EQ(rows(QStringLiteral("rapKVDOK1"), address),
              (QStringList{"|Basia|ul. Polna 3||Oferta", "|Zenon|ul. Polna 3||Oferta", "6|O'Brien|Krótka 2|Polecony|Oferta",
                           "5|Acme|Długa 1||Oferta"}));
    set(1, QStringLiteral("Z"));
    parRap[7] = QVariant::fromValue(shell::MarkedRows{false, {{QStringLiteral("10"), {}}}});
    EXPECT_EQ(rows(QStringLiteral("rapKVDOK1"), address), (QStringList{"6|O'Brien|Krótka 2|Polecony|Oferta"}));
    EXPECT_FALSE(build(QStringLiteral("rapKVDOK1")).firstPageOnly);
    // No selection: the current entry's contractor, once per representative.
    parRap.remove(7);
    parRap[2] = QStringLiteral("10");
    parRap[3] = 5;
    parRap[6] = QStringLiteral("Umowa");
    EXPECT_EQ(sorted(rows(QStringLiteral("rapKVDOK1"), {7, 19, 23, 24})),
              sorted({"Acme|Anna|Polecony|Umowa", "Acme|Jan|Polecony|Umowa"}));
    // One envelope goes to the printer, whatever the contractor's representatives.
    EXPECT_TRUE(build(QStringLiteral("rapKVDOK1")).firstPageOnly);
    // The entry the list read, by its identity: checked as printed; another stored under its
    // number since gives no envelope.
    currentIdentity = db.scalar(QStringLiteral("SELECT Ident FROM kvkor WHERE Indrko = 1 AND Numer = '10'")).toLongLong();
    EXPECT_EQ(rows(QStringLiteral("rapKVDOK1"), {7, 23}).size(), 2);
    const std::optional<MarkedCheck> check = build(QStringLiteral("rapKVDOK1")).marked;
    ASSERT_TRUE(check);
    EXPECT_EQ(check->rows.size(), 1);
    EXPECT_EQ(check->window, QStringLiteral("karKVKOR"));
    currentIdentity = *currentIdentity + 1;
    EXPECT_TRUE(rows(QStringLiteral("rapKVDOK1"), {7}).isEmpty());
    currentIdentity.reset();
    // Without a contractor: the typed name and address.
    parRap[3] = 0;
    parRap[4] = QStringLiteral("Zenon O'Neil");
    parRap[5] = QStringLiteral("ul. Polna 3");
    EXPECT_EQ(rows(QStringLiteral("rapKVDOK1"), address), (QStringList{"0|Zenon O'Neil|ul. Polna 3|Polecony|Umowa"}));
}

TEST_F(ReportSqlTest, SchedulerReportOverEveryRegisterKeepsToTheUsersRegisters)
{
    run("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Nowa')");
    run("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Firma', 'P', '--;'), (2, 'Prywatny XY', 'U', 'XY;'), "
        "(3, 'Mój', 'U', 'XY;AD;')");
    for (int reg = 1; reg <= 3; ++reg)
        run("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, Tresc, Indoso, Datazap) "
            "VALUES (?, '1', '2024-03-05', 1, 3, 2024, 'Spotkanie', 'AD', '2024-03-01 10:00:00')",
            {reg});
    CatalogueContext context;
    context.userSymbol = QStringLiteral("AD");
    useCatalogue("RPTER", context);
    EXPECT_EQ(sorted(rows(QStringLiteral("rapRPTER1"), {1})), (QStringList{"1", "3"}));
    set(1, 3);
    EXPECT_EQ(rows(QStringLiteral("rapRPTER1"), {1}), (QStringList{"3"}));
    // Another user's private register, passed by its id, prints nothing.
    set(1, 2);
    EXPECT_TRUE(rows(QStringLiteral("rapRPTER1"), {1}).isEmpty());
}

// A register the user has no access to ("Brak") is neither offered nor printed: not by its id, not
// among all the registers of its kind.
TEST_F(ReportSqlTest, RegisterReportsOfferAndPrintOnlyTheRegistersOfTheUsersChooser)
{
    run("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Faktury', 'Z'), (2, 'Poufne', 'Z')");
    run("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U'), (2, 'Poufne', 'U')");
    run("INSERT INTO swszu (Indszu, nazwa) VALUES (1, 'Umowa')");
    for (int reg = 1; reg <= 2; ++reg) {
        run("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Indkon, Nazkon, WartBrutto, Zaplacono, "
            "wskzam, Datawyst) VALUES (?, '1', '2024-03-05', 3, 2024, 'FV', 'F/1', 5, 'Acme', 10000, 0, 0, '2024-03-05')",
            {reg});
        run("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Nazkon, wskzam, Edycja) "
            "VALUES (?, '1', '2024-03-01', 3, 2024, 1, 'Acme', 0, 0)",
            {reg});
    }
    // "Brak" for register 2 of each kind; another user's exclusions do not count.
    for (const char *table : {"swrko", "swrza", "swrup"}) {
        run("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, '12,2,')", {QString(QStringLiteral("WYKAD") + QString::fromUtf8(table))});
        run("INSERT INTO dbpar (Indpar, wartosc) VALUES (?, '1,')", {QString(QStringLiteral("WYKXY") + QString::fromUtf8(table))});
    }
    CatalogueContext context;
    context.userSymbol = QStringLiteral("AD");
    const struct {
        const char *code;
        const char *templateName;
    } cases[] = {{"RPKOR", "rapRPKOR3"}, {"RPZAK", "rapRPZAK1"}, {"ZAKON", "rapZAKON2"}, {"RPUPO", "rapRPUPO1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        useCatalogue(c.code, context);
        QStringList offered;
        db.forEachRow(params.at(1).ListSql, params.at(1).ListParams, [&offered](const QList<QVariant> &row) {
            offered << row.at(0).toString();
            return true;
        });
        EXPECT_EQ(offered, QStringList{"1"});
        set(1, QVariant());
        const QStringList all = rows(QString::fromUtf8(c.templateName), {1});
        EXPECT_FALSE(all.isEmpty());
        EXPECT_FALSE(all.contains(QStringLiteral("2")));
        set(1, 2);
        EXPECT_TRUE(rows(QString::fromUtf8(c.templateName), {1}).isEmpty());
    }
}

// Every template's statement opens and binds to its layout, which takes the columns by position.
TEST_F(ReportSqlTest, EveryTemplateBindsToItsLayout)
{
    run("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Faktury', 'Z')");
    run("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst, Indkon, Nazkon, WartBrutto, "
        "Zaplacono, TerPlat, wskzam) VALUES (1, '1', '2024-03-05', 3, 2024, 'FV', 'F/1', '2024-03-05', 5, 'Acme', 1230000, 0, "
        "'2024-03-20', 0)");
    run("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')");
    run("INSERT INTO swszu (Indszu, nazwa) VALUES (1, 'Umowa')");
    run("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Nazkon, Tresc, wskzam, Edycja) VALUES "
        "(1, '1', '2024-03-01', 3, 2024, 1, 'Acme', '{\\rtf1 Pierwsza}', 0, 0), "
        "(1, '2', '2024-03-02', 3, 2024, 1, 'Nowak', '{\\rtf1 Druga}', 0, 0)");
    run("INSERT INTO swstt (Indstt, nazwa) VALUES (1, 'Nowa')");
    run("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Firma', 'P', '--;')");
    // An hour and a half.
    run("INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, Tresc, CzasTrw, Indoso, Datazap) "
        "VALUES (1, '1', '2024-03-05', 1, 3, 2024, 'Spotkanie', 1.5, 'AD', '2024-03-01 10:00:00')");

    openCorrespondenceList(1, QStringLiteral("O"));
    registers::ZakListRegister zak;
    zak.Indrza = 1;
    lists[QStringLiteral("karZADOK")] = {registers::zakListQuery(zak, 3, 2024, {}, QDate(2024, 4, 1)), {}};
    registers::UpoListRegister upo;
    upo.Indrup = 1;
    lists[QStringLiteral("karKVUPO")] = {registers::upoListQuery(upo, 3, 2024), QStringLiteral("Nazwa = A; ")};
    lists[QStringLiteral("karSWKON")] = {contractors::contractorListQuery(false), {}};
    lists[QStringLiteral("karSWPKO")] = {contractors::representativeListQuery(), {}};
    lists[QStringLiteral("karKVTER")] = {scheduler::cardListDefinition(1), {}};

    const struct {
        const char *code;
        const char *templateName;
        int rows;
    } cases[] = {
        {"KVKOR", "rapKVKOR1", 5},  {"KVKOR", "rapKVKOR3", 4},  {"ZADOK", "rapZADOK14", 1}, {"KVUPO", "rapKVUPO2", 2},
        {"SWKON", "rapSWKON4", 2},  {"SWPKO", "rapSWPKO3", 2},  {"KVTER", "rapKVTER2", 1},  {"RPKOR", "rapRPKOR3", 5},
        {"RPZAK", "rapRPZAK1", 1},  {"ZAKON", "rapZAKON4", 1},  {"RPUPO", "rapRPUPO1", 2},  {"RPTER", "rapRPTER2", 1},
        {"DOUPO", "rapKVUPD1", 1},  {"WIKON", "rapWIKON2", 3},  {"WIKON", "rapKOKON1", 2},  {"WIPKO", "rapKOPKO1", 2},
        {"KVDOK", "rapKVDOK1", 4},
    };
    parRap[2] = QStringLiteral("2");  // the current other document
    for (const auto &c : cases) {
        const QString t = QString::fromUtf8(c.templateName);
        useCatalogue(c.code, firstRegister());
        if (params.count() > 0 && params.at(1).Title == u"Zakres drukowania")
            set(1, QStringLiteral("W"));
        std::unique_ptr<ReportLayout> layout;
        EXPECT_NO_THROW(layout = bound(t)) << c.templateName;
        ASSERT_TRUE(layout) << c.templateName;
        EXPECT_EQ(layout->recordCount(), c.rows) << c.templateName;
    }
    // The current other document, and the list reports' filter texts begin with a blank.
    ReportQuery one = build(QStringLiteral("rapKVUPD1"));
    EXPECT_EQ(rows(QStringLiteral("rapKVUPD1"), {2, 11, 15}), (QStringList{"2|Nowak|{\\rtf1 Druga}"}));
    EXPECT_TRUE(one.filterText.isEmpty());
    EXPECT_EQ(build(QStringLiteral("rapKVUPO1")).filterText, QStringLiteral(" Nazwa = A; "));

    // "Wskazany wiersz" of the contractor cards and envelopes: the current contractor only, or
    // nothing without one.
    useCatalogue("WIKON");
    set(1, QStringLiteral("Z"));
    parRap[1] = QStringLiteral("5");
    EXPECT_EQ(sorted(rows(QStringLiteral("rapWIKON1"), {7, 20})), (QStringList{"Acme|Anna", "Acme|Jan"}));
    EXPECT_EQ(rows(QStringLiteral("rapKOKON1"), {7}), (QStringList{"Acme"}));
    parRap[1] = QString();
    EXPECT_TRUE(rows(QStringLiteral("rapKOKON1"), {7}).isEmpty());
}


// A layout heads and totals a group each time its key changes: every grouped report lists each
// group's rows together, whatever order was chosen, so that each group is headed and totalled once.
TEST_F(ReportSqlTest, GroupedReportsHeadAndTotalEachGroupOnce)
{
    // Contractors by name: Acme and O'Brien of "Dostawcy", Beta of "Odbiorcy" between them;
    // representatives by surname: Kowalski and Nowak of "Zarząd", Lis of "Handel" between them.
    run("INSERT INTO swgko (Indgko, nazwa) VALUES (2, 'Odbiorcy')");
    run("INSERT INTO swkon (indkon, symbol, nazwa, Indgko, Indoso, Datazap) VALUES "
        "(7, 'BET', 'Beta', 2, 'AD', '2024-01-01 10:00:00')");
    run("INSERT INTO swgpk (Indgpk, nazwa) VALUES (2, 'Handel')");
    run("INSERT INTO swpko (Indpko, Indkon, Indgpk, Imie, nazwisko, Indoso, Datazap) VALUES "
        "(3, 6, 2, 'Ewa', 'Lis', 'AD', '2024-01-01 10:00:00')");
    // Acme's and O'Brien's documents take turns by date.
    run("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Faktury', 'Z')");
    const struct {
        int contractor;
        const char *name;
        qint64 net;
    } documents[] = {{5, "Acme", 1000}, {6, "O'Brien", 200}, {5, "Acme", 3000}, {6, "O'Brien", 400}, {5, "Acme", 5000}};
    int day = 0;
    for (const auto &d : documents) {
        ++day;
        run("INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Datawyst, Indkon, Nazkon, WartNetto, "
            "WartVAT, WartBrutto, Zaplacono, wskzam) VALUES (1, ?, ?, 3, 2024, 'FV', 'F', ?, ?, ?, ?, 0, ?, 0, 0)",
            {QString::number(day), QDate(2024, 3, day).toString(Qt::ISODate), QDate(2024, 3, day).toString(Qt::ISODate),
             d.contractor, QString::fromUtf8(d.name), d.net * 10000, d.net * 10000});
    }
    grid::ListQuery contractorsByName = contractors::contractorListQuery(false);
    contractorsByName.order = QStringLiteral("7");
    lists[QStringLiteral("karSWKON")] = {contractorsByName, {}};
    grid::ListQuery representativesBySurname = contractors::representativeListQuery();
    representativesBySurname.order = QStringLiteral("4");
    lists[QStringLiteral("karSWPKO")] = {representativesBySurname, {}};

    // The texts of the named objects, page after page, joined by "|".
    const auto printed = [this](const QString &t, const QString &object) {
        std::unique_ptr<ReportLayout> layout = bound(t);
        QStringList texts;
        if (!layout)
            return std::string();
        const report::Document &doc = layout->document();
        for (int page = 0; page < doc.pageCount(); ++page)
            for (const report::PageItem &item : doc.page(page).items)
                if (item.name == object)
                    texts << item.text;
        return texts.join(u'|').toStdString();
    };

    const struct {
        const char *code;
        const char *templateName;
        const char *heading;
        const char *headings;
    } cases[] = {
        {"ZAKON", "rapZAKON1", "tytKontrahent", "ACME Acme|OBR O'Brien"},
        {"ZAKON", "rapZAKON2", "tytKontrahent", "ACME Acme|OBR O'Brien"},
        {"ZAKON", "rapZAKON3", "tytKontrahent", "ACME Acme|OBR O'Brien"},
        {"ZAKON", "rapZAKON4", "tytKontrahent", "ACME Acme|OBR O'Brien"},
        {"SWKON", "rapSWKON3", "tytGrupa", "Dostawcy|Odbiorcy"},
        {"SWKON", "rapSWKON4", "tytGrupa", "Dostawcy|Odbiorcy"},
        {"SWPKO", "rapSWPKO2", "tytGrupa", "Handel|Zarząd"},
        {"WIKON", "rapWIKON1", "tytNazwa", "Acme|Beta|O'Brien"},
        {"WIKON", "rapWIKON2", "tytNazwa", "Acme|Beta|O'Brien"},
    };
    QSet<QString> covered;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateName);
        const QString t = QString::fromUtf8(c.templateName);
        covered << RepLayoutName(t);
        useCatalogue(c.code, firstRegister());
        if (params.count() > 0 && params.at(1).Title == u"Zakres drukowania")
            set(1, QStringLiteral("W"));
        EXPECT_EQ(printed(t, QString::fromUtf8(c.heading)), c.headings);
    }
    // Every layout that groups its rows is among the cases.
    for (const QString &layout : layoutNames()) {
        const std::optional<report::ReportDefinition> d = layoutDefinition(layout);
        ASSERT_TRUE(d);
        for (const report::Section &s : d->sections) {
            if (!s.groupField.isEmpty()) {
                EXPECT_TRUE(covered.contains(layout)) << layout.toStdString();
            }
        }
    }

    // One total per contractor, whichever column the documents are sorted by: Acme 9 000,00,
    // O'Brien 600,00.
    useCatalogue("ZAKON", firstRegister());
    set(1, 1);
    for (const char *code : {"10", "13", "3"}) {
        SCOPED_TRACE(code);
        set(9, QString::fromLatin1(code));
        for (const char *direction : {"ASC", "DESC"}) {
            set(10, QString::fromLatin1(direction));
            EXPECT_EQ(printed(QStringLiteral("rapZAKON1"), QStringLiteral("sumKWartNetto")), "9 000,00|600,00");
            EXPECT_EQ(printed(QStringLiteral("rapZAKON2"), QStringLiteral("sumKWartBrutto")), "9 000,00|600,00");
        }
    }
}

// The rows of a report are those its statement gave when it started, each once: read in steps
// while another desk deletes, adds, changes and moves entries, the report leaves out the entry
// deleted and the one added, shows the change as stored and the moved entry once, where it now
// stands; the rows given before the move are given again, in the order taken anew.
TEST_F(ReportSqlTest, RowsReadInStepsAreTheStatementsRowsAtTheStartEachOnce)
{
    const ReportQuery q = datedEntries();
    const auto numbers = [](const QList<QList<QVariant>> &rows) {
        QStringList out;
        for (const QList<QVariant> &row : rows)
            out << row.at(1).toString();
        return out;
    };
    QList<QList<QVariant>> whole;
    db.forEachRow(q.sql, q.values, [&whole](const QList<QVariant> &row) {
        whole.append(row);
        return true;
    });
    ASSERT_EQ(whole.size(), 124);

    SteppedRows rows(db, q.rows);
    rows.setStepRows(5);
    const QList<QList<QVariant>> firstPage = rows.next(40);
    EXPECT_EQ(rows.way(), SteppedRows::Way::Walk);
    EXPECT_EQ(firstPage, whole.mid(0, 40));

    // Another desk: entry 210 deleted, 220 added on the first day, 200 changed, 215 moved to the
    // first day, ahead of the rows read.
    db::Database other;
    other.open(db.path());
    other.setBusyTimeout(0);
    other.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = 1 AND Numer = '210'"));
    other.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Nazkon, Indoso, Datazap) "
                                 "VALUES (1, '220', '2024-03-01', 2024, 3, 1, 'Nowy', 'AD', '2024-03-05 10:00:00')"));
    other.execute(QStringLiteral("UPDATE kvkor SET Dotyczy = 'Zmieniona' WHERE Indrko = 1 AND Numer = '200'"));
    other.execute(QStringLiteral("UPDATE kvkor SET Data = '2024-03-01' WHERE Indrko = 1 AND Numer = '215'"));

    while (!rows.prepare(1000)) {
    }
    EXPECT_TRUE(rows.takeRestart());  // 215 now stands among the rows given
    EXPECT_FALSE(rows.takeRestart());
    rows.rewind();
    QList<QList<QVariant>> read;
    for (QList<QList<QVariant>> run = rows.next(7); !run.isEmpty(); run = rows.next(7))
        read += run;
    const QStringList shown = numbers(read);
    QList<QList<QVariant>> now;
    db.forEachRow(q.sql, q.values, [&now](const QList<QVariant> &row) {
        now.append(row);
        return true;
    });
    QStringList expected = numbers(now);
    expected.removeAll(QStringLiteral("220"));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.count(QStringLiteral("215")), 1);
    EXPECT_FALSE(shown.contains(QStringLiteral("210")));
    for (const QList<QVariant> &row : read) {
        if (row.at(1).toString() == u"200") {
            EXPECT_EQ(row.at(3).toString(), QStringLiteral("Zmieniona"));
        }
    }

    // Read again from the start with nothing saved meanwhile, the walk stands as it was.
    SteppedRows quiet(db, q.rows);
    quiet.setStepRows(5);
    quiet.next(40);
    while (!quiet.prepare(1000)) {
    }
    EXPECT_FALSE(quiet.takeRestart());
}

// A report laid out behind its first page while another desk moves an entry into that page
// starts its layout again: the entry shows once, where it now stands.
TEST_F(ReportSqlTest, ALayoutStartsAgainWhenAnotherDeskMovesARowIntoItsPages)
{
    const ReportQuery q = datedEntries();
    std::unique_ptr<ReportLayout> layout = RepCreateDesigner(QStringLiteral("rapKVKOR7"), {&db, [this](int p) { return params.value(p); }});
    ASSERT_TRUE(layout);
    auto source = std::make_unique<SteppedRows>(db, q.rows);
    source->setStepRows(5);
    layout->SetDataSource(std::move(source));
    QStringList numbers;  // of the last layout
    layout->onFormat(QStringLiteral("Section3"), [&numbers](report::Report &r, const report::FormatInfo &info) {
        if (info.recordNumber == 1)
            numbers.clear();
        numbers << r.fieldValue(2).toString();
    });
    ASSERT_EQ(layout->layOutPages(1), 1);
    db::Database other;
    other.open(db.path());
    other.setBusyTimeout(0);
    other.execute(QStringLiteral("UPDATE kvkor SET Data = '2024-03-01' WHERE Indrko = 1 AND Numer = '215'"));
    while (!layout->prepareRows(1000)) {
    }
    EXPECT_EQ(layout->pagesLaidOut(), 0);  // started again
    layout->document();
    QStringList expected;
    db.forEachRow(q.sql, q.values, [&expected](const QList<QVariant> &row) {
        expected << row.at(1).toString();
        return true;
    });
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(numbers.count(QStringLiteral("215")), 1);
}

// Every row a report prints meets its statement as the row stands when its run is read, found by
// an identity never given again: another desk's save between taking the order and reading the rows
// moves an entry to another register, re-dates it out of "Od daty"/"Do daty", renumbers it out of
// "Od numeru"/"Do numeru", or deletes the register's last entry and enters another (in another
// register, or under the same number) that takes the freed row id; none of them is printed, and no
// other row is left out.
TEST_F(ReportSqlTest, ARowChangedSinceTheOrderWasTakenIsPrintedOnlyWhereItStillMeetsTheStatement)
{
    datedEntries();  // 100 to 219 in register 1, 219 the last row
    const auto newEntry = [](const char *reg, const char *number) {
        return QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Nazkon, Indoso, Datazap) "
                              "VALUES (%1, '%2', '2024-03-24', 2024, 3, 1, 'Nowy', 'AD', '2024-03-05 10:00:00')")
            .arg(QString::fromLatin1(reg), QString::fromLatin1(number));
    };
    const QString lastGone = QStringLiteral("DELETE FROM kvkor WHERE rowid = (SELECT max(rowid) FROM kvkor)");
    // The list report from "Od numeru" 105 to "Do numeru" 219; the register report over register
    // 1 from 2 to 20 March.
    useCatalogue("KVKOR", firstRegister());
    set(1, QStringLiteral("W"));
    set(2, QStringLiteral("105"));
    set(3, QStringLiteral("219"));
    const ReportQuery listed = build(QStringLiteral("rapKVKOR7"));
    useCatalogue("RPKOR");
    set(1, 1);
    set(2, QDate(2024, 3, 2));
    set(3, QDate(2024, 3, 20));
    const ReportQuery registered = build(QStringLiteral("rapRPKOR7"));
    const struct {
        const char *name;
        const ReportQuery &query;
        QStringList writes;
        QStringList gone;
    } cases[] = {
        {"moved to another register", registered,
         {QStringLiteral("UPDATE kvkor SET Indrko = 2, Numer = '2/2026' WHERE Indrko = 1 AND Numer = '150'")}, {"150"}},
        {"re-dated out of the dates", registered,
         {QStringLiteral("UPDATE kvkor SET Data = '2024-03-25' WHERE Indrko = 1 AND Numer = '151'")}, {"151"}},
        {"renumbered out of the numbers", listed,
         {QStringLiteral("UPDATE kvkor SET Numer = '300' WHERE Indrko = 1 AND Numer = '160'")}, {"160"}},
        {"the last deleted, its row id taken in another register", listed, {lastGone, newEntry("2", "2/2026")}, {"219"}},
        {"the last deleted, its row id taken under its number", listed, {lastGone, newEntry("1", "219")}, {"219"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.query.sql.isEmpty());
        // Each case on a copy of the company, read by one desk and written by another.
        const QString copy = dir.file(QStringLiteral("kopia%1.kvb").arg(++n));
        db::copyDatabase(db, copy);
        db::Database desk, other;
        desk.open(copy);
        other.open(copy);
        QStringList before;
        desk.forEachRow(c.query.sql, c.query.values, [&before](const QList<QVariant> &row) {
            before << row.at(1).toString();
            return true;
        });
        ASSERT_GT(before.size(), 50);
        SteppedRows rows(desk, c.query.rows);
        rows.setStepRows(7);
        while (!rows.prepare(1000)) {
        }
        for (const QString &write : c.writes)
            other.execute(write);
        QStringList printed;
        for (QList<QList<QVariant>> run = rows.next(9); !run.isEmpty(); run = rows.next(9)) {
            for (const QList<QVariant> &row : run)
                printed << row.at(1).toString();
        }
        QStringList expected = before;
        for (const QString &gone : c.gone)
            expected.removeAll(gone);
        EXPECT_EQ(printed.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
}

}  // namespace
