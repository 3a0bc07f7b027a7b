// A closed day of the scheduler group, as the saves and deletes of its notes see it.

#include "scheduler/notes/kartoteka.h"
#include "scheduler/notes/notatka_zapis.h"

#include "closingtexts.h"
#include "notesfixture.h"

namespace kv::test {
namespace {

using scheduler::Notatka;
using scheduler::TrybNotatki;

const QDateTime kNow(QDate(2024, 3, 20), QTime(14, 7));

class TerClosingTest : public NotesFixture {
protected:
    // The text of the refusal; empty when the note was saved.
    QString save(const Notatka &n)
    {
        if (const std::optional<scheduler::Odmowa> odmowa = scheduler::sprawdzNotatke(baza, n))
            return odmowa->tekst;
        const scheduler::WynikZapisu w = scheduler::zapiszNotatke(baza, n, kNow);
        return w.zapisano ? QString() : w.odmowa ? w.odmowa->tekst : QStringLiteral("?");
    }
    Notatka moved()
    {
        Notatka n = note(QDate(2024, 4, 2), QStringLiteral("1/03/2024"));
        n.tryb = TrybNotatki::Poprawa;
        n.wczytanyNumer = QStringLiteral("1/03/2024");
        return n;
    }
};

TEST_F(TerClosingTest, AClosedDayStopsNewNotesEditsAndDeletesOfItsMonthUntilReopened)
{
    ASSERT_TRUE(save(note(QDate(2024, 3, 5))).isEmpty());
    const qint32 other = addRegister(QStringLiteral("Zarząd"), QStringLiteral("Numer"), false);
    Notatka second = note(QDate(2024, 3, 5), QStringLiteral("1"));
    second.indrte = other;
    ASSERT_TRUE(save(second).isEmpty());
    EXPECT_EQ(closing::setDayClosed(baza, QStringLiteral("T"), QDate(2024, 3, 5), true), 2);

    EXPECT_EQ(save(note(QDate(2024, 3, 20), QStringLiteral("2/03/2024"))), closing::kClosedMonthSave);
    EXPECT_EQ(save(moved()), closing::closedEditText(QStringLiteral("Notatka"), QStringLiteral("1/03/2024")));
    // The list's row was read before the closing: the delete itself finds the note closed.
    EXPECT_FALSE(scheduler::usunNotatke(baza, rejestr, QStringLiteral("1/03/2024")));
    EXPECT_EQ(scheduler::odmowaUsuniecia(false, true, {}, {}), closing::kClosedDelete);
    EXPECT_EQ(count(QStringLiteral("Data = '2024-03-05'")), 2);

    closing::setDayClosed(baza, QStringLiteral("T"), QDate(2024, 3, 5), false);
    EXPECT_EQ(save(moved()), QString());
    EXPECT_EQ(count(QStringLiteral("Data = '2024-04-02'")), 1);
    EXPECT_EQ(save(note(QDate(2024, 3, 20), QStringLiteral("2/03/2024"))), QString());
    const QString added =
        baza.scalar(QStringLiteral("SELECT Numer FROM kvter WHERE Indrte = ? AND Data = '2024-03-20'"), {rejestr}).toString();
    EXPECT_TRUE(scheduler::usunNotatke(baza, rejestr, added));
    EXPECT_EQ(count(), 2);
}

}  // namespace
}  // namespace kv::test
