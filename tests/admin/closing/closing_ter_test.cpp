// A closed day of the scheduler group, as the saves and deletes of its notes see it.

#include "scheduler/notes/card_list.h"
#include "scheduler/notes/note.h"
#include "scheduler/notes/note_save.h"

#include "platform/ui/scripted_dialogs.h"

#include "closing_texts.h"
#include "notes_fixture.h"

namespace kv::test {
namespace {

using scheduler::Note;
using scheduler::NoteMode;

const QDateTime kNow(QDate(2024, 3, 20), QTime(14, 7));

class TerClosingTest : public NotesFixture {
protected:
    // The text of the refusal; empty when the note was saved.
    QString save(const Note &n)
    {
        if (const std::optional<scheduler::Refusal> refusal = scheduler::checkNote(database, n))
            return refusal->text;
        const scheduler::SaveResult w = scheduler::saveNote(database, n, {false, n.owner.toString(), false}, kNow);
        return w.saved ? QString() : w.refusal ? w.refusal->text : QStringLiteral("?");
    }
    Note moved()
    {
        Note n = note(QDate(2024, 4, 2), QStringLiteral("1/03/2024"));
        n.mode = NoteMode::Correction;
        n.loadedNumber = QStringLiteral("1/03/2024");
        return n;
    }
};

TEST_F(TerClosingTest, AClosedDayStopsNewNotesEditsAndDeletesOfItsMonthUntilReopened)
{
    // The list's delete of its row, by the note's author, on the note as the list showed it.
    ui::ScriptedDialogs dialogs;
    const auto deleteShown = [this, &dialogs](const QString &numer) {
        const lists::ShownRow shown = lists::shownInRegister(scheduler::noteVersions(), lists::RowKind::Note, rejestr, numer,
                                                             scheduler::readNoteVersion(database, rejestr, numer).identity);
        const QString owner =
            database.scalar(QStringLiteral("SELECT Indoso FROM kvter WHERE Indrte = ? AND Numer = ?"), {rejestr, numer}).toString();
        return scheduler::deleteShownNote(scheduler::noteCommand(database, dialogs, owner, QStringLiteral("Nic nie zostało usunięte.")),
                                          shown);
    };
    ASSERT_TRUE(save(note(QDate(2024, 3, 5))).isEmpty());
    const qint32 other = addRegister(QStringLiteral("Zarząd"), QStringLiteral("Numer"), false);
    Note second = note(QDate(2024, 3, 5), QStringLiteral("1"));
    second.indrte = other;
    ASSERT_TRUE(save(second).isEmpty());
    EXPECT_EQ(closing::setDayClosed(database, QStringLiteral("T"), QDate(2024, 3, 5), true), 2);

    EXPECT_EQ(save(note(QDate(2024, 3, 20), QStringLiteral("2/03/2024"))), closing::kClosedMonthSave);
    EXPECT_EQ(save(moved()), closing::closedEditText(QStringLiteral("Notatka"), QStringLiteral("1/03/2024")));
    // The list's row was read before the closing: the delete itself finds the note closed.
    EXPECT_EQ(deleteShown(QStringLiteral("1/03/2024")), scheduler::NoteChange::Closed);
    EXPECT_EQ(scheduler::deleteRefusal(false, true, {}, {}), closing::kClosedDelete);
    EXPECT_EQ(count(QStringLiteral("Data = '2024-03-05'")), 2);

    closing::setDayClosed(database, QStringLiteral("T"), QDate(2024, 3, 5), false);
    EXPECT_EQ(save(moved()), QString());
    EXPECT_EQ(count(QStringLiteral("Data = '2024-04-02'")), 1);
    EXPECT_EQ(save(note(QDate(2024, 3, 20), QStringLiteral("2/03/2024"))), QString());
    const QString added =
        database.scalar(QStringLiteral("SELECT Numer FROM kvter WHERE Indrte = ? AND Data = '2024-03-20'"), {rejestr}).toString();
    EXPECT_EQ(deleteShown(added), scheduler::NoteChange::Done);
    EXPECT_EQ(count(), 2);
}

}  // namespace
}  // namespace kv::test
