#include "platform/db/database.h"
#include "platform/grid/entry_pages.h"
#include "support/query_plan.h"
#include "support/statement_log.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

namespace kv::grid {
namespace {

// A register's numbers over six months, numbered anew each month, with a few numbers of letters
// (Polish ones among them) and a second register; the index of the register's list.
class EntryPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        d.create(dir.file("numery.kvb"));
        d.execute("CREATE TABLE kvkor (Indrko INTEGER NOT NULL, Numer TEXT COLLATE PL NOT NULL, Rok INTEGER NOT NULL, "
                  "Miesiac INTEGER NOT NULL, NumerVal INTEGER GENERATED ALWAYS AS (val(Numer)) VIRTUAL, "
                  "PRIMARY KEY (Indrko, Numer))");
        d.execute("CREATE INDEX kvkor_lista ON kvkor (Indrko, Rok DESC, Miesiac DESC, NumerVal DESC, Numer DESC)");
        const auto add = [this](int reg, const QString &number, int year, int month) {
            d.execute("INSERT INTO kvkor (Indrko, Numer, Rok, Miesiac) VALUES (?, ?, ?, ?)", {reg, number, year, month});
        };
        for (int year : {2024, 2025}) {
            for (int month = 1; month <= 3; ++month) {
                for (int n = 1; n <= 12; ++n)
                    add(1, QString("%1/%2/%3").arg(n).arg(month, 2, 10, QChar('0')).arg(year), year, month);
            }
        }
        for (const char *number : {"Łk-3", "Lk-4", "ab-7", "AB-8", "12a/02/2025"})
            add(1, QString::fromUtf8(number), 2025, 2);
        add(2, "1/01/2025", 2025, 1);
    }

    PagedList numbers(bool newestFirst, bool searchColumn = true) const
    {
        PagedList list;
        ListQuery &q = list.query;
        q.from = "kvkor";
        ListColumn number("kvkor.Numer", "Numer");
        number.notNull = true;
        q.columns = {number};
        q.key = {"kvkor.Numer"};
        q.keyOrder = {"kvkor.NumerVal", "kvkor.Numer"};
        q.fixed = {"kvkor.Indrko"};
        q.conditions = {{"kvkor.Indrko = ?", {1}}};
        q.defaultOrder = "kvkor.Rok DESC, kvkor.Miesiac DESC, kvkor.NumerVal DESC";
        q.order = newestFirst ? q.defaultOrder : "kvkor.Rok ASC, kvkor.Miesiac ASC, kvkor.NumerVal ASC";
        if (searchColumn)
            list.searchColumn = "kvkor.Numer";
        return list;
    }

    // The register's numbers in the order, as SQLite sorts them.
    QStringList sorted(bool newestFirst)
    {
        const QString way = newestFirst ? " DESC" : "";
        QStringList out;
        d.forEachRow("SELECT Numer FROM kvkor WHERE Indrko = 1 ORDER BY Rok" + way + ", Miesiac" + way + ", NumerVal" + way
                         + ", Numer" + way,
                     {}, [&out](const QVariantList &row) {
                         out << row.value(0).toString();
                         return true;
                     });
        return out;
    }

    test::TempDir dir;
    db::Database d;
};

QStringList texts(const QList<PagedEntry> &entries)
{
    QStringList out;
    for (const PagedEntry &e : entries)
        out << e.text;
    return out;
}

// Read a page at a time from either end, and from any entry found, the numbers come in the
// register's order, newest or oldest first, each page sought on the list's index.
TEST_F(EntryPagesTest, PagesFromEitherEndAndFromAnEntryFollowTheOrder)
{
    for (bool newestFirst : {true, false}) {
        SCOPED_TRACE(newestFirst ? "newest first" : "oldest first");
        const QStringList all = sorted(newestFirst);
        ASSERT_EQ(all.size(), 77);
        const QueryPages pages(d, numbers(newestFirst));
        test::StatementLog log(d);

        QStringList forwards, backwards;
        std::optional<QVariantList> at;
        for (QList<PagedEntry> page; (page = pages.read(at, false, 10)).size() > 0; at = page.constLast().place)
            forwards += texts(page);
        at.reset();
        for (QList<PagedEntry> page; (page = pages.read(at, true, 10)).size() > 0; at = page.constLast().place)
            backwards += texts(page);
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(forwards, all);
        EXPECT_EQ(backwards, all);

        const std::optional<PagedEntry> found = pages.find("12/02/2024");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->code.toString(), "12/02/2024");
        const qsizetype i = all.indexOf("12/02/2024");
        EXPECT_EQ(texts(pages.read(found->place, false, 2)), all.mid(i + 1, 2));
        EXPECT_EQ(texts(pages.read(found->place, true, 2)), (QStringList{all.at(i - 1), all.at(i - 2)}));
        EXPECT_FALSE(pages.find("1/01/2023").has_value());
        EXPECT_FALSE(pages.find(QVariant()).has_value());

        for (const QString &sql : log.matching("FROM kvkor", false))
            EXPECT_TRUE(test::seeksOnAnIndex(test::queryPlan(d, sql, {}), "kvkor")) << sql.toStdString();
    }
}

// A typed text finds the next entry after the given one whose number begins with it, letter case
// aside, and the first from the top when none after it does: among the few numbers the key gives,
// and walking the list in steps where many begin with it or no key holds the number.
TEST_F(EntryPagesTest, ATypedTextFindsTheNextNumberThatBeginsWithIt)
{
    const struct {
        const char *typed;
        const char *from;  // null: from the top
    } cases[] = {
        {"1", nullptr},        {"1", "1/03/2025"},     {"12", "3/01/2025"},   {"12/0", "12/01/2024"},
        {"12a", "1/01/2024"},  {"ł", nullptr},         {"Ł", "Lk-4"},         {"l", "Łk-3"},
        {"AB", "ab-7"},        {"ab-", "AB-8"},        {"9/02", "9/02/2024"}, {"13", nullptr},
        {"x", "1/01/2024"},    {"12/03/2024", nullptr}, {"12/03/2024", "12/03/2024"},
    };
    const auto expected = [](const QStringList &all, const char *typed, const char *from) -> QString {
        const qsizetype start = from ? all.indexOf(QString::fromUtf8(from)) + 1 : 0;
        for (qsizetype k = 0; k < all.size(); ++k) {
            const QString &n = all.at((start + k) % all.size());
            if (n.startsWith(QString::fromUtf8(typed), Qt::CaseInsensitive))
                return n;
        }
        return "(none)";
    };
    EXPECT_EQ(expected(sorted(true), "ł", nullptr), QString::fromUtf8("Łk-3"));
    test::StatementLog log(d);
    for (bool newestFirst : {true, false}) {
        const QStringList all = sorted(newestFirst);
        for (const auto &[kind, searchColumn, step, chunk] :
             {std::tuple{"the key and the list as they are", true, 50000, 2000},
              std::tuple{"the list walked in small steps", true, 2, 3}, std::tuple{"no key", false, 3, 3}}) {
            QueryPages pages(d, numbers(newestFirst, searchColumn));
            pages.setSearchSteps(step, chunk);
            for (const auto &c : cases) {
                SCOPED_TRACE(std::string(kind) + (newestFirst ? ", newest first, " : ", oldest first, ") + c.typed + " from "
                             + (c.from ? c.from : "the top"));
                std::optional<QVariantList> from;
                if (c.from)
                    from = pages.find(QString::fromUtf8(c.from))->place;
                const std::optional<PagedEntry> found = pages.search(QString::fromUtf8(c.typed), from);
                EXPECT_EQ((found ? found->text : QString("(none)")).toStdString(), expected(all, c.typed, c.from).toStdString());
            }
        }
    }
    // Each step sought on an index: the list's, or the register's key for the typed number.
    for (const QString &sql : log.matching("FROM kvkor", false))
        EXPECT_TRUE(test::seeksOnAnIndex(test::queryPlan(d, sql, {}), "kvkor")) << sql.toStdString();
}

TEST(CompareOrderValues, AsSqliteOrdersThem)
{
    const QVariant null;
    EXPECT_LT(compareOrderValues(null, qlonglong(-5)), 0);
    EXPECT_EQ(compareOrderValues(null, QVariant()), 0);
    EXPECT_LT(compareOrderValues(qlonglong(9), qlonglong(10)), 0);
    EXPECT_LT(compareOrderValues(2.5, qlonglong(3)), 0);
    EXPECT_LT(compareOrderValues(qlonglong(99), QString("1")), 0) << "numbers before texts";
    EXPECT_LT(compareOrderValues(QString("lk"), QString::fromUtf8("Łk")), 0);
    EXPECT_EQ(compareOrderValues(QString("ab"), QString("AB")), 0);
    EXPECT_GT(compareOrderValues(QString("ab"), QString("AB"), false), 0) << "the plain order";
}

}  // namespace
}  // namespace kv::grid
