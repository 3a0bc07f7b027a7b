/*
 * Drives the purchase register wizard through its public slots and fields against a real temporary
 * database, checking after each step which page is open, what the user was told and what was
 * stored. The tests click forward and back with direct calls to cmdDalej_Click and
 * cmdWstecz_Click, so each depends on the page the previous click left open. Answers to questions
 * are queued in the scripted dialogs before the click that asks them. The wizard reaches the
 * database, clock, window registry and callbacks through one services struct, whose callbacks
 * record into fixture members that the tests then read.
 */
#include "core/clock.h"
#include "registers/purchase/krerejzak.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/ui/colours.h"
#include "registers/numberform/number_form.h"
#include "registers/purchase/dlgparrejzak.h"
#include "shell/window_registry.h"

#include "purchase_fixture.h"
#include "shell/mdi_menu_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

namespace kv::registers::test {
namespace {

// Adds the currency PLN to the base fixture's data, because the currency page does not let the
// user past without one. The base constructor has already created and opened the database when
// this insert runs.
class KreRejzakTest : public ZakFixture {
protected:
    core::Clock clock;
    KreRejzakTest() { d.execute(QStringLiteral("INSERT INTO swwal (Indwal, nazwa) VALUES ('PLN', 'złoty')")); }

    // Hands out pointers to fixture members and lambdas that capture the fixture, so a dialog
    // built from it must not outlive the test. It may be called repeatedly within a test: it sets
    // the clock to the same moment each time.
    RegisterDialogServices services()
    {
        RegisterDialogServices s;
        s.database = &d;
        s.dialogs = &dialogs;
        s.windows = &windows;
        s.registersWritten = [this] { ++written; };
        s.errorShow = [this](const QString &procedure) { errors << procedure; };
        s.openDictionary = [this](const QString &name, QWidget *) { opened << name; };
        // A December moment makes the example numbers cross a year end: the first two fall in
        // 12/26 and the next two in 01/27, so both the month and the year part are seen to change.
        clock.setMoment(QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
        s.clock = &clock;
        s.title = QStringLiteral("Korvelin");
        s.readOnlyBackground = QStringLiteral("-2147483624");  // the system's tooltip background
        return s;
    }
    std::unique_ptr<kreRejzak> wizard()
    {
        auto w = std::make_unique<kreRejzak>(services());
        // The unique_ptr owns the wizard. Were it also deleted on close, a click that closes it
        // would leave the pointer dangling and the wizard would be destroyed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }
    // From the start page to the number form, with a name, the kind "V", the VAT kinds and PLN.
    void toNumberForm(kreRejzak &w, const QString &name)
    {
        // The five Next clicks pass Start, Nowy, Dokumenty, Rodzaj and NumCiaglosc, and the fields
        // are filled in between because each page is checked when it is left.
        w.cmdDalej_Click();
        w.nameField()->setText(name);
        w.cmdDalej_Click();
        w.kindField()->setValue(QStringLiteral("V"));
        w.kindsList()->setValue(QStringLiteral("FV;"));
        w.cmdDalej_Click();
        w.currencyField()->setValue(QStringLiteral("PLN"));
        w.cmdDalej_Click();
        w.cmdDalej_Click();
        // A failed ASSERT returns from this helper alone, and the calling test carries on from the
        // wrong page; the first failure reported is then the one to look at.
        ASSERT_EQ(str(w.page()), "NumSklad");
    }
    int count(const QString &sql) { return d.scalar(sql).toInt(); }

    shell::WindowRegistry windows;
    int written = 0;
    QStringList errors, opened;
};

TEST_F(KreRejzakTest, OpensOnTheStartPageAndGoesBackToTheNamePageWithoutBack)
{
    auto w = wizard();
    EXPECT_EQ(str(w->page()), "Start");
    EXPECT_TRUE(w->newOption()->isChecked());
    // isHidden is asked rather than isVisible because the wizard is not shown here: a child of an
    // unshown window is not visible even when nobody hid it, so isVisible could not tell the two
    // states apart.
    EXPECT_TRUE(w->backButton()->isHidden());
    EXPECT_TRUE(w->nextButton()->isDefault());
    EXPECT_EQ(str(w->nextButton()->text()), "Dalej >");

    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Nowy");
    EXPECT_FALSE(w->backButton()->isHidden());
    w->cmdDalej_Click();  // no name
    EXPECT_EQ(str(dialogs.last().text), "Wprowadź nazwę rejestru i spróbuj ponownie.");
    w->nameField()->setText(QStringLiteral("Zakupy"));
    w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "Dokumenty");
    // The name page has two looks. Reached forward from Start it offers Back; reached backward
    // from the documents page it does not, so the path taken matters and not just the page.
    w->cmdWstecz_Click();
    EXPECT_EQ(str(w->page()), "Nowy");
    EXPECT_TRUE(w->backButton()->isHidden());
}

// The documents page starts with the register of VAT documents and lists its kinds; taken as
// it stands, the register is made with that kind (before, no kind was chosen and the creation on
// the last page refused the empty kind).
TEST_F(KreRejzakTest, TheDocumentsPageStartsWithTheVatKindAndTheRegisterIsMadeWithIt)
{
    auto w = wizard();
    w->cmdDalej_Click();
    w->nameField()->setText(QStringLiteral("Zakupy"));
    w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "Dokumenty");
    EXPECT_EQ(w->kindField()->Value().toString(), QStringLiteral("V"));
    // Compared with a query instead of a fixed number, so the check still holds if the base
    // fixture gains more VAT kinds. With its present data both sides are 2, FV and FK.
    EXPECT_EQ(w->kindsList()->count(),
              count(QStringLiteral("SELECT COUNT(*) FROM swdza WHERE DokVAT <> 0")));
    w->kindsList()->setValue(QStringLiteral("FV;"));
    // Six clicks lead from Dokumenty to Koniec. The limit of 8 ends the loop when a page refuses
    // to let go, and the messages printed with the failure then show which check stopped it.
    for (int page = 0; page < 8 && str(w->page()) != "Koniec"; ++page)
        w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Koniec") << str(dialogs.messages().join(u'|'));
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT rodzaj FROM swrza WHERE nazwa = 'Zakupy'")).toString()), "V");
}

// Walks into each refusal in turn on one wizard: no document ticked, no currency chosen, no
// currency defined. After each the page must be unchanged, since the next step starts from it.
TEST_F(KreRejzakTest, PageChecksStopOnTheirPage)
{
    auto w = wizard();
    w->cmdDalej_Click();
    w->nameField()->setText(QStringLiteral("Zakupy"));
    w->cmdDalej_Click();
    // Kind "R" takes documents without VAT, so the list shrinks to RA and the rates box is locked.
    w->kindField()->setValue(QStringLiteral("R"));
    EXPECT_FALSE(w->ratesBox()->isEnabled());
    EXPECT_EQ(w->kindsList()->count(), 1);
    w->cmdDalej_Click();  // nothing ticked
    EXPECT_EQ(str(w->page()), "Dokumenty");
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Zaznacz przynajmniej jeden dokument")));
    w->kindsList()->setValue(QStringLiteral("RA;"));
    // The start document is chosen from the ticked kinds, so ticking RA alone leaves two entries,
    // and the empty one stays selected until the user picks another.
    EXPECT_EQ(w->startDocumentField()->entries().size(), 2);  // "(brak)" and the bill
    EXPECT_TRUE(w->startDocumentField()->Value().toString().isEmpty());  // "(brak)"
    w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "Rodzaj");
    EXPECT_EQ(w->currencyField()->Value().toString(), QStringLiteral("PLN"));  // the home currency proposed
    // A currency defined but none chosen: the user is asked to choose, not told none exists.
    w->currencyField()->setValue(QVariant());
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Rodzaj");
    EXPECT_EQ(str(dialogs.last().text), "Wybierz walutę, w której będzie prowadzony rejestr.");
    EXPECT_TRUE(opened.isEmpty());
    // Emptying the table does not reach the combo's loaded list by itself; the Refresh that
    // follows rereads it. The page then meets the "none defined" case instead of "none chosen",
    // which has a different message.
    d.execute(QStringLiteral("DELETE FROM swwal"));
    w->currencyField()->Refresh();
    // The queued Yes accepts the offer to open the dictionary. The recording callback adds no
    // currency, so the wizard has to stay on the page.
    dialogs.queue(ui::Button::Yes);
    w->cmdDalej_Click();  // no currency at all: the currency dictionary is offered
    EXPECT_EQ(str(w->page()), "Rodzaj");
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("Waluty nie zostały jeszcze wprowadzone")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("sloSWWAL")});
}

// "Definiuj dokumenty..." opens the kinds dictionary over the wizard; a kind saved there is
// listed when it closes, with the ticks kept.
TEST_F(KreRejzakTest, AKindDefinedFromTheDocumentsPageIsListed)
{
    RegisterDialogServices s = services();
    // Stands in for the user: while the dictionary is "open" it inserts a kind as if one had been
    // saved there. DokVAT is -1, so the new kind belongs in the list for "V". The owner is
    // recorded to prove that the wizard passes itself as parent.
    s.openDictionary = [this](const QString &name, QWidget *owner) {
        opened << name + (owner != nullptr ? QStringLiteral(" over the wizard") : QString());
        d.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa, DokVAT) VALUES ('FW', 'Faktura wewnętrzna', -1)"));
    };
    kreRejzak w(s);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.cmdDalej_Click();
    w.nameField()->setText(QStringLiteral("Zakupy"));
    w.cmdDalej_Click();
    w.kindField()->setValue(QStringLiteral("V"));
    const qsizetype before = w.kindsList()->entries().size();
    w.kindsList()->setValue(QStringLiteral("FV;"));
    // Clicked as a button, not called as a slot, so the signal connection is tested too. The
    // callback returns at once, and the list must have been reread by the time click() comes back.
    w.findChild<QPushButton *>(QStringLiteral("cmdDokumenty"))->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("sloSWDZA over the wizard")});
    EXPECT_EQ(w.kindsList()->entries().size(), before + 1);
    EXPECT_EQ(w.kindsList()->Value(), QStringLiteral("FV;")) << "the ticks stay";
    w.kindsList()->setValue(QStringLiteral("FV;FW;"));
    w.cmdDalej_Click();
    EXPECT_EQ(str(w.page()), "Rodzaj");
}

// Follows one register from the number form to the end page, changing the continuity and the
// number parts on the way. Going back and forward again must recompute the examples from the
// current settings.
TEST_F(KreRejzakTest, ExamplesAndSummaryFollowTheNumberForm)
{
    auto w = wizard();
    toNumberForm(*w, QStringLiteral("Zakupy"));
    // "Składnik 1", never to be changed, shows the read-only colour of locked fields.
    EXPECT_FALSE(w->numberForm()->part1()->isEnabled());
    EXPECT_EQ(w->numberForm()->part1()->palette().color(QPalette::Disabled, QPalette::Button),
              ui::colourFromSetting(services().readOnlyBackground, QApplication::palette()));
    EXPECT_EQ(str(w->examples()->text()), "Przykładowe numery:\r\n1/12/26; 2/12/26; 3/01/27; 4/01/27");
    w->cmdWstecz_Click();
    // Monthly numbering starts again at 1 in the new month, so the third example turns from
    // 3/01/27 into 1/01/27.
    w->monthlyButton()->setChecked(true);
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->examples()->text()), "Przykładowe numery:\r\n1/12/26; 2/12/26; 1/01/27; 2/01/27");
    w->cmdWstecz_Click();
    w->findChild<QRadioButton *>(QStringLiteral("obNumRoczna"))->setChecked(true);
    w->cmdDalej_Click();
    // The part's code carries its own slash, while the free text is typed without one and gets it
    // when joined: number, "/Rok[4]" and "FV" give 1/2026/FV.
    w->numberForm()->part2()->setValue(QStringLiteral("/Rok[4]"));
    w->numberForm()->part3()->setValue(QVariant());
    w->numberForm()->text()->setText(QStringLiteral("FV"));
    EXPECT_EQ(str(w->examples()->text()), "Przykładowe numery:\r\n1/2026/FV; 2/2026/FV; 3/2027/FV; 4/2027/FV");
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "Sprawdz");
    EXPECT_EQ(str(w->nextButton()->text()), "Utwórz");
    // Both line endings are accepted because a plain text edit may give back "\n" where "\r\n" was
    // put in. The summary shows the part's caption, "Rok [4]" with a space; the stored template
    // checked below has the code "Rok[4]".
    EXPECT_TRUE(w->summary()->toPlainText().contains(QStringLiteral("\r\nPostać numeru: Numer/Rok [4]/FV\r\n")) ||
                w->summary()->toPlainText().contains(QStringLiteral("\nPostać numeru: Numer/Rok [4]/FV\n")));
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Koniec");
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT NumSzablon FROM swrza WHERE nazwa = 'Zakupy'")).toString()), "Numer/Rok[4]/FV");
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(w->nextButton()->isHidden());
    EXPECT_EQ(str(w->cancelButton()->text()), "Zamknij");

    // Every command the end page sends the user to is in the main window's menu.
    const QString end = w->result()->toPlainText();
    // Captures the menu's caption and the command's caption, the latter up to its closing dots.
    // The lazy match stops at the first "...", so two references in one text are not merged.
    const QRegularExpression reference(QStringLiteral("z menu (\\S+) polecenie (.+?\\.\\.\\.)"));
    int references = 0;
    for (QRegularExpressionMatchIterator it = reference.globalMatch(end); it.hasNext(); ++references) {
        const QRegularExpressionMatch m = it.next();
        // Menu captions mark their shortcut letter with "&", which the end page's text does not
        // contain, so it is removed before comparing.
        const auto plain = [](QString caption) { return caption.remove(u'&'); };
        QString menu;
        for (const shell::MenuBarEntry &bar : shell::menuBarEntries())
            if (plain(bar.caption) == m.captured(1))
                menu = bar.name;
        // The command must sit in the menu that was named, not just anywhere. An unknown menu
        // leaves the name empty, and the isEmpty test keeps that from matching an entry whose menu
        // is empty as well.
        bool found = false;
        for (const shell::MenuEntry &e : shell::menuEntries())
            found = found || (e.menu == menu && !menu.isEmpty() && plain(e.caption) == m.captured(2));
        EXPECT_TRUE(found) << str(m.captured(0));
    }
    // Without this count the loop would pass silently if the wording changed and the pattern
    // matched nothing.
    EXPECT_EQ(references, 2) << str(end);
}

// Empties both date parts, then tries the two continuities: monthly numbering refuses such a
// number outright, yearly numbering asks first. The parts stay empty while the test moves between
// the pages, so they are set once.
TEST_F(KreRejzakTest, ANumberWithoutDatePartsNeedsTheYearQuestionOrYearlyNumbering)
{
    auto w = wizard();
    toNumberForm(*w, QStringLiteral("Bez roku"));
    w->numberForm()->part2()->setValue(QVariant());
    w->numberForm()->part3()->setValue(QVariant());
    w->cmdWstecz_Click();
    w->monthlyButton()->setChecked(true);
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "NumSklad");
    EXPECT_EQ(str(dialogs.last().text), "Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać "
                                        "miesiąc. Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie.");
    w->cmdWstecz_Click();
    w->findChild<QRadioButton *>(QStringLiteral("obNumRoczna"))->setChecked(true);
    w->cmdDalej_Click();
    // Here No is the answer that goes on without a year, while Yes is the default button, so
    // pressing Enter does not accept such a number unnoticed.
    dialogs.queue(ui::Button::No);
    w->cmdDalej_Click();
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("Numer nie zawiera roku.")));
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::Yes);
    EXPECT_EQ(str(w->page()), "Poczatkowe");
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT NumSzablon FROM swrza WHERE nazwa = 'Bez roku'")).toString()), "Numer");
}

// The name page accepts the taken name; the clash is found at creation, on the last page. The
// three clicks therefore go to Poczatkowe, to Sprawdz and into the refused attempt.
TEST_F(KreRejzakTest, ANameTakenInOtherLettersIsRefusedAndNothingStored)
{
    addRegister(4, QStringLiteral("Zakupy"), QStringLiteral("V"), true, false);
    auto w = wizard();
    toNumberForm(*w, QStringLiteral("ZAKUPY"));
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    w->cmdDalej_Click();
    EXPECT_EQ(str(dialogs.last().text), "Rejestr o nazwie: ZAKUPY istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.");
    EXPECT_EQ(str(w->page()), "Sprawdz");
    EXPECT_EQ(str(w->nextButton()->text()), "Utwórz");
    // The fixture's three registers plus the one added above: the refused attempt left no row, and
    // the written callback was not called.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrza")), 4);
    EXPECT_EQ(written, 0);
}

// Goes through the delete branch with a register that holds one document: no choice, then No, then
// Yes, then the confirmation page. Nothing is deleted before the click on that last page.
TEST_F(KreRejzakTest, DeletingARegisterWithDocumentsAsksWithNoAsTheDefault)
{
    addDocument(2, QStringLiteral("1/2024"), {{QStringLiteral("Inddok"), QStringLiteral("RA")}});
    auto w = wizard();
    w->deleteOption()->setChecked(true);
    w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "Usun");
    w->cmdDalej_Click();
    EXPECT_EQ(str(dialogs.last().text), "Wybierz rejestr i spróbuj ponownie.");
    w->deleteChoice()->setValue(2);
    // Each click asks again, so each needs its own queued answer; after No the choice is kept and
    // the next click can go straight to Yes.
    dialogs.queue(ui::Button::No);
    w->cmdDalej_Click();
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    EXPECT_EQ(str(w->page()), "Usun");
    dialogs.queue(ui::Button::Yes);
    w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "SprawdzUsun");
    EXPECT_EQ(str(w->nextButton()->text()), "Usuń");
    EXPECT_TRUE(w->summary()->toPlainText().contains(QStringLiteral("Liczba dokumentów: 1")));
    w->cmdDalej_Click();
    EXPECT_EQ(str(w->page()), "Koniec");
    EXPECT_EQ(str(w->result()->toPlainText()), "Rejestr o nazwie: Rachunki został poprawnie usunięty. ");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM swrza WHERE Indrza = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM zadok WHERE Indrza = 2")), 0);
    EXPECT_EQ(written, 1);
}

// An open parameters dialog must not be reused for the chosen register: the old one has to be gone
// and a new one opened on register 3.
TEST_F(KreRejzakTest, ModifyingHandsTheRegisterOverToAFreshParametersDialog)
{
    auto *before = new dlgParRejZak(services());
    windows.add(QStringLiteral("dlgParRejZak"), before);
    // A QPointer turns null when its object is destroyed, so the old dialog's end can be checked
    // without touching freed memory.
    const QPointer<QWidget> old(before);
    auto w = wizard();
    w->modifyOption()->setChecked(true);
    w->cmdDalej_Click();
    ASSERT_EQ(str(w->page()), "Modyfikuj");
    w->modifyChoice()->setValue(3);
    qint32 shown = 0;
    // The click blocks while the parameters dialog runs modally, so the timer is set beforehand
    // and fires inside that dialog's event loop. It notes the register and closes the dialog,
    // which lets the click return. If no such dialog is active, shown stays 0 and the check fails.
    QTimer::singleShot(0, [&shown] {
        if (auto *params = dynamic_cast<dlgParRejZak *>(QApplication::activeModalWidget())) {
            shown = params->NumRejestr();
            params->close();
        }
    });
    w->cmdDalej_Click();
    // Objects released with deleteLater wait for an event loop, and none runs in the test body, so
    // the pending deletions are carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace kv::registers::test
