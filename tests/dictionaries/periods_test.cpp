#include "dictionary_fixture.h"

#include "dictionaries/periods.h"
#include "platform/db/money.h"

namespace kv::dictionaries::test {
namespace {

// The frame's places: 0 the (unused) key box, then the month, the year and the name.
constexpr int kMonth = 1;
constexpr int kYear = 2;
constexpr int kPeriodName = 3;

QVariant number(int n) { return QVariant::fromValue(Money::fromUnits(n)); }

class PeriodTest : public DictionaryTest {
protected:
    void add(int month, int year, const QString &name = {})
    {
        db.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok, nazwa) VALUES (?, ?, ?)"),
                   {month, year, name.isEmpty() ? QVariant() : QVariant(name)});
    }
    int count() { return scalar(QStringLiteral("SELECT count(*) FROM dboko")).toInt(); }
};

TEST_F(PeriodTest, NewProposesTheMonthAfterTheNewestPeriod)
{
    const struct {
        QList<std::pair<int, int>> periods;
        int month;
        int year;
        const char16_t *name;
    } cases[] = {
        {{{12, 2024}}, 1, 2025, u"Styczeń"},
        {{{3, 2024}}, 4, 2024, u"Kwiecień"},
        {{{1, 2024}, {3, 2024}}, 4, 2024, u"Kwiecień"},  // a missing month is not filled in
        {{{12, 2024}, {1, 2025}}, 2, 2025, u"Luty"},     // the year decides first
    };
    for (const auto &c : cases) {
        db.execute(QStringLiteral("DELETE FROM dboko"));
        for (const auto &[month, year] : c.periods)
            add(month, year);
        DictionaryStore s = store(QStringLiteral("sloDBOKO"));
        s.load();
        // The proposal does not depend on the list's current entry.
        s.chooseRow(int(s.rows().size()) - 1);
        s.Nowy();
        EXPECT_EQ(s.values().at(kMonth), number(c.month)) << c.month;
        EXPECT_EQ(s.values().at(kYear), number(c.year)) << c.year;
        EXPECT_EQ(s.values().at(kPeriodName).toString(), QString::fromUtf16(c.name));
        EXPECT_TRUE(s.keyEnabled());
        // The proposal is a change: it can be saved as it stands.
        EXPECT_TRUE(s.saveEnabled());
        ASSERT_TRUE(s.Zapisz());
        EXPECT_EQ(s.listValue().toString(), QString::number(c.month) + u'.' + QString::number(c.year));
    }
}

TEST_F(PeriodTest, EmptyTableProposesNothing)
{
    DictionaryStore s = store(QStringLiteral("sloDBOKO"));
    s.load();
    EXPECT_EQ(s.state(), FrameState::Empty);
    s.Nowy();
    EXPECT_EQ(s.state(), FrameState::NewEntry);
    EXPECT_FALSE(s.values().at(kMonth).isValid());
    EXPECT_FALSE(s.values().at(kYear).isValid());
    EXPECT_TRUE(s.values().at(kPeriodName).toString().isEmpty());
    EXPECT_FALSE(s.saveEnabled());
    // The year alone is no change of the entry.
    s.setValue(kYear, number(2024));
    EXPECT_FALSE(s.saveEnabled());
    s.setValue(kMonth, number(7));
    EXPECT_TRUE(s.saveEnabled());
}

TEST_F(PeriodTest, LeavingTheMonthNamesAnUnnamedPeriod)
{
    DictionaryStore s = store(QStringLiteral("sloDBOKO"));
    s.load();
    s.Nowy();
    s.fieldLeft(0);  // nothing typed: no name
    EXPECT_TRUE(s.values().at(kPeriodName).toString().isEmpty());
    s.setValue(kMonth, number(7));
    s.fieldLeft(0);
    EXPECT_EQ(s.values().at(kPeriodName).toString(), QStringLiteral("Lipiec"));
    // A name already there stays when the month changes.
    s.setValue(kMonth, number(8));
    s.fieldLeft(0);
    EXPECT_EQ(s.values().at(kPeriodName).toString(), QStringLiteral("Lipiec"));
    s.fieldLeft(1);  // the year box has no such effect either
    EXPECT_EQ(s.values().at(kPeriodName).toString(), QStringLiteral("Lipiec"));
}

TEST_F(PeriodTest, SavedPeriodIsListedLockedAndNotAddedTwice)
{
    add(1, 2024);
    DictionaryStore s = store(QStringLiteral("sloDBOKO"));
    s.load();
    s.Nowy();
    s.setValue(kMonth, number(3));
    s.setValue(kYear, number(2024));
    s.setValue(kPeriodName, QStringLiteral("Marzec"));
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(changed, QStringList{QStringLiteral("DBOKO")});
    EXPECT_EQ(s.currentRow(), 0);  // newest first
    EXPECT_EQ(s.listValue().toString(), QStringLiteral("3.2024"));
    EXPECT_EQ(s.rows().at(0).text, QStringLiteral("3.2024\tMarzec"));
    EXPECT_EQ(s.rows().at(1).text, QStringLiteral("1.2024\t"));
    EXPECT_EQ(s.state(), FrameState::Viewing);
    EXPECT_FALSE(s.keyEnabled());
    EXPECT_EQ(scalar(QStringLiteral("SELECT typeof(Miesiac) || typeof(Rok) FROM dboko WHERE nazwa = 'Marzec'"))
                  .toString(),
              QStringLiteral("integerinteger"));

    // Only the name of a saved period is rewritten; an empty name is stored as Null.
    s.setValue(kPeriodName, QString());
    ASSERT_TRUE(s.Zapisz());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT nazwa FROM dboko WHERE Miesiac = 3 AND Rok = 2024")).isNull());

    // A second March 2024 is refused by the table: reported, nothing added, the entry kept.
    s.Nowy();
    s.setValue(kMonth, number(3));
    s.setValue(kYear, number(2024));
    EXPECT_FALSE(s.Zapisz());
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_EQ(dialogs.last().text, kDuplicateMessage);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(s.state(), FrameState::Changed);
    EXPECT_TRUE(s.isNewEntry());
}

TEST_F(PeriodTest, DeleteRemovesOnlyTheCurrentPeriod)
{
    add(3, 2024, QStringLiteral("Marzec"));
    add(3, 2025, QStringLiteral("Marzec 25"));
    add(4, 2024);
    DictionaryStore s = store(QStringLiteral("sloDBOKO"));
    s.load();
    ASSERT_EQ(s.listValue().toString(), QStringLiteral("3.2025"));
    EXPECT_EQ(s.values().at(kPeriodName).toString(), QStringLiteral("Marzec 25"));
    EXPECT_EQ(s.values().at(kMonth), number(3));
    EXPECT_EQ(s.values().at(kYear), number(2025));
    s.chooseRow(2);
    ASSERT_EQ(s.listValue().toString(), QStringLiteral("3.2024"));
    s.Usun();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM dboko WHERE Miesiac = 3")).toInt(), 1);
    EXPECT_EQ(changed, QStringList{QStringLiteral("DBOKO")});
    EXPECT_TRUE(dialogs.messages().isEmpty());  // nothing is asked
}

TEST(PeriodNames, EveryMonthHasItsName)
{
    EXPECT_EQ(NazwaMiesiaca(1), QStringLiteral("Styczeń"));
    EXPECT_EQ(NazwaMiesiaca(10), QStringLiteral("Październik"));
    EXPECT_EQ(NazwaMiesiaca(12), QStringLiteral("Grudzień"));
    EXPECT_TRUE(NazwaMiesiaca(0).isEmpty());
    EXPECT_TRUE(NazwaMiesiaca(13).isEmpty());
}

}  // namespace
}  // namespace kv::dictionaries::test
