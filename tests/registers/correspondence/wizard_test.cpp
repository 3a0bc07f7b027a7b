/*
 * Drives the correspondence register wizard and the register parameters dialog through their own
 * click and save methods, then checks the page reached, the texts shown and the rows stored. Both
 * windows get their services from one fixture method, which ties them to the fixture's database,
 * its scripted message boxes, a fixed clock and two recorders. An answer to a question has to be
 * queued before the click that raises it. The tests compare row counts, the number of writes
 * reported and the last message to tell a refused step from a completed one.
 */
#include "core/clock.h"
#include "registers/correspondence/dlgparrejkor.h"
#include "registers/correspondence/krerejkor.h"

#include "platform/controls/drvcombo.h"
#include "platform/ui/colours.h"
#include "registers/numberform/number_form.h"

#include "correspondence_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace kv::registers::test {
namespace {

class KorDialogsTest : public KorFixture {
protected:
    core::Clock clock;
    // The returned services hold pointers to fixture members and lambdas that capture this, so a
    // wizard or dialog built from them must not outlive the test. Each call also sets the clock
    // again.
    KorDialogServices services()
    {
        KorDialogServices s;
        s.database = &d;
        s.dialogs = &dialogs;
        s.registersWritten = [this] { ++written; };
        s.errorShow = [this](const QString &procedure) { errors << procedure; };
        // The example numbers in the tests below depend on this date: March 2024 gives "/03/24",
        // and the month after it "/04/24".
        clock.setMoment(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        s.clock = &clock;
        s.title = QStringLiteral("Korvelin");
        s.readOnlyBackground = kReadOnly;
        return s;
    }
    // The read-only colour of locked fields: the system's tooltip background.
    const QString kReadOnly = QStringLiteral("-2147483624");
    std::unique_ptr<kreRejkor> wizard()
    {
        auto w = std::make_unique<kreRejkor>(services());
        // The unique_ptr owns the wizard. If closing also deleted it, the pointer would dangle and
        // the widget would be deleted a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }
    int count(const QString &sql) { return d.scalar(sql).toInt(); }

    // Counts the calls of registersWritten, so a refused or cancelled operation must leave it
    // unchanged.
    int written = 0;
    QStringList errors;
};

TEST_F(KorDialogsTest, WizardWithDefaultPagesCreatesTheRegisterItSummarises)
{
    auto w = wizard();
    EXPECT_EQ(str(w->page()), "Start");
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Nowy");
    // With the name empty the click must leave the wizard on "Nowy" and show a message; the next
    // successful step starts from there.
    w->cmdDalej_Click();  // no name
    EXPECT_EQ(str(w->page()), "Nowy");
    EXPECT_EQ(str(dialogs.last().text), "Wprowadź nazwę rejestru i spróbuj ponownie.");
    w->nameField()->setText(QStringLiteral("Otrzymana"));
    // One click per page, in this order. Numbering is yearly here, so the examples on "NumSklad"
    // run on from 2/03/24 to 3/04/24 when the month changes instead of starting again at 1.
    for (const char *page : {"Dokumenty", "NumCiaglosc", "NumSklad", "Poczatkowe", "Sprawdz"}) {
        w->cmdDalej_Click();
        EXPECT_EQ(str(w->page()), page);
        if (w->page() == u"NumSklad") {
            EXPECT_EQ(str(w->examples()->text()), "Przykładowe numery:\r\n1/03/24; 2/03/24; 3/04/24; 4/04/24");
        }
    }
    EXPECT_EQ(str(w->nextButton()->text()), "Utwórz");
    EXPECT_EQ(str(w->summary()->toPlainText()),
              "Nazwa rejestru: Otrzymana\nRodzaj rejestru: Korespondencja otrzymana\nCiągłość numeracji: Roczna\n"
              "Numeruj automatycznie: Tak\nEdycja numeru: Nie\nPostać numeru: Numer/Miesiąc/Rok [2]\n"
              "Przekazano do /Otrzymano od: (brak)");
    // "Sprawdz" is the last page before anything is stored; this click creates the register and
    // moves to "Koniec".
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Koniec");
    EXPECT_EQ(written, 1);
    EXPECT_EQ(str(w->cancelButton()->text()), "Zamknij");
    // The stored values mirror the summary: Tak is -1, Nie is 0, and yearly numbering is a 0 in
    // NumMiesieczna. The template is stored as "Rok[2]", without the space the summary shows.
    d.forEachRow(QStringLiteral("SELECT rodzaj, NumAuto, NumEdycja, NumMiesieczna, NumSzablon, StartDotLinie, Startkom, Akceptacja "
                                "FROM swrko WHERE nazwa = 'Otrzymana'"),
                 {}, [](const QList<QVariant> &r) {
                     EXPECT_EQ(str(r.at(0).toString()), "O");
                     EXPECT_EQ(r.at(1).toInt(), -1);
                     EXPECT_EQ(r.at(2).toInt(), 0);
                     EXPECT_EQ(r.at(3).toInt(), 0);
                     EXPECT_EQ(str(r.at(4).toString()), "Numer/Miesiąc/Rok[2]");
                     EXPECT_EQ(r.at(5).toInt(), 10);
                     EXPECT_TRUE(r.at(6).isNull());
                     EXPECT_EQ(r.at(7).toInt(), 0);
                     return false;
                 });
    // Two registers exist beforehand, so one creation makes three.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrko")), 3);
}

// The summary is a text to read: under the program's look of read-only fields (their yellow
// background and grey text) it keeps the colours of an ordinary text.
TEST_F(KorDialogsTest, TheWizardsSummaryReadsAsTextNotAsALockedField)
{
    ui::setReadOnlyFieldsLook(QColor(255, 255, 225), QColor(110, 110, 110));
    auto w = wizard();
    w->show();
    w->cmdDalej_Click();
    w->nameField()->setText(QStringLiteral("Otrzymana"));
    // Also stopping at "Koniec" ends the loop if "Sprawdz" is passed over; the assertion after it
    // then reports the page.
    while (w->page() != u"Sprawdz" && w->page() != u"Koniec")
        w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "Sprawdz");
    QPlainTextEdit ordinary;
    // A widget that was never shown has not been polished yet, so its palette could lack what the
    // style or application applies. Polishing makes the comparison fair.
    ordinary.ensurePolished();
    const QPalette shown = w->summary()->palette();
    EXPECT_EQ(shown.color(QPalette::Text), ordinary.palette().color(QPalette::Text));
    EXPECT_EQ(shown.color(QPalette::Base), ordinary.palette().color(QPalette::Base));
    QLineEdit locked;
    locked.setReadOnly(true);
    locked.ensurePolished();
    EXPECT_EQ(locked.palette().color(QPalette::Text), QColor(110, 110, 110));  // other locked fields keep their look
    w->close();
    // The look is set outside any one widget, so it is cleared here to keep it from reaching later
    // tests.
    ui::setReadOnlyFieldsLook({}, {});
}

TEST_F(KorDialogsTest, WizardChecksTheNumberFormAndRefusesANameInOtherLetterCase)
{
    auto w = wizard();
    w->cmdDalej_Click();
    // Register 1 is stored as "Przychodzące". The Ą matters: a comparison that folds only ASCII
    // letters would not see the two names as equal.
    w->nameField()->setText(QStringLiteral("PRZYCHODZĄCE"));
    w->cmdDalej_Click();
    w->kindField()->setValue(QStringLiteral("W"));
    w->cmdDalej_Click();
    w->monthlyButton()->setChecked(true);
    w->cmdDalej_Click();
    // Monthly numbering starts again in April, hence 1/04/24 after 2/03/24.
    EXPECT_EQ(str(w->examples()->text()), "Przykładowe numery:\r\n1/03/24; 2/03/24; 1/04/24; 2/04/24");
    // Without month and year, monthly numbering would give number 1 in March and 1 again in April,
    // so the wizard must refuse to leave the page.
    w->numberForm()->part2()->setValue(QString());
    w->numberForm()->part3()->setValue(QString());
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "NumSklad");
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Jeżeli ustawiłeś numerację miesięczną")));
    // Yearly without a year asks; No goes on.
    w->findChild<QRadioButton *>(QStringLiteral("obNumRoczna"))->setChecked(true);
    dialogs.queue(ui::Button::No);
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Poczatkowe");
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Numer nie zawiera roku.")));
    w->editBox()->setChecked(true);
    w->cmdDalej_Click();
    EXPECT_TRUE(w->summary()->toPlainText().contains(QStringLiteral("Edycja numeru: Tak")));
    // The duplicate name is reported only here, at creation, not on the name page. The wizard
    // stays on the summary, with nothing written.
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Sprawdz");
    EXPECT_EQ(str(dialogs.last().text),
              "Rejestr o nazwie: PRZYCHODZĄCE istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrko")), 2);
    EXPECT_EQ(written, 0);
}

TEST_F(KorDialogsTest, WizardDeletesARegisterWithItsEntriesOnlyAfterAskingWithNoAsDefault)
{
    addEntry(1, QStringLiteral("1"));
    addEntry(1, QStringLiteral("2"));
    // A link attached to entry 1 of register 1, which must go when the register is deleted.
    d.execute(QStringLiteral("INSERT INTO dblnk (tablica, rejestr, Numer, nazwa, plik) VALUES ('KVKOR', 1, '1', 'skan', '/tmp/x')"));
    auto w = wizard();
    w->deleteOption()->setChecked(true);
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Usun");
    w->cmdDalej_Click();
    EXPECT_EQ(str(dialogs.last().text), "Wybierz rejestr i spróbuj ponownie.");
    w->deleteChoice()->setValue(1);
    // The register holds two entries, so leaving "Usun" raises a question; No keeps the wizard on
    // that page.
    dialogs.queue(ui::Button::No);
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Usun");
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    dialogs.queue(ui::Button::Yes);
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "SprawdzUsun");
    EXPECT_EQ(str(w->summary()->toPlainText()), "Rejestr: Przychodzące\nLiczba dokumentów: 2\nOperacja: Usunięcie rejestru.");
    w->cmdWstecz_Click();
    EXPECT_EQ(str(w->page()), "Usun");
    // Going back drops the earlier consent: the question comes again and needs its own Yes. The
    // first click below returns to the summary, the second deletes.
    dialogs.queue(ui::Button::Yes);
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Koniec");
    EXPECT_EQ(str(w->result()->toPlainText()), "Rejestr o nazwie: Przychodzące został poprawnie usunięty. ");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM kvkor WHERE Indrko = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM dblnk")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrko")), 1);
    // An empty register is deleted without a question.
    auto again = wizard();
    again->deleteOption()->setChecked(true);
    again->cmdDalej_Click();
    again->deleteChoice()->setValue(2);
    // Taken before the click, so an equal size afterwards proves that no message box appeared.
    const qsizetype shown = dialogs.shown().size();
    again->cmdDalej_Click();
    EXPECT_EQ(dialogs.shown().size(), shown);
    EXPECT_TRUE(again->summary()->toPlainText().contains(QStringLiteral("Liczba dokumentów: 0")));
}

TEST_F(KorDialogsTest, ParametersLockTheNumberingOfARegisterWithEntriesAndSplitTheTemplate)
{
    // The two templates cover both splits: the first has month, year and the trailing text "KO";
    // the second has only a year, which must move into part 2 and leave part 3 and the text blank.
    d.execute(QStringLiteral("UPDATE swrko SET NumSzablon = 'Numer/Miesiąc/Rok[2]/KO' WHERE Indrko = 1"));
    d.execute(QStringLiteral("UPDATE swrko SET NumSzablon = 'Numer/Rok[4]', Akceptacja = -1 WHERE Indrko = 2"));
    addEntry(1, QStringLiteral("1"));
    dlgParRejKor dialog(services());
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    // setNumRejestr chooses the register and RejestrChange then loads it; the tests call them in
    // this order.
    dialog.setNumRejestr(1);
    dialog.RejestrChange();
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    EXPECT_EQ(str(dialog.numberForm()->text()->text()), "KO");
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.continuityFrame(), dialog.workingBox()})
        EXPECT_FALSE(w->isEnabled()) << str(w->objectName());
    // Locked controls leave the tab order.
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.kindField(), dialog.numberForm()->part2(),
                                                       dialog.numberForm()->part3(), dialog.numberForm()->text()})
        EXPECT_TRUE(!w->isEnabled() || w->focusPolicy() == Qt::NoFocus) << str(w->objectName());

    // The same dialog moves from a register with entries to an empty one, so the locks set for the
    // first must be lifted and its "KO" cleared.
    dialog.setNumRejestr(2);
    dialog.RejestrChange();
    EXPECT_EQ(str(dialog.numberForm()->part2()->ItemText()), "Rok [4]");
    EXPECT_TRUE(dialog.numberForm()->part3()->Value().toString().isEmpty());
    EXPECT_EQ(str(dialog.numberForm()->text()->text()), "");
    EXPECT_TRUE(dialog.continuityFrame()->isEnabled());
    EXPECT_TRUE(dialog.workingBox()->isEnabled());
    // An outgoing register shows its stored receipt box ticked and locked.
    EXPECT_TRUE(dialog.receiptBox()->isChecked());
    EXPECT_FALSE(dialog.receiptBox()->isEnabled());

    dialog.nameField()->setText(QStringLiteral("Wysyłka"));
    EXPECT_TRUE(dialog.applyButton()->isEnabled());
    dialog.monthlyButton()->setChecked(true);
    // The template has no month part, so monthly numbering is refused and the dialog turns to the
    // tab at index 1.
    EXPECT_FALSE(dialog.Zapisz());
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Jeżeli ustawiona jest miesięczna numeracja")));
    EXPECT_EQ(dialog.tabs()->currentIndex(), 1);
    dialog.yearlyButton()->setChecked(true);
    dialog.applyButton()->click();
    EXPECT_FALSE(dialog.applyButton()->isEnabled());
    const std::optional<KorRegisterRow> row = readKorRegister(d, 2);
    EXPECT_EQ(str(row->nazwa), "Wysyłka");
    // The box was locked while shown, yet saving must keep its stored value.
    EXPECT_TRUE(row->Akceptacja);
    EXPECT_EQ(str(row->NumSzablon), "Numer/Rok[4]");
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(errors.isEmpty());
}

// "Składnik 1", locked always, shows the read-only colour in the wizard and in the dialog, as the
// parts locked beside it do.
TEST_F(KorDialogsTest, TheFirstNumberPartShowsTheReadOnlyColour)
{
    // An entry locks the other parts, which gives part 2 the read-only colour that part 1 is
    // compared with.
    addEntry(1, QStringLiteral("1"));
    dlgParRejKor dialog(services());
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setNumRejestr(1);
    dialog.RejestrChange();
    auto w = wizard();
    const QColor readOnly = ui::colourFromSetting(kReadOnly, QApplication::palette());
    // Reads the Disabled group, since that is the one a locked part is drawn with.
    const auto fill = [](const QWidget *part) { return part->palette().color(QPalette::Disabled, QPalette::Button); };
    EXPECT_EQ(fill(dialog.numberForm()->part2()), readOnly);
    EXPECT_EQ(fill(dialog.numberForm()->part1()), readOnly);
    EXPECT_FALSE(w->numberForm()->part1()->isEnabled());
    EXPECT_EQ(fill(w->numberForm()->part1()), readOnly);
}

TEST_F(KorDialogsTest, ParametersKeepTheLockedFieldsWhenEntriesCameAfterLoading)
{
    dlgParRejKor dialog(services());
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setNumRejestr(2);
    dialog.RejestrChange();
    EXPECT_TRUE(dialog.kindField()->isEnabled());
    // Added after loading, so the dialog still has its kind field unlocked and only the save can
    // notice the entry.
    addEntry(2, QStringLiteral("1"));
    dialog.kindField()->setValue(QStringLiteral("O"));
    dialog.nameField()->setText(QStringLiteral("Wysłane"));
    // The save succeeds in part: the new name is stored, the kind stays "W" although "O" was
    // chosen, and a message says why.
    EXPECT_TRUE(dialog.Zapisz());
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Rejestr zawiera już dokumenty")));
    const std::optional<KorRegisterRow> row = readKorRegister(d, 2);
    EXPECT_EQ(str(row->rodzaj), "W");
    EXPECT_EQ(str(row->nazwa), "Wysłane");
    // After such a save the kind field must be locked, either disabled or out of the tab order.
    EXPECT_FALSE(dialog.kindField()->focusPolicy() != Qt::NoFocus && dialog.kindField()->isEnabled());
}

}  // namespace
}  // namespace kv::registers::test
