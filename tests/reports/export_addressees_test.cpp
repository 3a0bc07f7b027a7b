#include "platform/db/database.h"
#include "reports/export_addressees.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/query_plan.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::reports;

namespace {

// Representatives and contractors with and without addresses: names in both cases and with Polish
// letters, a contractor's name longer than 30 characters, one text in both tables, the same
// representative twice, and one addressee as a representative and a contractor with another in
// capitals between them.
class ExportAddresseesTest : public ::testing::Test {
protected:
    ExportAddresseesTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        db.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
        const auto contractor = [this](const char *name, const QVariant &email) {
            db.execute(QStringLiteral("INSERT INTO swkon (nazwa, Indgko, Indoso, Datazap, Email) "
                                      "VALUES (?, 1, 'AD', '2024-01-01 10:00:00', ?)"),
                       {QString::fromUtf8(name), email});
        };
        const auto representative = [this](const char *surname, const char *name, const QVariant &email) {
            db.execute(QStringLiteral("INSERT INTO swpko (Indkon, nazwisko, Imie, Email, Indoso, Datazap) "
                                      "VALUES (0, ?, ?, ?, 'AD', '2024-01-01 10:00:00')"),
                       {QString::fromUtf8(surname), QString::fromUtf8(name), email});
        };
        contractor("Zakład Usługowy", "biuro@zaklad.pl");
        contractor("Łódzkie Przedsiębiorstwo Handlowo-Usługowe Sp. z o.o.", "lodz@phu.pl");
        contractor("acme", "acme@acme.pl");
        contractor("Bez adresu", QVariant());
        contractor("Pusty adres", "");
        contractor("Lucyna", "l@x.pl");
        representative("Nowak", "Jan", "jan@acme.pl");
        representative("Nowak", "Jan", "jan@acme.pl");
        representative("nowak", "Ewa", "ewa@acme.pl");
        representative("Łukasz", "", "lukasz@x.pl");
        representative("Lucyna", "", "l@x.pl");
        representative("Bez", "Adresu", QVariant());
        representative("Ącki", "Adam", "a@x.pl");
        representative("Kowalski", "Jan", "jan@x.pl");
        representative("KOWALSKI", "JAN", "jan@x.pl");
        contractor("Kowalski Jan", "jan@x.pl");
    }

    test::TempDir dir;
    db::Database db;
};

QStringList texts(const QList<grid::PagedEntry> &entries)
{
    QStringList out;
    for (const grid::PagedEntry &e : entries)
        out << e.text;
    return out;
}

// Every representative and contractor with an address, once each, in the Polish order of their
// texts (letter case aside, a representative before a contractor of the same text), read a page at
// a time from either end and from any entry, each table's page sought on its index.
TEST_F(ExportAddresseesTest, EveryAddresseeOnceInThePolishOrderAPageAtATime)
{
    const QStringList all{
        QStringLiteral("acme [acme@acme.pl]"),
        QStringLiteral("Ącki Adam [a@x.pl]"),
        QStringLiteral("Kowalski Jan [jan@x.pl]"),
        QStringLiteral("KOWALSKI JAN [jan@x.pl]"),
        QStringLiteral("Lucyna  [l@x.pl]"),
        QStringLiteral("Lucyna [l@x.pl]"),
        QStringLiteral("Łódzkie Przedsiębiorstwo Handl [lodz@phu.pl]"),
        QStringLiteral("Łukasz  [lukasz@x.pl]"),
        QStringLiteral("nowak Ewa [ewa@acme.pl]"),
        QStringLiteral("Nowak Jan [jan@acme.pl]"),
        QStringLiteral("Zakład Usługowy [biuro@zaklad.pl]"),
    };
    const ExportAddressees addressees(db);
    test::StatementLog log(db);
    for (int page : {1, 2, 4, 20}) {
        SCOPED_TRACE(page);
        QStringList forwards, backwards;
        std::optional<QVariantList> at;
        for (QList<grid::PagedEntry> got; (got = addressees.read(at, false, page)).size() > 0; at = got.constLast().place) {
            EXPECT_LE(got.size(), page);
            forwards += texts(got);
        }
        at.reset();
        for (QList<grid::PagedEntry> got; (got = addressees.read(at, true, page)).size() > 0; at = got.constLast().place)
            backwards += texts(got);
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(forwards, all);
        EXPECT_EQ(backwards, all);
    }
    // A page after an entry seeks that entry's text on the table's index; the first page reads the
    // index from its end.
    ASSERT_FALSE(log.matching(QStringLiteral("FROM sw(pko|kon)"), false).isEmpty());
    for (const QString &sql : log.matching(QStringLiteral("FROM sw(pko|kon)"), false)) {
        const QString plan = test::queryPlan(db, sql, {}).join(u'\n');
        const QString table = sql.contains(QStringLiteral("FROM swpko")) ? QStringLiteral("swpko") : QStringLiteral("swkon");
        const bool after = sql.section(QStringLiteral(" ORDER BY "), 0, 0).contains(QStringLiteral("COLLATE PL"));
        EXPECT_TRUE(plan.contains((after ? QStringLiteral("SEARCH ") : QStringLiteral("SCAN ")) + table
                                  + QStringLiteral(" USING INDEX ") + table + QStringLiteral("_adresat"))
                    && !plan.contains(QStringLiteral("TEMP B-TREE")))
            << sql.toStdString() << "\n" << plan.toStdString();
    }

    const std::optional<grid::PagedEntry> jan = addressees.find(QStringLiteral("jan@acme.pl"));
    ASSERT_TRUE(jan.has_value());
    EXPECT_EQ(jan->text, QStringLiteral("Nowak Jan [jan@acme.pl]"));
    EXPECT_EQ(texts(addressees.read(jan->place, true, 2)),
              (QStringList{QStringLiteral("nowak Ewa [ewa@acme.pl]"), QStringLiteral("Łukasz  [lukasz@x.pl]")}));
    EXPECT_EQ(texts(addressees.read(jan->place, false, 5)), QStringList{QStringLiteral("Zakład Usługowy [biuro@zaklad.pl]")});
    EXPECT_FALSE(addressees.find(QStringLiteral("nikt@x.pl")).has_value());
}

// A typed text finds the next addressee after the given one that begins with it, letter case
// aside, else the first that does.
TEST_F(ExportAddresseesTest, ATypedTextFindsTheNextAddresseeThatBeginsWithIt)
{
    const ExportAddressees addressees(db);
    const struct {
        const char *typed;
        const char *from;  // an address; null: from the top
        const char *found;
    } cases[] = {
        {"n", nullptr, "nowak Ewa [ewa@acme.pl]"},
        {"N", "ewa@acme.pl", "Nowak Jan [jan@acme.pl]"},
        {"n", "jan@acme.pl", "nowak Ewa [ewa@acme.pl]"},
        {"nowak j", "acme@acme.pl", "Nowak Jan [jan@acme.pl]"},
        {"ł", nullptr, "Łódzkie Przedsiębiorstwo Handl [lodz@phu.pl]"},
        {"łu", "lodz@phu.pl", "Łukasz  [lukasz@x.pl]"},
        {"l", "l@x.pl", "Lucyna [l@x.pl]"},
        {"ą", "biuro@zaklad.pl", "Ącki Adam [a@x.pl]"},
        {"x", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " from " + (c.from ? c.from : "the top"));
        std::optional<QVariantList> from;
        if (c.from)
            from = addressees.find(QString::fromUtf8(c.from))->place;
        const std::optional<grid::PagedEntry> found = addressees.search(QString::fromUtf8(c.typed), from);
        EXPECT_EQ(found ? found->text.toStdString() : std::string("(none)"), c.found ? c.found : "(none)");
    }
}

}  // namespace
