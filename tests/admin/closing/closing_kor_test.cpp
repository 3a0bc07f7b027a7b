// A closed day of the correspondence group, as the saves and deletes of its entries see it.

#include "registers/correspondence/entry_delete.h"
#include "registers/correspondence/entry_save.h"

#include "closing_texts.h"
#include "entry_fixture.h"

namespace kv::registers::test {
namespace {

using ui::Button;

// Runs entry saves and deletes against a database where one day has been closed, then reopened.
// The helpers build a correction from the stored row and delete an entry with the confirmation
// already answered. The test depends on order: refusals must leave rows and dates untouched,
// because the same correction is saved again after reopening.
class KorClosingTest : public EntryFixture {
protected:
    KorEntryForm correction(int reg, const QString &numer)
    {
        KorEntryForm f;
        f.correction = true;
        // The entry must already be stored, since the result is dereferenced unchecked.
        f.entry = *readKorEntry(d, reg, numer);
        f.staryNumer = numer;
        f.changed = true;
        return f;
    }
    KorDeleteOutcome remove(int reg, const QString &numer)
    {
        KorDeleteServices s;
        s.database = &d;
        s.dialogs = &dialogs;
        s.userSymbol = QStringLiteral("AD");
        // Queued before the call because the delete asks while it runs.
        dialogs.queue(Button::Yes);
        return korDeleteEntry(s, shownRow(reg, numer));
    }
};

TEST_F(KorClosingTest, AClosedDayStopsNewEntriesEditsAndDeletesOfItsMonthInEveryRegisterUntilReopened)
{
    addEntry(1, QStringLiteral("1"), {{"Dotyczy", "Umowa"}});
    addEntry(2, QStringLiteral("1"), {{"Dotyczy", "Umowa"}});
    // Two rows, one in each register: the closing takes no register number.
    EXPECT_EQ(closing::setDayClosed(d, QStringLiteral("K"), kMarch5, true), 2);

    // 20 March is refused though only 5 March was closed.
    EXPECT_FALSE(save(2, form(QStringLiteral("2"), QDate(2024, 3, 20))).ok);
    EXPECT_EQ(dialogs.last().text, closing::kClosedMonthSave);
    // Moved into an open month, the stored entry still refuses the change.
    KorEntryForm moved = correction(1, QStringLiteral("1"));
    moved.entry.Data = QDate(2024, 4, 2);
    dialogs.queue(Button::Yes);
    EXPECT_FALSE(save(1, moved).ok);
    EXPECT_EQ(dialogs.last().text, closing::closedEditText(QStringLiteral("Dokument"), QStringLiteral("1")));
    EXPECT_EQ(remove(1, QStringLiteral("1")), KorDeleteOutcome::Nothing);
    EXPECT_EQ(dialogs.last().text, closing::kClosedDelete);
    EXPECT_EQ(count(QStringLiteral("kvkor")), 2);
    EXPECT_EQ(field(1, QStringLiteral("1"), QStringLiteral("Data")).toString(), u"2024-03-05");

    closing::setDayClosed(d, QStringLiteral("K"), kMarch5, false);
    dialogs.clear();
    dialogs.queue(Button::Yes);
    EXPECT_TRUE(save(1, moved).ok);
    EXPECT_EQ(field(1, QStringLiteral("1"), QStringLiteral("Data")).toString(), u"2024-04-02");
    EXPECT_TRUE(save(2, form(QStringLiteral("2"), QDate(2024, 3, 20))).ok);
    EXPECT_EQ(remove(2, QStringLiteral("2")), KorDeleteOutcome::Deleted);
    // The correction rewrote its row in place; the new entry made three, and its delete brings
    // back two.
    EXPECT_EQ(count(QStringLiteral("kvkor")), 2);
}

}  // namespace
}  // namespace kv::registers::test
