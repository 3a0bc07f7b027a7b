/*
 * Drives the list window and the register wizard of the other documents against a real database
 * file, with scripted dialogs answering for the user. The fixture wires the services with pointers
 * and callbacks into its own members, so a test can flip a flag after a window is open and the
 * next callback sees it. Tests queue their answers before the click that raises the questions,
 * then check the dialogs shown, the rows stored and the row selected. Windows go into the
 * registry, from which the destructor deletes them. A second connection to the same file plays
 * another desk where locking or concurrent saves matter.
 */
#include "core/clock.h"
#include "registers/other/dokkvupo.h"
#include "registers/other/karkvupo.h"
#include "registers/other/krerejupo.h"
#include "registers/other/register_row.h"
#include "registers/other/document_save.h"

#include "core/current_user.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/grid/list_model.h"
#include "platform/ui/colours.h"
#include "platform/ui/placement.h"
#include "registers/numberform/number_form.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"
#include "other_fixture.h"
#include "support/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>

#include <memory>

using namespace kv;
using namespace kv::registers;

namespace {


// The list and the wizard of the other documents on the fixture's database, register 1 active,
// for user "AB" on 13 December 2026.
class UpoListWindowTest : public registers::test::UpoFixture {
protected:
    // Declared before the other members of this class, so it is destroyed after them; the services
    // hold a pointer to it.
    core::Clock clock;
    UpoListWindowTest()
    {
        state.setDatabase(&d);
        state.setWindows(&windows);
        state.setUserSource([] { return shell::WorkingUser{QStringLiteral("AB"), QStringLiteral("E+W")}; });
        activate(1);
        // March 2024 is the month addDocument gives its documents by default, while the clock
        // below stands in December 2026.
        state.AktMiesiac = 3;
        state.AktRok = 2024;
        user.Indoso = QStringLiteral("AB");
        s.database = &d;
        s.state = &state;
        s.windows = &windows;
        s.dialogs = &dialogs;
        s.user = &user;
        s.errorShow = [this](const QString &p) { reported << p; };
        // December, so that the wizard's sample numbers cross the turn of a year: 2/12/26 is
        // followed by 3/01/27.
        clock.setMoment(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
        s.clock = &clock;
        env.database = &d;
        env.dialogs = &dialogs;
        ls.state = &state;
        ls.dialogs = &dialogs;
        // This callback and the next read the flags when called, so a test may change readOnly or
        // ownOnly after the list was built.
        ls.readOnly = [this](qint32) { return readOnly; };
        ls.editOwnOnly = [this] { return ownOnly; };
        ls.userSymbol = [] { return QStringLiteral("AB"); };
        // Records the request instead of opening an editor: the mode as an integer, a space and
        // the number. Document 1 opened in mode 1 gives "1 1".
        ls.openEditor = [this](shell::EditorMode mode, const QString &number, std::optional<qint64>) {
            opened << QString::number(int(mode)) + u' ' + number;
            return true;
        };
        // Copies the function assigned above, so it has to come after that assignment; the list
        // and the other windows then report into the same string list.
        ls.errorShow = s.errorShow;
        // A plain OK message may appear unannounced. A dialog with choices for which no answer was
        // queued fails the test, so an unexpected question cannot pass unnoticed.
        dialogs.onUnanswered([](const ui::ScriptedDialogs::Shown &shown) {
            if (shown.buttons != ui::Buttons::Ok)
                ADD_FAILURE() << "unanswered: " << str(shown.text);
        });
    }

    // The windows are deleted in the destructor's body, while the services, the working state and
    // the base class's database they work with still exist.
    ~UpoListWindowTest() override
    {
        for (const shell::LoadedWindow &w : windows.windows())
            delete w.window.data();
    }

    // Copies the stored register row into the working state. The state is cleared first, so an id
    // without a row leaves an empty register instead of the previous one. Nothing follows the
    // table by itself: after an UPDATE of swrup a test has to call this again, and open windows
    // are not told.
    void activate(qint32 id)
    {
        const std::optional<UpoRegisterRow> row = readUpoRegister(d, id);
        shell::OtherRegister &r = state.UpoRejestr;
        r = {};
        if (!row)
            return;
        r.Indrup = id;
        r.nazwa = row->nazwa;
        r.rodzaj = row->rodzaj;
        r.Przekaz = row->Przekaz;
        r.Dokumenty = row->Dokumenty;
        r.NumAuto = row->NumAuto;
        r.NumEdycja = row->NumEdycja;
    }

    // The list reads its rows while it is being built, so tests add their documents first and find
    // them without a refresh. Registering it also leaves its deletion to the fixture's destructor.
    karKVUPO *list()
    {
        auto *l = new karKVUPO(env, ls);
        windows.add(QStringLiteral("karKVUPO"), l);
        l->resize(1000, 500);
        return l;
    }

    QString selected(karKVUPO *l) { return l->KarCurrentValue(QStringLiteral("kvupo.Numer")).toString(); }
    // Makes the row of that number current.
    void select(karKVUPO *l, const QString &number)
    {
        // A number that is not listed leaves the current row as it was and reports nothing, so a
        // test that depends on the row asserts selected() afterwards.
        for (int r = 0; r < l->model()->rowCount(); ++r)
            if (l->model()->index(r, UpoNumer).data(Qt::EditRole).toString() == number)
                l->setCurrentRow(r);
    }
    int rows(karKVUPO *l) { return l->model()->rowCount(); }

    kreRejupo *wizard()
    {
        auto *w = new kreRejupo(s);
        windows.add(QStringLiteral("kreRejupo"), w);
        return w;
    }

    core::CurrentUserRecord user;
    shell::WorkingState state;
    shell::WindowRegistry windows;
    UpoServices s;
    lists::ListEnvironment env;
    UpoListServices ls;
    bool readOnly = false;
    bool ownOnly = false;
    QStringList opened;
    QStringList reported;
};

// Takes documents 1 to 3 through three rules. With automatic numbering a number that is not the
// last is kept and its correction offered, the last number may go, and once numbers are editable
// any number may go after an extra question.
TEST_F(UpoListWindowTest, DeletingANumberThatIsNotTheLastOffersTheCorrection)
{
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
        addDocument(1, n);
    karKVUPO *l = list();
    ASSERT_EQ(rows(l), 3);
    select(l, QStringLiteral("1"));
    ASSERT_EQ(selected(l), u"1");
    // This Yes accepts the correction, not a delete, which is why three rows are still stored
    // below.
    dialogs.queue(ui::Button::Yes);
    l->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().text, upoDeleteNotLastQuestion());
    EXPECT_EQ(dialogs.last().title, u"Komunikat");
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    EXPECT_EQ(opened, QStringList{QStringLiteral("1 1")}) << "Yes opens the correction";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), 3);

    // The last number goes after its question, and the row before it is selected.
    select(l, QStringLiteral("3"));
    ASSERT_EQ(selected(l), u"3");
    dialogs.queue(ui::Button::Yes);
    l->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().text, documentDeleteQuestion(QStringLiteral("3")));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), 2);
    EXPECT_EQ(selected(l), u"2");

    // Deleting the last row of the list selects the row before it.
    d.execute(QStringLiteral("UPDATE swrup SET NumEdycja = -1 WHERE Indrup = 1"));
    // Brings the changed NumEdycja into the working state; the UPDATE alone leaves the old value
    // there.
    activate(1);
    select(l, QStringLiteral("1"));
    ASSERT_EQ(selected(l), u"1");
    // One answer for each of two questions: first the one about editable numbers, found below as
    // the last but one dialog, then the one that follows it.
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Yes);
    l->cmdUsun_Click();
    EXPECT_EQ(dialogs.shown().at(dialogs.shown().size() - 2).text, editableNumbersDeleteQuestion());
    EXPECT_EQ(rows(l), 1);
    EXPECT_EQ(selected(l), u"2");
}

// Another desk at work while Delete runs: its write lock offers "Ponów" and the delete then
// goes on; a document it saved while the question waited, after the one asked about, keeps that
// one as not the last; one it put under the number the list shows is not deleted.
TEST_F(UpoListWindowTest, DeleteWaitsForAnotherDesksLockAndChecksWhatItSavedMeanwhile)
{
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
        addDocument(1, n);
    // A separate connection to the same file has a transaction and a lock of its own, which
    // statements on d could not imitate.
    db::Database otherDesk;
    otherDesk.open(path);
    karKVUPO *l = list();
    // The table's content as "number:Dotyczy" in number order, with nothing after the colon for
    // NULL. It shows in one comparison which documents remain and whether one was replaced under
    // its number.
    const auto kvupo = [this] {
        QStringList out;
        d.forEachRow(QStringLiteral("SELECT Numer || ':' || IFNULL(Dotyczy, '') FROM kvupo ORDER BY Numer"), {},
                     [&out](const QVariantList &row) {
                         out << row.at(0).toString();
                         return true;
                     });
        return out;
    };

    // A short wait, so that the held lock soon turns into the question instead of stalling the
    // test.
    d.setBusyTimeout(50);
    // Takes the write lock at once, before anything is written, and keeps it until the ROLLBACK
    // below.
    otherDesk.execute(QStringLiteral("BEGIN IMMEDIATE"));
    // The lock is let go only while the Retry question is on screen. The first attempt therefore
    // has to fail on it, and the attempt after Retry can go through.
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.buttons == ui::Buttons::RetryCancel)
            otherDesk.execute(QStringLiteral("ROLLBACK"));
    });
    select(l, QStringLiteral("3"));
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Retry);
    l->cmdUsun_Click();
    EXPECT_TRUE(dialogs.last().text.startsWith(u"Dane są zablokowane przez innego użytkownika.")) << str(dialogs.last().text);
    // A lock is a matter for the user's answer and is not reported as an error.
    EXPECT_TRUE(reported.isEmpty()) << str(reported.join(u'|'));
    EXPECT_EQ(kvupo(), (QStringList{"1:", "2:"}));

    dialogs.clear();
    // Document 3 arrives while the question about 2 is open. Until then 2 was the last number, so
    // a check made only before the question would let the delete through.
    dialogs.onShown([&](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.text == documentDeleteQuestion(QStringLiteral("2")))
            otherDesk.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Indszu, Indoso, Datazap) "
                                             "VALUES (1, '3', '2024-03-06', 2024, 3, 1, 'JK', '2024-03-06 10:00:00')"));
    });
    select(l, QStringLiteral("2"));
    // Yes confirms the delete of 2; No then declines the correction offered because 3 now follows
    // it. Both documents stay.
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::No);
    l->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().text, upoDeleteNotLastQuestion());
    EXPECT_EQ(kvupo(), (QStringList{"1:", "2:", "3:"}));

    dialogs.clear();
    dialogs.onShown({});
    // The list must read document 3 before the other desk replaces it: the case needs a row on
    // screen that belongs to the old document.
    l->KarRefresh(false);
    select(l, QStringLiteral("3"));
    // The new row has the same register and number as the one shown, so the number alone cannot
    // reveal the exchange. The list is deliberately not refreshed between this and the delete.
    otherDesk.executeScript(QStringLiteral(
        "DELETE FROM kvupo WHERE Indrup = 1 AND Numer = '3'; INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Indszu, "
        "Indoso, Datazap, Dotyczy) VALUES (1, '3', '2024-03-06', 2024, 3, 1, 'JK', '2024-03-06 11:00:00', 'Nowa umowa')"));
    dialogs.queue(ui::Button::Yes);
    l->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().text, u"Dokument nr 3 został usunięty (przez innego użytkownika lub w innym oknie) po odczytaniu "
                                   u"listy, a pod jego numerem zapisano inny dokument. Nic nie zostało usunięte. Lista pokazuje "
                                   u"teraz dokumenty takie, jakie są zapisane.");
    EXPECT_EQ(kvupo(), (QStringList{"1:", "2:", "3:Nowa umowa"}));
    EXPECT_TRUE(reported.isEmpty());
}

// Goes through three refusals that ask nothing, so no answer is queued: a closed document, another
// user's document when only own ones may be edited, and a register open for viewing only.
TEST_F(UpoListWindowTest, ClosedForeignAndViewOnlyDocumentsAreNotDeleted)
{
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("wskzam"), -1}});
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("Indoso"), QStringLiteral("XY")}});
    karKVUPO *l = list();
    select(l, QStringLiteral("1"));
    ASSERT_EQ(selected(l), u"1");
    l->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().text, closedDocumentDeleteMessage());
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Warning);

    ownOnly = true;
    select(l, QStringLiteral("2"));
    l->cmdUsun_Click();
    EXPECT_EQ(dialogs.last().text, notOwnDocumentDeleteMessage());
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.last().title, u"Komunikat");

    readOnly = true;
    // Lets the open list react to the changed flag before the key is pressed.
    l->RejestrChange();
    // Counts the dialogs before the key press, since the two earlier refusals are already among
    // them.
    const qsizetype shown = dialogs.shown().size();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Delivered synchronously to the grid, so whatever the key does has been done when the call
    // returns.
    QCoreApplication::sendEvent(l->grid(), &del);
    EXPECT_EQ(dialogs.shown().size(), shown) << "the Delete key does nothing";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo")), 2);
}

TEST_F(UpoListWindowTest, TheDepartmentFilterIsDescribedAsItsColumn)
{
    // The list takes the meaning of its department column from the register, so the flag has to be
    // stored and activated before the list is built.
    d.execute(QStringLiteral("UPDATE swrup SET Przekaz = -1 WHERE Indrup = 1"));
    activate(1);
    addDocument(1, QStringLiteral("1"), {{QStringLiteral("Indkom"), 13}});
    addDocument(1, QStringLiteral("2"));
    karKVUPO *l = list();
    EXPECT_EQ(l->labDzial->text(), u"Przekazano &do");
    // Only document 1 has department 13, so one of the two rows is left. The description must give
    // the department's name, not its number.
    l->cmbIndkom->setValue(13);
    EXPECT_EQ(rows(l), 1);
    EXPECT_TRUE(l->FiltrOpis().contains(QStringLiteral("Przekazano do = Biuro; "))) << str(l->FiltrOpis());
    EXPECT_EQ(l->model()->headerData(UpoDzial, Qt::Horizontal).toString(), u"Przekazano do");
    EXPECT_EQ(l->labDotyczy->text(), u"Przedstawiciel");
}

TEST_F(UpoListWindowTest, ADatabaseChangeClearsTheTemplateFilterItShowsCleared)
{
    addDocument(1, QStringLiteral("1"));
    addDocument(1, QStringLiteral("2"), {{QStringLiteral("Indszu"), 2}});
    karKVUPO *l = list();
    l->cmbIndszu->setValue(2);
    ASSERT_EQ(rows(l), 1);
    // The value has to go together with the display. A filter shown as "..." but still applied
    // would leave one row here instead of two.
    l->BaseChange();
    EXPECT_EQ(l->cmbIndszu->ItemText(), u"...");
    EXPECT_FALSE(l->cmbIndszu->Value().isValid());
    EXPECT_EQ(rows(l), 2);
}

TEST_F(UpoListWindowTest, SavingTheLayoutAsStandardPutsTheOrderBack)
{
    addDocument(1, QStringLiteral("1"));
    karKVUPO *l = list();
    // Moves the order away from "1" first; otherwise the check after saving the layout would hold
    // even if nothing were reset.
    l->headerClicked(UpoNazkon, false);
    EXPECT_NE(l->order(), u"1");
    l->KarSaveParam(QStringLiteral("0"));
    EXPECT_EQ(l->order(), u"1");
    EXPECT_EQ(dialogs.last().text, u"Standardowa szerokość kolumn tablicy zostanie ustawiona po ponownym otwarciu okna.");
}

TEST_F(UpoListWindowTest, TheEditorOpensOverTheMainWindowWholeOnTheScreen)
{
    QWidget main;
    main.setGeometry(260, 180, 500, 400);
    main.show();
    auto *editor = new dokKVUPO(s, &main);
    windows.add(QStringLiteral("dokKVUPO"), editor);
    editor->resize(400, 300);
    editor->show();
    const QRect screen = main.screen()->availableGeometry();
    // Read after show and with the window's frame, because the frame has to fit on the screen as
    // well as the content.
    const QRect frame = editor->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height();
    // Centred over the main window as far as the screen lets it, not in the screen's corner.
    QRect centred(QPoint(), frame.size());
    centred.moveCenter(main.frameGeometry().center());
    // The wished position is fitted to the screen before comparing, so a small screen that pushes
    // the editor aside is no failure. The tolerance is the sum of both offsets: 5 across and 3
    // down passes, 5 and 4 does not.
    const QPoint offset = frame.center() - ui::fitInside(centred, screen).center();
    EXPECT_LE(offset.manhattanLength(), 8) << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height()
                                           << " on " << screen.width() << 'x' << screen.height();
}

// ---- the register wizard ----

TEST_F(UpoListWindowTest, TheWizardCreatesARegisterWithItsProposals)
{
    s.readOnlyBackground = QStringLiteral("-2147483624");  // the system's tooltip background
    kreRejupo *w = wizard();
    // Creating a register is the choice already made on the first page, so one click leads to
    // Nowy; deleting has to be picked with opUsun.
    w->cmdDalej_Click();
    ASSERT_EQ(w->page(), u"Nowy");
    w->txtNazwa->setText(QStringLiteral("Osobisty"));
    w->cmdDalej_Click();
    ASSERT_EQ(w->page(), u"Dokumenty");
    w->cmdDalej_Click();  // no template ticked
    EXPECT_EQ(dialogs.last().text, u"Zaznacz przynajmniej jeden dokument, który będzie występował w rejestrze.");
    ASSERT_EQ(w->page(), u"Dokumenty");
    // The value is the ticked template numbers, each closed by a semicolon. "2;" ticks Umowa and
    // is stored in Dokumenty in this same form.
    w->lstDokumenty->setValue(QStringLiteral("2;"));
    // The first click leads to NumCiaglosc, the second accepts that page's proposal and reaches
    // NumSklad.
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    ASSERT_EQ(w->page(), u"NumSklad");
    // The running number goes on from 2 to 3 when December 2026 turns into January 2027, because
    // monthly numbering is not proposed; [2] shortens the year to two digits.
    EXPECT_EQ(w->examples()->text(), u"Przykładowe numery:\r\n1/12/26; 2/12/26; 3/01/27; 4/01/27");
    // "Składnik 1", never to be changed, shows the read-only colour of locked fields.
    EXPECT_FALSE(w->numberForm()->part1()->isEnabled());
    EXPECT_EQ(w->numberForm()->part1()->palette().color(QPalette::Disabled, QPalette::Button),
              ui::colourFromSetting(s.readOnlyBackground, QApplication::palette()));
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    ASSERT_EQ(w->page(), u"Sprawdz");
    EXPECT_EQ(w->cmdDalej->text(), u"Utwórz");
    const QString summary = w->txtParam->toPlainText().remove(u'\r');
    // The summary writes a space before [2], while the stored template checked further down has
    // none.
    EXPECT_TRUE(summary.contains(QStringLiteral("Postać numeru: Numer/Miesiąc/Rok [2]")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Rodzaj rejestru: Inne dokumenty\nDokumenty: Umowa\n"))) << str(summary);
    EXPECT_EQ(w->labTytul->text(), u"Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy rejestr dokumentów "
                                   u"innych.");
    w->cmdDalej_Click();
    // Only the first 35 characters are compared, which leaves the wording after them free.
    EXPECT_EQ(w->txtKoniec->toPlainText().left(35), u"Rejestr o nazwie: Osobisty został p");
    EXPECT_EQ(w->cmdAnuluj->text(), u"Zamknij");
    // If the register was not stored, the id comes out as 0 and no row is found, so the assertion
    // below ends the test before row is dereferenced.
    const std::optional<UpoRegisterRow> row = readUpoRegister(d, d.scalar(QStringLiteral("SELECT Indrup FROM swrup WHERE nazwa = 'Osobisty'")).toInt());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rodzaj, u"I");
    EXPECT_FALSE(row->Roboczy);
    EXPECT_FALSE(row->Przekaz);
    EXPECT_EQ(row->Dokumenty, u"2;");
    EXPECT_TRUE(row->NumAuto);
    EXPECT_FALSE(row->NumEdycja);
    EXPECT_FALSE(row->NumMiesieczna);
    EXPECT_EQ(row->NumSzablon, u"Numer/Miesiąc/Rok[2]");
    EXPECT_EQ(row->Startszu.toInt(), 0);

    // The same name in capitals is refused and the check page stays.
    kreRejupo *again = wizard();
    again->cmdDalej_Click();
    again->txtNazwa->setText(QStringLiteral("OSOBISTY"));
    again->cmdDalej_Click();
    again->lstDokumenty->setValue(QStringLiteral("1;"));
    // Four clicks lead from Dokumenty to Sprawdz, and the fifth tries to create the register and
    // is refused.
    for (int i = 0; i < 5; ++i)
        again->cmdDalej_Click();
    EXPECT_EQ(dialogs.last().text, u"Rejestr o nazwie: OSOBISTY istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.");
    EXPECT_EQ(again->page(), u"Sprawdz");
    // The two registers of the fixture and Osobisty; the refused one added nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrup")), 3);
}

TEST_F(UpoListWindowTest, TheWizardListsATemplateDefinedFromItsDocumentsPage)
{
    // "Definiuj dokumenty..." opens the templates dictionary over the wizard; the user saves a
    // template there. The wizard is no window a dictionary write reaches, so only its own reload
    // after the dictionary closed shows the new template.
    QStringList dictionaries;
    // Plays the dictionary window: it notes which dictionary was asked for and whether an owner
    // came with it, and has template 3 stored by the time it returns, as a user's save would be
    // when the window closes.
    s.openDictionary = [this, &dictionaries](const QString &name, QWidget *owner) {
        dictionaries << name + (owner != nullptr ? QStringLiteral(" over the wizard") : QString());
        d.execute(QStringLiteral("INSERT INTO swszu (Indszu, Nazwa, Tresc) VALUES (3, 'Przepustka', '')"));
    };
    // Shown, the wizard is in no list of open windows.
    auto w = std::make_unique<kreRejupo>(s);
    w->cmdDalej_Click();
    w->txtNazwa->setText(QStringLiteral("Przepustki"));
    w->cmdDalej_Click();
    ASSERT_EQ(w->page(), u"Dokumenty");
    ASSERT_EQ(w->lstDokumenty->count(), 2);
    // Ticked before the dictionary opens, so that the reload has a tick it could lose.
    w->lstDokumenty->setValue(QStringLiteral("1;"));
    w->findChild<QPushButton *>(QStringLiteral("cmdDokumenty"))->click();
    EXPECT_EQ(dictionaries, QStringList{QStringLiteral("sloSWSZU over the wizard")});
    ASSERT_EQ(w->lstDokumenty->count(), 3);
    EXPECT_EQ(w->lstDokumenty->Value(), u"1;") << "the ticks stay";
    w->lstDokumenty->setValue(QStringLiteral("1;3;"));
    w->cmdDalej_Click();
    EXPECT_EQ(w->page(), u"NumCiaglosc");
}

TEST_F(UpoListWindowTest, TheWizardDeletesTheActiveRegisterWithItsDocuments)
{
    for (const QString &n : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        addDocument(1, n);
        addLink(1, n, QStringLiteral("/tmp/") + n);
    }
    karKVUPO *l = list();
    ASSERT_EQ(rows(l), 3);
    // An editor left open on a document about to vanish; it must not go on correcting a row that
    // no longer exists.
    auto *editor = new dokKVUPO(s);
    windows.add(QStringLiteral("dokKVUPO"), editor);
    editor->setMode(shell::EditorMode::Edit);
    editor->setDocument(QStringLiteral("2"));

    kreRejupo *w = wizard();
    w->opUsun->setChecked(true);
    w->cmdDalej_Click();
    ASSERT_EQ(w->page(), u"Usun");
    w->cmbRejestrUsun->setValue(1);
    // Answers the question asked on leaving the Usun page, whose default is No.
    dialogs.queue(ui::Button::Yes);
    w->cmdDalej_Click();
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    ASSERT_EQ(w->page(), u"SprawdzUsun");
    EXPECT_TRUE(w->txtParam->toPlainText().contains(QStringLiteral("Liczba dokumentów: 3")));
    // Up to here the wizard has only shown a summary; this click does the deleting.
    w->cmdDalej_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvupo WHERE Indrup = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrup WHERE Indrup = 1")), 0);
    EXPECT_EQ(state.UpoRejestr.Indrup, 0) << "the active register is read again";
    EXPECT_EQ(rows(l), 0) << "the open list is read again";
    EXPECT_EQ(editor->mode(), shell::EditorMode::New) << "the editor no longer corrects the deleted document";
    EXPECT_FALSE(editor->windowTitle().contains(QStringLiteral("Poprawa")));
}

TEST_F(UpoListWindowTest, ARegisterWithAClosedMonthIsNotDeleted)
{
    // One closed document is enough to refuse the whole register. The refusal comes on the Usun
    // page, before any question, so no answer is queued.
    addDocument(2, QStringLiteral("1"), {{QStringLiteral("wskzam"), -1}});
    kreRejupo *w = wizard();
    w->opUsun->setChecked(true);
    w->cmdDalej_Click();
    w->cmbRejestrUsun->setValue(2);
    w->cmdDalej_Click();
    EXPECT_EQ(dialogs.last().text, u"Rejestr zawiera dokumenty należące do zamkniętego miesiąca. Otwórz miesiąc (menu Narzędzia, "
                                   u"polecenie Zamknięcie miesiąca) i spróbuj ponownie.");
    EXPECT_EQ(w->page(), u"Usun");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrup WHERE Indrup = 2")), 1);
}

}  // namespace
