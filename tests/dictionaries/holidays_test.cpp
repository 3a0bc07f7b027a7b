/*
 * Drives the holidays dictionary through a DictionaryStore and checks it against the swdns table.
 * Rows are seeded by plain SQL, edits go through setValue and Zapisz, and the outcome is read back
 * both from the store and from the table. The date identifies a holiday: it can be entered only on
 * a new entry, and the table takes each date once. The tests share the fixture's recorded dialogs,
 * error reports and change notices, so a check of those sees what earlier steps left unless they
 * are cleared.
 */
#include "dictionary_fixture.h"

#include <QDate>

namespace kv::dictionaries::test {
namespace {

// Places in the store's values(); a wrong index would read or set another field of the entry.
constexpr int kDate = 1;
constexpr int kHolidayName = 2;

class HolidayTest : public DictionaryTest {
protected:
    void add(const QString &date, const QString &name)
    {
        // Bound parameters let the names hold quotes and Polish letters without escaping.
        db.execute(QStringLiteral("INSERT INTO swdns (data, nazwa) VALUES (?, ?)"), {date, name});
    }
    int count() { return scalar(QStringLiteral("SELECT count(*) FROM swdns")).toInt(); }
};

TEST_F(HolidayTest, ListedOldestFirstAndSavedByTheirDate)
{
    add(QStringLiteral("2024-12-25"), QStringLiteral("Boże Narodzenie"));
    add(QStringLiteral("2024-05-01"), QStringLiteral("Święto Pracy"));
    DictionaryStore s = store(QStringLiteral("sloSWDNS"));
    s.load();
    ASSERT_EQ(s.rows().size(), 2);
    EXPECT_EQ(s.rows().at(0).text, QStringLiteral("01.05.2024\tŚwięto Pracy"));
    EXPECT_EQ(s.rows().at(1).text, QStringLiteral("25.12.2024\tBoże Narodzenie"));
    // Loading makes the oldest holiday current, so the fields already show 1 May, and its date is
    // locked because the entry is saved.
    EXPECT_EQ(s.values().at(kDate), QVariant(QDate(2024, 5, 1)));
    EXPECT_FALSE(s.keyEnabled());

    s.Nowy();
    EXPECT_TRUE(s.keyEnabled());
    EXPECT_FALSE(s.values().at(kDate).isValid());
    s.setValue(kDate, QDate(2024, 11, 11));
    // The apostrophes would end an SQL literal early if the name were put into the statement
    // unescaped.
    s.setValue(kHolidayName, QStringLiteral("Święto 'Niepodległości'"));
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(changed, QStringList{QStringLiteral("SWDNS")});
    // 11 November sorts between 1 May and 25 December, so the saved entry becomes row 1 and stays
    // current.
    EXPECT_EQ(s.currentRow(), 1);
    EXPECT_EQ(s.values().at(kHolidayName).toString(), QStringLiteral("Święto 'Niepodległości'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swdns WHERE data = '2024-11-11'")).toString(),
              QStringLiteral("Święto 'Niepodległości'"));

    // Only the name of a saved holiday is rewritten.
    s.setValue(kHolidayName, QStringLiteral("Niepodległość"));
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa FROM swdns WHERE data = '2024-11-11'")).toString(),
              QStringLiteral("Niepodległość"));

    // A second holiday on one date is refused by the table and reported.
    s.Nowy();
    s.setValue(kDate, QDate(2024, 12, 25));
    s.setValue(kHolidayName, QStringLiteral("Drugi"));
    // The refusal reaches the user as a message and not as an error report. The count stays at 3,
    // the two seeded rows and 11 November, and the entry remains open for correction.
    EXPECT_FALSE(s.Zapisz());
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_EQ(dialogs.last().text, kDuplicateMessage);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(s.state(), FrameState::Changed);

    // Delete removes the current holiday only, without a question.
    dialogs.clear();
    // The refused entry has to be dropped first, so that row 0 is chosen with nothing pending. It
    // is 1 May, and its removal takes the count from 3 to 2.
    s.Anuluj();
    s.chooseRow(0);
    s.Usun();
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM swdns WHERE data = '2024-05-01'")).isNull());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(HolidayTest, NameWithoutADateIsNotSavedAndSaysNothing)
{
    DictionaryStore s = store(QStringLiteral("sloSWDNS"));
    s.load();
    EXPECT_EQ(s.state(), FrameState::Empty);
    s.Nowy();
    s.setValue(kHolidayName, QStringLiteral("Bez daty"));
    EXPECT_FALSE(s.Zapisz());
    // The refused entry is still an unsaved change, so saving stays available.
    EXPECT_TRUE(s.saveEnabled());
    // New does not go on; closing with Yes keeps the window open, No closes it.
    s.Nowy();
    EXPECT_EQ(s.values().at(kHolidayName).toString(), QStringLiteral("Bez daty"));
    // The answer is queued before the call, because closeRequest asks its question and returns the
    // outcome in one go.
    dialogs.queue(ui::Button::Yes);
    EXPECT_FALSE(s.closeRequest());
    dialogs.queue(ui::Button::No);
    EXPECT_TRUE(s.closeRequest());
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_EQ(dialogs.messages().size(), 2);  // the two closing questions alone
}

TEST_F(HolidayTest, WithoutACurrentRowTheFirstHolidayIsShownAndOnlyItIsDeleted)
{
    add(QStringLiteral("2024-01-01"), QStringLiteral("Nowy Rok"));
    add(QStringLiteral("2024-01-06"), QStringLiteral("Trzech Króli"));
    DictionaryStore s = store(QStringLiteral("sloSWDNS"));
    s.load();
    // Row -1 leaves the list without a current row, yet the fields still show a holiday, and that
    // is the one Usun must take.
    s.chooseRow(-1);
    ASSERT_FALSE(s.hasCurrentRow());
    EXPECT_EQ(s.state(), FrameState::Viewing);
    EXPECT_TRUE(s.deleteEnabled());
    // Read before the deletion, since the fields no longer show this date afterwards. It then
    // serves as the key for checking that exactly the holiday shown has gone.
    const QVariant shown = s.values().at(kDate);
    s.Usun();
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 1 FROM swdns WHERE data = ?"), {shown}).isNull());
}

}  // namespace
}  // namespace kv::dictionaries::test
