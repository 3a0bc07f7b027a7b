/*
 * Tests closing and reopening of periods, by day and by month, first through the functions that
 * work on the database and then through the two dialogs built on them. A period is closed when its
 * documents carry the flag wskzam = -1 and open when they carry 0, so flags() serves as the final
 * check of nearly every action. The fixture supplies a real database file, scripted dialogs and
 * two callbacks that record reported errors and changed groups. Documents have to be added before
 * a dialog is opened, since its lists and button captions come from what is stored then.
 */
#include "admin/dlgzamokres.h"
#include "admin/period_closing.h"

#include "core/core_fixture.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/db/database.h"
#include "schema/schema.h"
#include "support/desk_lock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace kv::test {
namespace {

using admin::Period;
using admin::PeriodRow;
using admin::PeriodUnit;

// Two correspondence registers; accounting periods for February and March 2024 only.
class PeriodTest : public CoreTest {
protected:
    // Both registers count towards group "K" in the tests below, although they differ in rodzaj.
    // Accounting periods are limited to two months so that a document from April can show what
    // happens without one.
    PeriodTest()
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        database.open(path);
        database.setCatalog(&schema::catalog());
        database.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Sekretariat')"));
        database.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj) VALUES (1, 'Przychodzące', 'O'), "
                                        "(2, 'Wychodzące', 'W')"));
        database.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok, nazwa) VALUES (2, 2024, 'Luty'), (3, 2024, 'Marzec')"));
        env.database = &database;
        env.dialogs = &dialogs;
        // Errors and change notices are collected instead of shown, which lets a test also assert
        // that none was raised.
        env.errorShow = [this](const QString &procedure) { reported << procedure; };
        env.registersChanged = [this](const QString &group) { changedGroups << group; };
    }

    // Year and month are derived from the date, so the columns used for months cannot disagree
    // with the day. A closed document is stored as -1, not 1.
    void addEntry(int reg, const QString &numer, const QDate &data, bool closed = false)
    {
        database.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, Indoso, Datazap, wskzam) "
                                        "VALUES (?, ?, ?, ?, ?, 1, 'AD', '2024-01-01 00:00:00', ?)"),
                         {reg, numer, data.toString(Qt::ISODate), data.year(), data.month(), closed ? -1 : 0});
    }
    // Gives one text per document as register/number:flag, so "1/2:0" is document 2 of register 1,
    // still open. The fixed sort order lets tests compare whole lists.
    QStringList flags()
    {
        QStringList out;
        database.forEachRow(QStringLiteral("SELECT Indrko || '/' || Numer || ':' || wskzam FROM kvkor ORDER BY Indrko, Numer"),
                            {}, [&out](const QList<QVariant> &r) {
                                out << r.at(0).toString();
                                // Returning true asks for the next row, so the whole table is
                                // collected.
                                return true;
                            });
        return out;
    }
    static QStringList texts(const QList<PeriodRow> &rows)
    {
        QStringList out;
        for (const PeriodRow &r : rows)
            out << r.text;
        return out;
    }
    // Reads the periods straight from the database without a dialog; group "K" is the default
    // because the test documents belong to it.
    QStringList rows(PeriodUnit unit, bool closed, const QString &group = QStringLiteral("K"))
    {
        return texts(admin::periodRows(database, unit, group, closed));
    }
    static QStringList texts(const controls::DrvList &list)
    {
        QStringList out;
        for (const controls::Entry &e : list.entries())
            out << e.text;
        return out;
    }
    // Serves both dialogs, which are constructed from the same environment. The caller owns the
    // window, so Qt must not delete it on close; the Esc test still queries it after closing.
    template <class Dialog>
    std::unique_ptr<Dialog> open()
    {
        auto window = std::make_unique<Dialog>(env);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    db::Database database;
    admin::AdminEnvironment env;
    QStringList reported;
    QStringList changedGroups;
};

TEST_F(PeriodTest, DaysAndMonthsAreCountedOverEveryRegisterOfTheGroup)
{
    addEntry(1, QStringLiteral("1"), QDate(2024, 3, 5));
    addEntry(2, QStringLiteral("1"), QDate(2024, 3, 5));
    addEntry(1, QStringLiteral("2"), QDate(2024, 3, 7));
    addEntry(1, QStringLiteral("3"), QDate(2024, 4, 2));  // April has no accounting period
    addEntry(2, QStringLiteral("2"), QDate(2024, 2, 28), true);

    // The number in brackets counts documents over both registers: 5 March has one in each, hence
    // [2]. April is listed here because days do not depend on an accounting period.
    EXPECT_EQ(rows(PeriodUnit::Day, false), (QStringList{QStringLiteral("05.03.2024  [2]"), QStringLiteral("07.03.2024  [1]"),
                                                         QStringLiteral("02.04.2024  [1]")}));
    EXPECT_EQ(rows(PeriodUnit::Day, true), QStringList{QStringLiteral("28.02.2024  [1]")});
    // March adds up to 3, two documents from the 5th and one from the 7th. April is left out
    // because dboko has no row for it.
    EXPECT_EQ(rows(PeriodUnit::Month, false), QStringList{QStringLiteral("3.2024 - Marzec [3]")});
    EXPECT_EQ(rows(PeriodUnit::Month, true), QStringList{QStringLiteral("2.2024 - Luty [1]")});
    // The code behind a row depends on the unit: month.year as text for a month, a date for a day.
    EXPECT_EQ(admin::periodRows(database, PeriodUnit::Month, QStringLiteral("K"), false).first().code.toString(), u"3.2024");
    EXPECT_EQ(admin::periodRows(database, PeriodUnit::Day, QStringLiteral("K"), false).first().code.toDate(), QDate(2024, 3, 5));
    // Another group, or none, lists nothing.
    EXPECT_TRUE(rows(PeriodUnit::Day, false, QStringLiteral("Z")).isEmpty());
    // An empty group must not be taken as "all groups"; it yields no rows.
    EXPECT_TRUE(rows(PeriodUnit::Day, false, QString()).isEmpty());

    // Closing a day flags it in both registers; a document added to it later is open again,
    // and the day is listed on both sides.
    Period day;
    day.day = QDate(2024, 3, 5);
    // The result is the number of documents flagged, one in each register.
    EXPECT_EQ(admin::setPeriodClosed(database, PeriodUnit::Day, QStringLiteral("K"), day, true), 2);
    addEntry(1, QStringLiteral("4"), QDate(2024, 3, 5));
    // The day now stands on both sides: document 1/4, added after the close, is open, while 1/1
    // and 2/1 remain closed.
    EXPECT_EQ(rows(PeriodUnit::Day, false).first(), u"05.03.2024  [1]");
    EXPECT_EQ(rows(PeriodUnit::Day, true).first(), u"05.03.2024  [2]");
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("1/1:-1"), QStringLiteral("1/2:0"), QStringLiteral("1/3:0"),
                                    QStringLiteral("1/4:0"), QStringLiteral("2/1:-1"), QStringLiteral("2/2:-1")}));

    // A month reopens every day of it, also those closed one by one.
    Period february;
    // For a month the period is given by month and year, where the day unit above used the date
    // field.
    february.month = 2;
    february.year = 2024;
    admin::setPeriodClosed(database, PeriodUnit::Month, QStringLiteral("K"), february, false);
    // Document 2/2 was entered as closed on 28 February, and reopening the month clears its flag
    // as well.
    EXPECT_EQ(flags().filter(QStringLiteral("2/2:")), QStringList{QStringLiteral("2/2:0")});
}

TEST_F(PeriodTest, AGroupWithoutDocumentsOffersNothing)
{
    auto window = open<admin::dlgZamDzien>();
    // The dialog opens on the first group.
    EXPECT_EQ(window->cmbRejestry->Value().toString(), u"K");
    EXPECT_EQ(window->cmbRejestry->entries().size(), 4);
    // With nothing to close or reopen, the captions carry neither a period nor an arrow.
    EXPECT_EQ(window->cmdZamknij->text(), u"&Zamknij");
    EXPECT_EQ(window->cmdOtworz->text(), u"&Otwórz");
    EXPECT_FALSE(window->cmdZamknij->isEnabled());
    EXPECT_FALSE(window->cmdOtworz->isEnabled());
    // Calls the action directly, since a disabled button would never reach it. It has to refuse by
    // itself and send no change notice.
    EXPECT_FALSE(window->Zamknij());
    EXPECT_TRUE(changedGroups.isEmpty());
}

TEST_F(PeriodTest, TheMonthDialogClosesTheOldestOpenAndReopensTheNewestClosedMonth)
{
    // February starts closed and March open, so each button has exactly one month to offer.
    addEntry(1, QStringLiteral("1"), QDate(2024, 2, 10), true);
    addEntry(1, QStringLiteral("2"), QDate(2024, 3, 4));
    addEntry(2, QStringLiteral("1"), QDate(2024, 3, 5));
    addEntry(1, QStringLiteral("3"), QDate(2024, 4, 2));  // no accounting period: never offered
    auto window = open<admin::dlgZamMies>();
    EXPECT_EQ(window->windowTitle(), u"Zamknięcie miesiąca");
    // March counts 2 across the registers. The April document is open too but has no accounting
    // period, so it gets no row.
    EXPECT_EQ(texts(*window->lstOtwMies), QStringList{QStringLiteral("3.2024 - Marzec [2]")});
    EXPECT_EQ(window->cmdZamknij->text(), u"&Zamknij 3.2024 ->");
    EXPECT_EQ(window->cmdOtworz->text(), u"<- &Otwórz 2.2024");

    window->cmdZamknij->click();
    // Closing March flags 1/2 and 2/1; the April document 1/3 keeps its 0.
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("1/1:-1"), QStringLiteral("1/2:-1"), QStringLiteral("1/3:0"),
                                    QStringLiteral("2/1:-1")}));
    EXPECT_EQ(changedGroups, QStringList{QStringLiteral("K")});
    // The closed list runs from newest to oldest, the reverse of the open list, so the month to
    // reopen next stands first.
    EXPECT_EQ(texts(*window->lstZamMies), (QStringList{QStringLiteral("3.2024 - Marzec [2]"), QStringLiteral("2.2024 - Luty [1]")}));
    EXPECT_EQ(window->cmdZamknij->text(), u"&Zamknij");
    // April is still open in the table, but it is not offered, so no month is left to close.
    EXPECT_FALSE(window->cmdZamknij->isEnabled());
    EXPECT_EQ(window->cmdOtworz->text(), u"<- &Otwórz 3.2024");

    // The user's row in the closed list does not choose the month: the newest reopens.
    window->lstZamMies->setListIndex(1);
    window->cmdOtworz->click();
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("1/1:-1"), QStringLiteral("1/2:0"), QStringLiteral("1/3:0"),
                                    QStringLiteral("2/1:0")}));
    // With March open again, February is the newest closed month and moves into the caption.
    EXPECT_EQ(window->cmdOtworz->text(), u"<- &Otwórz 2.2024");
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(PeriodTest, TheDayDialogWorksOnDatesAndAGroupChangeRefillsTheLists)
{
    addEntry(1, QStringLiteral("1"), QDate(2024, 3, 5));
    addEntry(2, QStringLiteral("1"), QDate(2024, 3, 5));
    addEntry(1, QStringLiteral("2"), QDate(2024, 4, 2));
    auto window = open<admin::dlgZamDzien>();
    EXPECT_EQ(window->labZamMies->text(), u"Zamknięte okresy");
    // The oldest open day is offered, written as day.month.year although the table stores ISO
    // dates.
    EXPECT_EQ(window->cmdZamknij->text(), u"&Zamknij 05.03.2024 ->");
    EXPECT_EQ(window->cmdOtworz->text(), u"&Otwórz");

    // Null leaves the day as it was.
    QDate day(2020, 1, 1);
    // The day is passed by reference and a null value must not overwrite it; an ISO text replaces
    // it.
    window->DekodDzien(QVariant(), day);
    EXPECT_EQ(day, QDate(2020, 1, 1));
    window->DekodDzien(QStringLiteral("2024-03-05"), day);
    EXPECT_EQ(day, QDate(2024, 3, 5));

    // Row 1 is 2 April, but the selection does not count here either: the close takes 5 March, the
    // oldest open day, in both registers.
    window->lstOtwMies->setListIndex(1);
    window->cmdZamknij->click();
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("1/1:-1"), QStringLiteral("1/2:0"), QStringLiteral("2/1:-1")}));
    EXPECT_EQ(texts(*window->lstZamMies), QStringList{QStringLiteral("05.03.2024  [2]")});
    EXPECT_EQ(window->cmdZamknij->text(), u"&Zamknij 02.04.2024 ->");

    // Group "T" has no documents, so switching to it has to empty both lists and disable both
    // buttons, leaving nothing from the previous group.
    window->cmbRejestry->setValue(QStringLiteral("T"));
    EXPECT_FALSE(window->lstOtwMies->HasValues());
    EXPECT_FALSE(window->lstZamMies->HasValues());
    EXPECT_FALSE(window->cmdZamknij->isEnabled());
    EXPECT_FALSE(window->cmdOtworz->isEnabled());
}

// Covers both directions of a failed change: neither a partial update nor a changed caption may
// remain.
TEST_F(PeriodTest, AFailingUpdateLeavesEveryFlagAndBothButtons)
{
    addEntry(1, QStringLiteral("1"), QDate(2024, 2, 10), true);
    addEntry(1, QStringLiteral("2"), QDate(2024, 3, 4));
    addEntry(2, QStringLiteral("1"), QDate(2024, 3, 4));
    auto window = open<admin::dlgZamMies>();
    // The rows of register 2 and of February fail: the other rows of the close are rolled back
    // with them.
    database.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF wskzam ON kvkor WHEN OLD.Indrko = 2 OR OLD.Miesiac = 2 "
                                    "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // For the March close the trigger lets 1/2 through and rejects 2/1, so equality with this
    // snapshot proves that the update of 1/2 was undone. The reopening of February fails on 1/1.
    const QStringList before = flags();
    for (QPushButton *button : {window->cmdZamknij, window->cmdOtworz}) {
        button->click();
        EXPECT_EQ(flags(), before);
        // Captions and enabled state still describe the stored periods, so the user can try the
        // same action again.
        EXPECT_EQ(window->cmdZamknij->text(), u"&Zamknij 3.2024 ->");
        EXPECT_EQ(window->cmdOtworz->text(), u"<- &Otwórz 2.2024");
        EXPECT_TRUE(window->cmdZamknij->isEnabled());
        EXPECT_TRUE(window->cmdOtworz->isEnabled());
    }
    // Each failure is reported once, as the window title and the action joined by a colon.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("Zamknięcie miesiąca:Zamknij"), QStringLiteral("Zamknięcie miesiąca:Otworz")}));
    EXPECT_TRUE(changedGroups.isEmpty());
    // A transaction left open would keep later work on this connection from being committed, so
    // the depth must be back at zero.
    EXPECT_EQ(database.transactionDepth(), 0);
}

// Another desk closed March since the dialog was read and holds the write lock past the wait:
// "Anuluj" closes nothing more and the dialog shows the months as stored; "Ponów" once the other
// save is done closes the month the dialog showed and shows them again.
TEST_F(PeriodTest, ACloseUnderAnotherDesksLockOffersRetryAndShowsThePeriodsAsStored)
{
    addEntry(1, QStringLiteral("1"), QDate(2024, 2, 10));
    addEntry(1, QStringLiteral("2"), QDate(2024, 3, 4));
    // A short wait makes the locked close give up quickly instead of slowing the test.
    database.setBusyTimeout(50);
    auto window = open<admin::dlgZamMies>();
    ASSERT_EQ(window->cmdZamknij->text(), u"&Zamknij 2.2024 ->");
    // A second connection to the same file stands for the other desk. Its update comes after the
    // dialog was read, so the button still offers February, which is already closed in the table.
    db::Database desk;
    desk.open(dir.file(QStringLiteral("firma.kvb")));
    desk.execute(QStringLiteral("UPDATE kvkor SET wskzam = -1 WHERE Miesiac = 2"));
    // The order matters: cancelling refreshes the dialog from February to March, and the second
    // pass then retries with March. Each pass takes its own lock, so both clicks run into it.
    for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
        DeskLock lock(desk, dialogs);
        dialogs.queue(answer);
        window->cmdZamknij->click();
        EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
    }
    // "Anuluj" showed February closed and March the one to close; "Ponów" closed it.
    EXPECT_EQ(flags(), (QStringList{QStringLiteral("1/1:-1"), QStringLiteral("1/2:-1")}));
    // 1/1 was closed by the other desk and 1/2 by the retry, which makes March the newest closed
    // month. A lock is handled by the question and never reaches the error callback.
    EXPECT_EQ(window->cmdOtworz->text(), u"<- &Otwórz 3.2024");
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u',').toStdString();
}

TEST_F(PeriodTest, EscClosesTheDialogAndReopensNothing)
{
    addEntry(1, QStringLiteral("1"), QDate(2024, 3, 4), true);
    // Runs once with the focus on the closed list and once on the reopen button, the two places
    // where a key press might be taken as a request to reopen.
    for (int focus = 0; focus < 2; ++focus) {
        auto window = open<admin::dlgZamDzien>();
        // The closed document keeps the button enabled; were it disabled, the unchanged flag below
        // would prove nothing.
        ASSERT_TRUE(window->cmdOtworz->isEnabled());
        QWidget *target = focus == 0 ? static_cast<QWidget *>(window->lstZamMies) : window->cmdOtworz;
        target->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The event is delivered directly and handled before the call returns, so the checks can
        // follow at once.
        QApplication::sendEvent(target, &esc);
        EXPECT_FALSE(window->isVisible());
        // Esc has to end the dialog as rejected, with the document still closed and no change
        // notice sent.
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_EQ(flags(), QStringList{QStringLiteral("1/1:-1")});
    }
    EXPECT_TRUE(changedGroups.isEmpty());
}

}  // namespace
}  // namespace kv::test
