#include "contractors/contractor_store.h"
#include "lists/grid_search.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "registers/correspondence/entry_list.h"
#include "registers/other/document_list.h"
#include "registers/purchase/document_list.h"
#include "registers/purchase/document_pickers.h"
#include "scheduler/notes/card_list.h"
#include "schema/structure.h"
#include "support/list_orders.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <QDate>

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

class ListSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = dir.file("firma.kvb");
        schema::createDatabase(path);
        d.open(path);
    }

    test::TempDir dir;
    db::Database d;
};

// The search ("Znajdź") of every list and picker window, in every order a header click gives,
// walks one kept order: a statement of the walk never sorts the list nor passes the rows before its
// own (steps each an ORDER BY with a LIMIT sorted the whole register again for every few hundred
// rows, or sought past a text that may be Null term by term), and the search passes every row of
// the list once; in the list's own order its pages seek on its index.
TEST_F(ListSearch, EveryListsSearchGoesDownOneKeptOrderInEveryOrder)
{
    const auto run = [this](const char *sql) { d.execute(QString::fromUtf8(sql)); };
    run("INSERT INTO swkom (Indkom, nazwa) VALUES (1, 'Sekretariat'), (2, 'Kadry')");
    run("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')");
    run("INSERT INTO swgpk (Indgpk, nazwa) VALUES (1, 'Zarząd')");
    run("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Przychodząca', 'O')");
    run("INSERT INTO swrza (Indrza, nazwa, rodzaj) VALUES (1, 'Faktury', 'Z')");
    run("INSERT INTO swrup (Indrup, nazwa, rodzaj) VALUES (1, 'Umowy', 'U')");
    run("INSERT INTO swszu (Indszu, nazwa) VALUES (1, 'Umowa')");
    run("INSERT INTO swrte (Indrte, nazwa, rodzaj, Indoso) VALUES (1, 'Firma', 'P', '--;')");
    run("INSERT OR IGNORE INTO swstt (Indstt, nazwa) VALUES (1, 'Nowa'), (2, 'Zamknięta')");
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
        "INSERT INTO swkon (indkon, symbol, nazwa, Indgko, Miejscowosc, Indoso, Datazap, Aktywny) "
        "SELECT i, 'K' || i, 'Firma ' || (i * 7 % 12), 1, CASE WHEN i % 3 > 0 THEN 'Łódź' END, 'AD', '2024-01-01 10:00:00', -1 "
        "FROM n");
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
        "INSERT INTO swpko (Indpko, Indkon, Indgpk, Imie, nazwisko, Indoso, Datazap) "
        "SELECT i, 1 + i % 5, 1, 'Jan', 'Nowak ' || (i * 5 % 12), 'AD', '2024-01-01 10:00:00' FROM n");
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
        "INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indkon, Nazkon, Dotyczy, Indoso, Datazap) "
        "SELECT 1, i, printf('2024-03-%02d', 1 + i * 5 % 12), 2024, 3, 1 + i % 2, 1 + i % 12, 'Firma ' || (i * 7 % 12), "
        "CASE WHEN i % 4 > 0 THEN 'Oferta ' || (i * 5 % 12) END, 'AD', '2024-03-05 10:00:00' FROM n");
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
        "INSERT INTO zadok (Indrza, Numer, Data, Miesiac, Rok, Inddok, Numdok, Indkon, Nazkon, WartBrutto, Zaplacono, wskzam, "
        "Datawyst) SELECT 1, i, printf('2024-03-%02d', 1 + i * 5 % 12), 3, 2024, 'FV', 'F/' || (i * 7 % 12), 1 + i % 12, "
        "'Firma ' || (i * 7 % 12), 10000 * i, 0, 0, '2024-03-05' FROM n");
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
        "INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Nazkon, wskzam, Edycja) "
        "SELECT 1, i, printf('2024-03-%02d', 1 + i * 5 % 12), 3, 2024, 1, 'Firma ' || (i * 7 % 12), 0, 0 FROM n");
    run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
        "INSERT INTO kvter (Indrte, Numer, Data, Indstt, Miesiac, Rok, Tresc, Indoso, Datazap) "
        "SELECT 1, i, printf('2024-03-%02d', 1 + i * 5 % 12), 1 + i % 2, 3, 2024, "
        "CASE WHEN i % 4 > 0 THEN 'Spotkanie ' || (i * 5 % 12) END, 'AD', '2024-03-01 10:00:00' FROM n");

    const QDate today(2024, 4, 1);
    registers::KorListRegister kor;
    kor.Indrko = 1;
    kor.rodzaj = QStringLiteral("O");
    registers::ZakListRegister zak;
    zak.Indrza = 1;
    zak.rodzaj = QStringLiteral("Z");
    registers::UpoListRegister upo;
    upo.Indrup = 1;
    upo.rodzaj = QStringLiteral("U");
    const struct {
        const char *name;
        grid::ListQuery query;
    } lists[] = {
        {"correspondence", registers::korListQuery(kor, 3, 2024, today)},
        {"purchase documents", registers::zakListQuery(zak, 3, 2024, registers::ZakListLayout{}, today)},
        {"other documents", registers::upoListQuery(upo, 3, 2024)},
        {"purchase picker", registers::documentPickerQuery(registers::DocumentPickerKind::Purchase)},
        {"contractors", contractors::contractorListQuery(false)},
        {"contractor picker", contractors::contractorListQuery(true)},
        {"representatives", contractors::representativeListQuery()},
        {"scheduler cards", scheduler::cardListDefinition(1)},
    };
    for (const auto &list : lists) {
        for (const QString &order : test::offeredOrders(list.query)) {
            const QString name = QString::fromUtf8(list.name) + QStringLiteral(", ") + order;
            grid::ListQuery q = list.query;
            q.order = order;
            const QStringList expected = test::plainKeys(d, q);
            ASSERT_GT(expected.size(), 3) << qPrintable(name);
            grid::ListModel model(d);
            model.setPageSize(3);
            model.setQuery(q);
            QList<int> fields;
            for (qsizetype c = 0; c < q.columns.size(); ++c)
                fields << int(c);
            const test::StatementLog log(d);
            int passed = 0;
            const SearchResult result = searchRows(model, 0, fields, QStringLiteral("tego tu nie ma"), [&passed](const QVariantList &) {
                ++passed;
                return true;
            });
            EXPECT_EQ(result.outcome, SearchResult::Outcome::End) << qPrintable(name);
            EXPECT_EQ(passed, expected.size()) << qPrintable(name);
            EXPECT_EQ(log.sorting(), QStringList()) << qPrintable(name);
            if (order != q.defaultOrder) {
                EXPECT_EQ(model.keptRows(), model.rowCount()) << qPrintable(name);
            }
        }
    }
}

// A search down a kept order reads its rows in runs by their row ids, hundreds at a time: it still
// finds the rows in the list's order, one search after another from the row after the one found,
// stops at the row it was told to stop at, and passes over a row deleted since the order was kept.
TEST_F(ListSearch, SearchesDownAKeptOrderFindTheRowsInTheListsOrder)
{
    d.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
    // 1,500 contractors whose names go against their numbers; every 97th holds "szukany" in its
    // town, the first of them by name the last one inserted.
    d.execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
        "INSERT INTO swkon (indkon, symbol, nazwa, Indgko, Miejscowosc, Indoso, Datazap, Aktywny) "
        "SELECT i, 'K' || i, printf('Firma %05d', (i * 7919) % 1501), 1, CASE WHEN i % 97 = 0 THEN 'Szukany Dwór' END, "
        "'AD', '2024-01-01 10:00:00', -1 FROM n"));
    grid::ListQuery q = contractors::contractorListQuery(false);
    q.order = QStringLiteral("7 DESC");  // "Nazwa kontrahenta"
    const QStringList order = test::plainKeys(d, q);
    QStringList holding;
    for (const QString &key : order) {
        if (key.toInt() % 97 == 0)
            holding << key;
    }
    ASSERT_EQ(order.size(), 1500);
    ASSERT_EQ(holding.size(), 15);
    grid::ListModel model(d);
    model.setPageSize(50);
    model.setQuery(q);
    QList<int> fields;
    for (qsizetype c = 0; c < q.columns.size(); ++c)
        fields << int(c);
    // Found one after another, each search from the row after the last one found.
    QStringList found;
    for (int from = 0;;) {
        const SearchResult r = searchRows(model, from, fields, QStringLiteral("szukany"), {});
        if (r.outcome != SearchResult::Outcome::Found)
            break;
        found << r.key.value(0).toString();
        from = model.findRow(r.key) + 1;
    }
    EXPECT_EQ(found.join(u' ').toStdString(), holding.join(u' ').toStdString());
    ASSERT_EQ(model.keptRows(), 1500);
    // The rows passed, in the list's order, up to the one the search was stopped at; a row
    // deleted since is not among them.
    const QString gone = order.at(700);
    d.execute(QStringLiteral("DELETE FROM swkon WHERE indkon = ?"), {gone.toInt()});
    QStringList passed;
    const SearchResult stopped = searchRows(model, 0, fields, QStringLiteral("tego tu nie ma"), [&passed](const QVariantList &key) {
        passed << key.value(0).toString();
        return passed.size() < 1000;
    });
    QStringList expected = order.mid(0, 1001);
    expected.removeOne(gone);
    EXPECT_EQ(stopped.outcome, SearchResult::Outcome::Stopped);
    EXPECT_EQ(passed.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_EQ(stopped.key.value(0).toString(), expected.constLast());
    // Stopped while many rows are read before any is passed: at the last row passed.
    passed.clear();
    int reads = 0;
    const SearchResult meanwhile = searchRows(
        model, 0, fields, QStringLiteral("tego tu nie ma"),
        [&passed](const QVariantList &key) {
            passed << key.value(0).toString();
            return true;
        },
        [&reads] { return ++reads < 2; });
    EXPECT_EQ(meanwhile.outcome, SearchResult::Outcome::Stopped);
    ASSERT_FALSE(passed.isEmpty());
    EXPECT_EQ(passed.join(u' ').toStdString(), expected.mid(0, passed.size()).join(u' ').toStdString());
    EXPECT_EQ(meanwhile.key.value(0).toString(), passed.constLast());
}

}  // namespace
}  // namespace kv::lists
