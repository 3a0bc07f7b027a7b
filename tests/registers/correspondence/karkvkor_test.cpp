/*
 * Runs the correspondence list window over a test database and checks its rows, its button states
 * and the calls it makes on its surroundings. The fixture's constructor stores the entries and the
 * chosen register and month; open() then builds the window with callbacks that write into the
 * fixture's members. A test sends keys, clicks or direct command calls and compares those records,
 * the model's rows and the scripted dialogs. Register, rights and queued answers must be in place
 * before the step that reads them. Where another user's work matters, a second connection to the
 * same database file plays the other desk.
 */
#include "core/clock.h"
#include "registers/correspondence/karkvkor.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/grid/sums_row.h"
#include "shell/working_state.h"

#include "correspondence_fixture.h"
#include "support/file_opens.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolTip>
#include <QKeyEvent>

#include <memory>

namespace kv::registers::test {
namespace {

// sendEvent delivers the key to the widget before it returns, so expectations can follow at once.
// The widget needs no keyboard focus, and no key release is sent.
void press(QWidget *widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Entries 1 to 12 of register 1 fall in March 2024 and are what the list shows by default; the
// rest of the data exists to be left out of it or to be reached by a change of register.
class KarKvkorTest : public KorFixture {
protected:
    core::Clock clock;
    KarKvkorTest()
    {
        d.execute(QStringLiteral("INSERT INTO swrpp (Indrpp, Nazwa) VALUES (3, 'Kurier')"));
        // Even numbers are sent as Kurier and odd ones under kind 1, so a filter on the kind
        // splits the twelve in half. A value of n * 10000 is shown as n with two decimals: entry 3
        // holds 30000, shown as 3,00. Only entry 3 has copies.
        for (int n = 1; n <= 12; ++n)
            addEntry(1, QString::number(n), {{"Kopie", n == 3 ? "3;13;" : ""}, {"Wartosc", n * 10000}, {"Indrpp", n % 2 ? 1 : 3}});
        // April lies outside the month set below, so 40 is not listed, yet it is the year's last
        // number in register 1. Tests that delete 12 as the last number must remove 40 first.
        addEntry(1, QStringLiteral("40"), {{"Data", "2024-04-01"}, {"Miesiac", 4}});
        addEntry(2, QStringLiteral("1"));
        state.setUserSource([] { return shell::WorkingUser{QStringLiteral("AD"), QStringLiteral("E+W")}; });
        choose(1, QStringLiteral("O"));
        state.AktMiesiac = 3;
        state.AktRok = 2024;
    }
    // The list calls back into the fixture while it is being destroyed, for one to report that it
    // is no longer active. The members declared after it, such as activations, would by default be
    // destroyed before it, so it has to go first.
    ~KarKvkorTest() override { list.reset(); }

    // Changes only the working state. A list that is already open takes the new register up when
    // RejestrChange() is called; before open() this call alone is enough. Id 0 stands for no
    // register chosen.
    void choose(qint32 id, const QString &kind)
    {
        state.KorRejestr.Indrko = id;
        state.KorRejestr.rodzaj = kind;
        state.KorRejestr.Poczta = true;
    }

    // May be called again within a test: the new list is then constructed before the assignment
    // destroys the old one, so both exist for a moment and share the same callbacks.
    void open()
    {
        lists::ListEnvironment env;
        env.database = &d;
        env.dialogs = &dialogs;
        env.errorShow = [this](const QString &procedure) { errors << procedure; };
        env.filterStatus = [this](const QString &name, QWidget *) { filterShown = name; };
        clock.setMoment(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        env.clock = &clock;
        KorListServices s;
        s.state = &state;
        // Looks the id up in viewOnly at each call, so a test can change the rights while the list
        // is open. No register (id 0) counts as view-only too.
        s.readOnly = [this](qint32 id) { return id <= 0 || viewOnly.contains(id); };
        s.activation = [this](bool active, bool) { activations << active; };
        // Opens nothing: it records the mode and the number and reports success, so a test sees
        // which editor would have come up and for which entry.
        s.openEditor = [this](shell::EditorMode mode, const QString &number, std::optional<qint64>) {
            opened << std::pair{mode, number};
            return true;
        };
        list = std::make_unique<karKVKOR>(env, s);
        list->resize(1200, 400);
        // The tooltip tests ask the grid for cell rectangles, so the window is shown and its
        // pending events are handled before open() returns.
        list->show();
        QApplication::processEvents();
    }

    // Numbers in the order of the model's rows, so the index of a number in this list is also its
    // row in the grid; indexOf gives -1 for an entry that is not listed.
    QStringList numbers() const
    {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->value(r, KorNumer).toString();
        return out;
    }

    shell::WorkingState state;
    std::unique_ptr<karKVKOR> list;
    QList<qint32> viewOnly;
    QStringList errors;
    // Starts with a text that is no filter name, so a callback that never came can be told from
    // one that cleared the status bar with an empty name.
    QString filterShown = QStringLiteral("(nie wywołano)");
    QList<bool> activations;
    QList<std::pair<shell::EditorMode, QString>> opened;
};

// The readOnly callback answers true for register 0, yet New must stay enabled; only Edit is off,
// and the empty list must load without reporting an error.
TEST_F(KarKvkorTest, WithoutARegisterTheListIsEmptyAndNewStaysOn)
{
    choose(0, QString());
    open();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(list->newEnabled());
    EXPECT_FALSE(list->editEnabled());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(KarKvkorTest, AViewOnlyRegisterTakesAwayTheRecordButtonsAtLoadAndAfterAChange)
{
    viewOnly = {1};
    open();
    EXPECT_FALSE(list->newEnabled());
    EXPECT_FALSE(list->editEnabled());
    EXPECT_FALSE(list->findChild<QPushButton *>(QStringLiteral("cmdUsun"))->isEnabled());
    // Calls the command directly, past the disabled button, to show that the command itself
    // refuses as well.
    list->cmdNowy_Click();
    EXPECT_TRUE(opened.isEmpty());
    // Edit still opens the entry, for viewing.
    list->cmdPopraw_Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).first, shell::EditorMode::Edit);
    opened.clear();
    // Register 2 is not in viewOnly, so the buttons must come back. Its kind W also changes the
    // wording for the department, which has to follow in both the column heading and the label of
    // the filter bar.
    choose(2, QStringLiteral("W"));
    list->RejestrChange();
    EXPECT_TRUE(list->newEnabled());
    EXPECT_TRUE(list->editEnabled());
    EXPECT_EQ(str(list->model()->headerData(KorDzial, Qt::Horizontal).toString()), "Otrzymano od");
    EXPECT_EQ(str(list->findChild<QLabel *>(QStringLiteral("labDzial"))->text()), "Otrzymano od");
    choose(1, QStringLiteral("O"));
    list->RejestrChange();
    EXPECT_FALSE(list->newEnabled());
}

TEST_F(KarKvkorTest, FilterBarDescribesItselfAndDropsTheSavedFilterWhileHeaderClicksKeepIt)
{
    open();
    EXPECT_EQ(list->model()->rowCount(), 12);
    list->numberField()->setText(QStringLiteral("1"));
    list->dateField()->setDateText(QStringLiteral("05.03.2024"));
    list->KarRefresh(false);
    EXPECT_EQ(str(list->FiltrOpis()), "Lp. rejestru = 1; Data rejestracji = 05.03.2024; Okres obliczeniowy = 3.2024; ");
    // The number field finds more than the exact number: 1 also brings 10, 11 and 12, although the
    // description reads "= 1".
    EXPECT_EQ(numbers().size(), 4);  // 1, 10, 11, 12

    // The saved filter is applied on top of the filter bar, which still holds 1 and the date. Of
    // 1, 10, 11 and 12 only the odd ones are Polecony, which leaves 1 and 11.
    const grid::Condition kept{QStringLiteral("swrpp.Nazwa = ?"), {QStringLiteral("Polecony")}};
    const auto applySaved = [&] {
        list->setWindowTitle(QStringLiteral("Korespondencja - filtr: Polecone"));
        list->KarRefresh(true, kept, {}, QStringLiteral("Rodzaj przesyłki = Polecony; "), QStringLiteral("Polecone"));
        EXPECT_EQ(str(filterShown), "Polecone");
        EXPECT_EQ(numbers().size(), 2);  // 1, 11
    };
    applySaved();
    // Emits the header's own signal in place of a mouse click. Sorting reads the rows again, and
    // that refresh must carry the saved filter along.
    list->grid()->horizontalHeader()->sectionClicked(KorNumer);
    EXPECT_EQ(str(filterShown), "Polecone");
    EXPECT_EQ(numbers().size(), 2);

    // Three ways for the user to ask for the filter bar alone: the choose button, Return in a
    // field and F5 in the grid. Each must clear the status bar, restore the window title and bring
    // the four rows back.
    const std::function<void()> drops[] = {
        [&] { list->chooseButton()->click(); },
        [&] { press(list->numberField(), Qt::Key_Return); },
        [&] { press(list->grid(), Qt::Key_F5); },
    };
    for (const auto &drop : drops) {
        // Applied afresh for each way, because the one before has just dropped it.
        applySaved();
        drop();
        EXPECT_EQ(str(filterShown), "");
        EXPECT_EQ(str(list->windowTitle()), "Korespondencja");
        EXPECT_EQ(numbers().size(), 4);
    }

    // Closed with its saved filter, the list leaves no filter on the status bar.
    applySaved();
    EXPECT_TRUE(list->close());
    EXPECT_EQ(str(filterShown), "");
}

TEST_F(KarKvkorTest, SumsRowCountsUnderTheNumberAndAddsUnderItsColumnsAlsoWithASavedFilter)
{
    open();
    list->KarSumuj(true);
    // Under the number the row gives a count, not a sum. The values 1 to 12 add up to 78.
    EXPECT_EQ(str(list->sumsRow()->text(KorNumer)), "12");
    EXPECT_EQ(str(list->sumsRow()->text(KorWartosc)), "78,00");
    // Only the even entries are Kurier: six rows, and 2 + 4 + 6 + 8 + 10 + 12 = 42. The sums must
    // follow the refresh without a second KarSumuj call.
    list->KarRefresh(true, {QStringLiteral("swrpp.Nazwa = ?"), {QStringLiteral("Kurier")}}, {}, QStringLiteral("x"),
                     QStringLiteral("Kurier"));
    EXPECT_EQ(str(list->sumsRow()->text(KorNumer)), "6");
    EXPECT_EQ(str(list->sumsRow()->text(KorWartosc)), "42,00");
    EXPECT_TRUE(errors.isEmpty()) << str(errors.join(u','));
}

TEST_F(KarKvkorTest, CopiesTooltipNamesTheDepartmentsOfTheRowUnderThePointer)
{
    open();
    const int row = int(numbers().indexOf(QStringLiteral("3")));
    ASSERT_GE(row, 0);
    // visualRect answers in viewport coordinates, so the copies column is scrolled into view
    // first; otherwise the point could lie outside what is shown.
    list->grid()->scrollTo(list->model()->index(row, KorKopie));
    const QRect cell = list->grid()->visualRect(list->model()->index(row, KorKopie));
    list->showCopiesTip(cell.center());
    EXPECT_EQ(str(list->grid()->viewport()->toolTip()), "Archiwum, Biuro");
    // Off the copies column the tooltip keeps its text.
    list->showCopiesTip(list->grid()->visualRect(list->model()->index(row, KorNumer)).center());
    EXPECT_EQ(str(list->grid()->viewport()->toolTip()), "Archiwum, Biuro");
}

// A department's name is shown in the tip as it was stored, even where it looks like HTML; Qt
// loads no picture it names.
TEST_F(KarKvkorTest, TheCopiesTipShowsStoredNamesAsWrittenAndLoadsNoPicture)
{
    const kv::test::PictureHere picture(dir.path());  // a name holds 20 characters
    ASSERT_TRUE(picture.ready());
    // 18 characters, so it fits. It holds both a picture and a tag that is never closed, and
    // either would show if the name were taken as HTML.
    const QString name = QStringLiteral("<img src=o.png><b>");
    d.execute(QStringLiteral("UPDATE swkom SET Nazwa = ? WHERE Indkom = 13"), {name});
    // Watches from before the list is opened, so a read of the picture at any step counts. The
    // check that it is watching matters: a watcher that failed to start would also report no
    // opens.
    kv::test::FileOpens opens(picture.path());
    ASSERT_TRUE(opens.watching());
    open();
    const int row = int(numbers().indexOf(QStringLiteral("3")));
    ASSERT_GE(row, 0);
    list->grid()->scrollTo(list->model()->index(row, KorKopie));
    const QPoint cell = list->grid()->visualRect(list->model()->index(row, KorKopie)).center();
    list->showCopiesTip(cell);
    // Sends the event Qt sends when the pointer rests on a cell, so the tip is really displayed
    // and its text goes through Qt's own tooltip.
    QHelpEvent help(QEvent::ToolTip, cell, list->grid()->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(list->grid()->viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_FALSE(opens.opened());
    // Turns the tip into plain text as a rich text reader would. Had the name not been escaped,
    // its tags would be parsed and missing here. The names come in alphabetical order, not in the
    // stored order 3;13;, so the renamed department 13 now stands before Archiwum.
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(str(shown.toPlainText()), str(name + QStringLiteral(", Archiwum")));
    // The tooltip belongs to the whole application, so it is hidden here to keep it from staying
    // up into the next test.
    QToolTip::hideText();
}

TEST_F(KarKvkorTest, CommandsOpenTheEditorForTheCurrentEntry)
{
    open();
    // Edit and Duplicate act on the current row, so one is set before them. The three commands
    // come by different routes, a direct call, the F4 key and the menu, and must reach the editor
    // callback in that order.
    list->grid()->setCurrentIndex(list->model()->index(0, KorNumer));
    list->cmdNowy_Click();
    press(list->grid(), Qt::Key_F4);
    list->mnuDuplikuj_Click();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(0).first, shell::EditorMode::New);
    EXPECT_EQ(opened.at(1).first, shell::EditorMode::Edit);
    EXPECT_EQ(str(opened.at(1).second), str(numbers().at(0)));
    EXPECT_EQ(opened.at(2).first, shell::EditorMode::Duplicate);
}

TEST_F(KarKvkorTest, DeleteTakesTheLastNumberAndTheRowBeforeBecomesCurrent)
{
    d.execute(QStringLiteral("DELETE FROM kvkor WHERE Numer = '40'"));  // 12 is the year's last number
    open();
    // Numbers come by value, so the year's last number is the list's last row: the row before
    // it becomes current.
    const int row = int(numbers().indexOf(QStringLiteral("12")));
    ASSERT_EQ(row, numbers().size() - 1);
    list->setCurrentRow(row);
    // The answer has to be queued before the key, as the question is asked and answered while the
    // key press is still being handled.
    dialogs.queue(ui::Button::Yes);
    press(list->grid(), Qt::Key_Delete);
    EXPECT_EQ(str(dialogs.last().text), "Dokument: 12 zostanie usunięty. Usunąć dokument?");
    EXPECT_EQ(numbers().size(), 11);
    EXPECT_EQ(str(list->model()->value(list->currentRow(), KorNumer).toString()), "11");

    // An earlier number offers a correction instead.
    const int five = int(numbers().indexOf(QStringLiteral("5")));
    list->setCurrentRow(five);
    dialogs.queue(ui::Button::Yes);
    list->cmdUsun_Click();
    EXPECT_EQ(numbers().size(), 11);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).first, shell::EditorMode::Edit);
    EXPECT_EQ(str(opened.at(0).second), "5");
    // No answer is left over, so both questions really were asked.
    EXPECT_EQ(dialogs.pending(), 0);
}

// The marked entries as a printout of the marked rows takes them: each with the identity its page
// read, or every row of the list once all are marked. Of those a printout did not find, the list
// tells what became of each since it read them (replaced, saved, or stored as read but no longer
// among the list's rows), then reads its rows again.
TEST_F(KarKvkorTest, MarkedRowsGoToThePrintoutAndTheMissingOnesAreTold)
{
    open();
    QItemSelectionModel *marks = list->grid()->selectionModel();
    marks->clearSelection();
    for (const QString &number : {QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7")})
        marks->select(list->model()->index(int(numbers().indexOf(number)), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const shell::MarkedRows marked = list->KarMarkedRows(KorNumer);
    EXPECT_FALSE(marked.all);
    ASSERT_EQ(marked.rows.size(), 3);
    for (const shell::MarkedRow &row : marked.rows)
        EXPECT_EQ(row.identity, d.scalar(QStringLiteral("SELECT Ident FROM kvkor WHERE Indrko = 1 AND Numer = ?"), {row.text}).toLongLong());

    db::Database otherDesk;
    otherDesk.open(d.path());
    // Three different fates for the marked entries: 3 is changed, 5 is deleted and its number
    // given to a new entry, and 7 is left as it was. Since 7 is still stored as read, the list can
    // only say that it no longer meets its conditions.
    otherDesk.executeScript(QStringLiteral(
        "UPDATE kvkor SET Dotyczy = 'Poprawiony' WHERE Indrko = 1 AND Numer = '3'; "
        "DELETE FROM kvkor WHERE Indrko = 1 AND Numer = '5'; INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, "
        "Indoso, Datazap, Dotyczy) VALUES (1, '5', '2024-03-05', 2024, 3, 1, 'JK', '2024-03-15 11:40:00', 'Nowy list')"));
    // Cleared so that messages() holds just what follows: one message for all three entries, not
    // one for each.
    dialogs.clear();
    list->KarMarkedRowsMissing(marked.rows, QStringLiteral("Nic nie zostało wydrukowane."));
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Dokument nr 3 został zapisany przez innego użytkownika (lub w innym oknie) po "
                                         "odczytaniu listy. Dokument nr 5 został usunięty (przez innego użytkownika lub w "
                                         "innym oknie) po odczytaniu listy, a pod jego numerem zapisano inny dokument. "
                                         "Dokument nr 7 nie spełnia już warunków listy. Nic nie zostało wydrukowane. Lista "
                                         "pokazuje teraz dokumenty takie, jakie są zapisane.")});
    EXPECT_EQ(str(list->model()->value(int(numbers().indexOf(QStringLiteral("5"))), KorDotyczy).toString()), "Nowy list");

    // Every row marked: the printout takes the list's statement, not the rows one by one. A click
    // on a row of the whole list marked keeps that row alone marked, with its identity, and a
    // click with Ctrl adds another.
    list->KarMarkAll();
    EXPECT_TRUE(list->KarMarkedRows(KorNumer).all);
    list->markCurrent(int(numbers().indexOf(QStringLiteral("2"))));
    marks->select(list->model()->index(int(numbers().indexOf(QStringLiteral("4"))), 0),
                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const shell::MarkedRows two = list->KarMarkedRows(KorNumer);
    EXPECT_FALSE(two.all);
    QStringList marked2;
    for (const shell::MarkedRow &row : two.rows) {
        marked2 << row.text;
        EXPECT_TRUE(row.identity);
    }
    EXPECT_EQ(marked2, (QStringList{"2", "4"}));
}

// Another desk replaced, moved or saved the entry the list shows (12, the last), before Delete or
// while its question waited: nothing is deleted, the user is told what became of it, and the list
// shows the entries as they are stored now.
TEST_F(KarKvkorTest, DeleteActsOnlyOnTheEntryTheListShowed)
{
    // The new entry takes the same register and number, so only its identity tells it from the one
    // the list read.
    const QString replace = QStringLiteral(
        "DELETE FROM kvkor WHERE Indrko = 1 AND Numer = '12'; INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Indkom, "
        "Indoso, Datazap, Dotyczy) VALUES (1, '12', '2024-03-05', 2024, 3, 1, 'JK', '2024-03-15 11:40:00', 'Nowy list')");
    const QString replaced = QStringLiteral("Dokument nr 12 został usunięty (przez innego użytkownika lub w innym oknie) po "
                                            "odczytaniu listy, a pod jego numerem zapisano inny dokument. Nic nie zostało "
                                            "usunięte. Lista pokazuje teraz dokumenty takie, jakie są zapisane.");
    // whileAsked tells when the other desk acts: false before Delete is pressed, true while the
    // question is on the screen.
    const struct {
        const char *name;
        QString change;
        bool whileAsked;
        QString told;
    } cases[] = {
        {"replaced before the command", replace, false, replaced},
        {"replaced while asked", replace, true, replaced},
        {"moved while asked", QStringLiteral("UPDATE kvkor SET Indrko = 2, Numer = '2' WHERE Indrko = 1 AND Numer = '12'"), true,
         QStringLiteral("Dokument nr 12 został przeniesiony (przez innego użytkownika lub w innym oknie) po odczytaniu listy i "
                        "jest teraz dokumentem nr 2 w rejestrze „Wychodzące”. Nic nie zostało usunięte. Lista pokazuje teraz "
                        "dokumenty takie, jakie są zapisane.")},
        {"saved while asked",
         QStringLiteral("UPDATE kvkor SET Dotyczy = 'Poprawione', Indoso = 'JK', Datazap = '2024-03-15 11:40:00' "
                        "WHERE Indrko = 1 AND Numer = '12'"),
         true,
         QStringLiteral("Dokument nr 12 został zapisany przez innego użytkownika (JK) dnia 15.03.2024 o godz. 11:40, po "
                        "odczytaniu listy. Nic nie zostało usunięte. Lista pokazuje teraz dokumenty takie, jakie są zapisane.")},
    };
    d.execute(QStringLiteral("DELETE FROM kvkor WHERE Numer = '40'"));  // 12 is the year's last number
    db::Database otherDesk;
    otherDesk.open(d.path());
    // One line of text per entry, sorted, so two snapshots can be compared. Without IFNULL a
    // missing Dotyczy would turn the whole line into NULL.
    const auto stored = [this] {
        return column(QStringLiteral("SELECT Indrko || ':' || Numer || ':' || IFNULL(Dotyczy, '') FROM kvkor ORDER BY 1"));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the case before: entry 12 is stored anew and the copy moved to register 2 as
        // number 2 is removed. The list is opened after that, so it reads the fresh entry.
        d.execute(QStringLiteral("DELETE FROM kvkor WHERE (Indrko = 1 AND Numer = '12') OR (Indrko = 2 AND Numer = '2')"));
        addEntry(1, QStringLiteral("12"));
        open();
        list->setCurrentRow(int(numbers().indexOf(QStringLiteral("12"))));
        dialogs.clear();
        if (!c.whileAsked)
            otherDesk.executeScript(c.change);
        // Runs the other desk's change at the moment the question appears, before its answer is
        // taken. When the change came earlier no question is asked, so it does not run twice.
        dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
            if (shown.text.startsWith(u"Dokument: 12 zostanie usunięty"))
                otherDesk.executeScript(c.change);
        });
        // Taken after the other desk's change, so equality means that Delete altered nothing. With
        // the change still to come such a snapshot could not match, so none is taken.
        const QStringList before = c.whileAsked ? QStringList() : stored();
        dialogs.queue(ui::Button::Yes);
        press(list->grid(), Qt::Key_Delete);
        // The hook refers to this round's case, so it must not outlive the round.
        dialogs.onShown({});
        EXPECT_EQ(str(dialogs.last().text), str(c.told));
        // Two dialogs are the question and the message; one is the message alone, as the change
        // was noticed before asking.
        EXPECT_EQ(dialogs.shown().size(), c.whileAsked ? 2 : 1);
        if (!c.whileAsked) {
            EXPECT_EQ(stored(), before);
        }
        // Twelve entries in register 1 and one in register 2, or eleven and two after the move: 13
        // in each case when nothing is deleted.
        EXPECT_EQ(count("kvkor"), 13);
        // The list shows each entry as it is stored now.
        const QStringList listed = numbers();
        EXPECT_EQ(listed.size(), column(QStringLiteral("SELECT Numer FROM kvkor WHERE Indrko = 1 AND Miesiac = 3")).size());
        for (int r = 0; r < listed.size(); ++r)
            EXPECT_EQ(str(list->model()->value(r, KorDotyczy).toString()),
                      str(field(1, listed.at(r), "Dotyczy").toString()));
    }
}

// In a view-only register the keys and commands change nothing; F4 opens the current entry for
// viewing only.
TEST_F(KarKvkorTest, InAViewOnlyRegisterTheKeysAndCommandsChangeNothing)
{
    viewOnly = {1};
    open();
    list->setCurrentRow(0);
    // No answers are queued, and none of these may raise a question. The commands are also called
    // directly, since a disabled button alone would not stop the keys or the menu.
    press(list->grid(), Qt::Key_Delete);
    press(list->grid(), Qt::Key_Insert);
    list->mnuDuplikuj_Click();
    list->cmdUsun_Click();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(numbers().size(), 12);
    press(list->grid(), Qt::Key_F4);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).first, shell::EditorMode::Edit);
}

TEST_F(KarKvkorTest, ActivationSwitchesTheListCommandsOnAndLeavingSwitchesThemOff)
{
    QMdiArea area;
    area.resize(1000, 600);
    area.show();
    open();
    // The subwindow becomes the list's Qt parent while the unique_ptr still owns it, so the list
    // must be deleted through the pointer before the area goes.
    QMdiSubWindow *sub = area.addSubWindow(list.get());
    sub->show();
    area.setActiveSubWindow(sub);
    QApplication::processEvents();
    ASSERT_FALSE(activations.isEmpty());
    EXPECT_TRUE(activations.last());
    auto *other = area.addSubWindow(new QWidget);
    other->show();
    area.setActiveSubWindow(other);
    QApplication::processEvents();
    EXPECT_FALSE(activations.last());
    area.setActiveSubWindow(sub);
    EXPECT_TRUE(activations.last());
    // Destroying the list while it is the active window must also report it as inactive. It
    // detaches the list from its subwindow too, so the area, destroyed at the end of the test,
    // does not delete it a second time.
    list.reset();
    EXPECT_FALSE(activations.last());
}

}  // namespace
}  // namespace kv::registers::test
